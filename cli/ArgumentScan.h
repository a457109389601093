#pragma once
// klztool's values may begin with "-" (find f.klz -5 35, --center -5,1,5),
// which a parser would take for options. This scan sorts the arguments
// before the parser sees them.
#include <string>
#include <vector>

namespace velkar::cli {

// `args` (without the program name) rearranged as COMMAND, then every known
// option, each followed by its value (--option=value is split in two), then
// "--" and every other argument in its order. The argument after an option
// that takes a value is its value whatever it begins with, even empty; an
// argument that is neither a known option nor such a value, "-5" or "-x"
// alike, is positional. Throws UsageError when an option lacks its value.
std::vector<std::string> SortArguments(const std::vector<std::string>& args);

} // namespace velkar::cli
