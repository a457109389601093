#include "cli/Commands.h"
#include "cli/EachFile.h"
#include "cli/FileLoading.h"
#include "cli/JsonOutput.h"
#include "cli/Output.h"
#include "model/FileCheck.h"
#include "storage/MappedFile.h"

namespace velkar::cli {
namespace {

// "problem" for one, else "problems".
const char* Problems(std::int64_t count) { return count == 1 ? "problem" : "problems"; }

// `several`: more files are checked, so that each problem line begins with
// the file's name, as grep names the file of each line it finds.
int CheckFile(const std::string& file, bool asJson, bool several, std::ostream& out) {
    const MappedFile mapped(PathToOpen(file), SystemFileSystem(), MappedFile::Pages::OnTouch, MappedFile::Lock::Shared);
    const FileCheckReport report = CheckCollisionFile(mapped);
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
        const std::string shown = EscapeControls(ShownName(file));
        const std::string prefix = several ? shown + ": " : std::string();
        for (const FileProblem& p : report.problems) {
            out << prefix;
            if (p.offset >= 0) out << "offset " << p.offset << ": ";
            out << EscapeControls(p.message) << '\n';
        }
        if (unlisted > 0) out << prefix << "... and " << unlisted << " more " << Problems(unlisted) << " not listed\n";
        if (report.ok()) out << shown << ": no problems found\n";
        else out << shown << ": " << report.problemCount << ' ' << Problems(report.problemCount) << " found\n";
    }
    return report.ok() ? kExitOk : kExitProblems;
}

} // namespace

int RunCheck(const CheckOptions& options, std::ostream& out, std::ostream& err) {
    return ForEachFile(options.files, options.json, out, err, [&](const std::string& file) {
        return CheckFile(file, options.json, options.files.size() > 1, out);
    });
}

} // namespace velkar::cli
