#include "cli/Commands.h"
#include "cli/EachFile.h"
#include "cli/FileLoading.h"
#include "cli/JsonOutput.h"
#include "cli/Output.h"
#include "model/FileCheck.h"
#include "storage/MappedFile.h"

namespace velkar::cli {
namespace {

int CheckFile(const std::string& file, bool asJson, std::ostream& out) {
    const MappedFile mapped(PathToOpen(file), SystemFileSystem(), MappedFile::Pages::OnTouch, MappedFile::Lock::Shared);
    FileCheckReport report;
    ReadMapped(mapped, [&] { report = CheckCollisionFile(mapped.bytes()); });
    // Problems seen in a file that changed meanwhile may be a change half made by a program that takes no lock.
    if (!report.ok() && mapped.changedOnDisk()) FailAsChangedWhileRead(ShownName(file));
    const std::int64_t unlisted = report.problemCount - static_cast<std::int64_t>(report.problems.size());
    if (asJson) {
        Json problems = Json::array();
        for (const FileProblem& p : report.problems) {
            Json problem = Json::object();
            problem["offset"] = p.offset >= 0 ? Json(p.offset) : Json(nullptr);
            problem["message"] = p.message;
            problems.push_back(std::move(problem));
        }
        Json json = FileJson(file);
        json["ok"] = report.ok();
        json["problems"] = std::move(problems);
        json["problem_count"] = report.problemCount;
        out << DumpJson(json);
    } else {
        for (const FileProblem& p : report.problems) {
            if (p.offset >= 0) out << "offset " << p.offset << ": ";
            out << EscapeControls(p.message) << '\n';
        }
        if (unlisted > 0) out << "... and " << unlisted << " more problem(s) not listed\n";
        const std::string shown = EscapeControls(ShownName(file));
        if (report.ok()) out << shown << ": no problems found\n";
        else out << shown << ": " << report.problemCount << " problem(s) found\n";
    }
    return report.ok() ? kExitOk : kExitProblems;
}

} // namespace

int RunCheck(const CheckOptions& options, std::ostream& out, std::ostream& err) {
    return ForEachFile(options.files, options.json, out, err,
                       [&](const std::string& file) { return CheckFile(file, options.json, out); });
}

} // namespace velkar::cli
