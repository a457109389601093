/*
 * Runs a per-file callback over the FILE arguments and folds the results into one exit code. For
 * text output with several files it prints a header before each file. An Error other than
 * UsageError, or running out of memory, is turned into a refusal message for that file, and the
 * loop goes on to the next file. Exit codes are ranked by Severity, and the worst one is returned.
 */
#include "cli/EachFile.h"

#include <new>

#include "cli/Commands.h"
#include "cli/FileLoading.h"
#include "cli/JsonOutput.h"
#include "cli/Output.h"
#include "cli/UsageError.h"
#include "model/FormatError.h"

namespace velkar::cli {
namespace {

// Ranks codes rather than comparing them by value: refused outranks problems found, which outranks
// anything else, so one refused file decides the result.
int Severity(int code) { return code == kExitRefused ? 2 : code == kExitProblems ? 1 : 0; }

} // namespace

int ForEachFile(const std::vector<std::string>& files, bool json, std::ostream& out, std::ostream& err,
                const std::function<int(const std::string& file)>& one, char headerEnd) {
    int worst = kExitOk;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& file = files[i];
        // From the second file on, a lone headerEnd comes first and, with '\n', leaves an empty
        // line between parts.
        if (!json && files.size() > 1)
            out << (i > 0 ? std::string(1, headerEnd) : std::string()) << "==> " << EscapeControls(file)
                << " <==" << headerEnd;
        int code = kExitOk;
        std::string failure;
        try {
            code = one(file);
        } catch (const UsageError&) {
            throw; // the command line, not this file, is at fault
        } catch (const Error& e) {
            failure = e.what();
        } catch (const std::bad_alloc&) {
            failure = file + ": not enough memory";
        }
        if (!failure.empty()) {
            // Every message names its file, so that several files can be told apart.
            const std::string shown = ShownName(file);
            // The name is added only when the message lacks it, so a message that already starts
            // with the file name is not prefixed twice.
            if (failure.find(shown) == std::string::npos) failure = shown + ": " + failure;
            code = kExitRefused;
            err << "klztool: " << EscapeControls(failure) << '\n';
            if (json) {
                Json object = FileJson(file);
                object["error"] = failure;
                out << DumpJson(object);
            }
        }
        // Codes 3, 1, 0 in turn make worst 3 and then 1; the later 0 does not lower it.
        if (Severity(code) > Severity(worst)) worst = code;
    }
    return worst;
}

} // namespace velkar::cli
