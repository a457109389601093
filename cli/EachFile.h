#pragma once
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace velkar::cli {

// Runs `one` on each of `files` in turn and returns the worst exit code:
// 1 (a file refused) over 3 (problems found) over 0. With several files and
// text output, each file's part begins with the line "==> FILE <==" (ended by
// `headerEnd`), parts separated by an empty line (a lone `headerEnd`). A FormatError, FileError or
// lack of memory for one file is reported on `err` as "klztool: ..." and, for
// JSON, as {"format": 1, "file": FILE, "error": MESSAGE} on `out`; the next
// file is then taken.
int ForEachFile(const std::vector<std::string>& files, bool json, std::ostream& out, std::ostream& err,
                const std::function<int(const std::string& file)>& one, char headerEnd = '\n');

} // namespace velkar::cli
