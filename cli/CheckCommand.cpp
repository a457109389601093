#include "cli/Commands.h"
#include "cli/FileCheck.h"
#include "cli/JsonOutput.h"
#include "model/MappedFile.h"

namespace velkar::cli {

int RunCheck(const CheckOptions& options, std::ostream& out) {
    const MappedFile file(options.file, SystemFileSystem(), MappedFile::Pages::AllAtOnce);
    FileCheckReport report;
    ReadMapped(file, [&] { report = CheckCollisionFile(file.bytes()); });
    const std::int64_t unlisted = report.problemCount - static_cast<std::int64_t>(report.problems.size());
    if (options.json) {
        Json problems = Json::array();
        for (const FileProblem& p : report.problems) {
            Json problem = Json::object();
            problem["offset"] = p.offset >= 0 ? Json(p.offset) : Json(nullptr);
            problem["message"] = p.message;
            problems.push_back(std::move(problem));
        }
        Json json = Json::object();
        json["ok"] = report.ok();
        json["problems"] = std::move(problems);
        json["problem_count"] = report.problemCount;
        out << DumpJson(json);
    } else {
        for (const FileProblem& p : report.problems) {
            if (p.offset >= 0) out << "offset " << p.offset << ": ";
            out << p.message << '\n';
        }
        if (unlisted > 0) out << "... and " << unlisted << " more problem(s) not listed\n";
        if (report.ok()) out << options.file << ": no problems found\n";
        else out << options.file << ": " << report.problemCount << " problem(s) found\n";
    }
    return report.ok() ? 0 : 1;
}

} // namespace velkar::cli
