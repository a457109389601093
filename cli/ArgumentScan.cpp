/*
 * Reorders klztool's arguments so that values beginning with "-" reach the parser as values or as
 * positionals. The command stays first, known options and their values follow, and everything else
 * comes after a "--".
 */
#include "cli/ArgumentScan.h"

#include "cli/UsageError.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace velkar::cli {
namespace {

constexpr std::array<std::string_view, 4> kFlags{"--json", "--force", "--help", "-h"};
constexpr std::array<std::string_view, 8> kValueOptions{"--codepage", "--center",  "--size",    "--name",
                                                        "--material", "--cells",   "--objects", "--seed"};

bool Contains(auto& list, std::string_view s) { return std::find(list.begin(), list.end(), s) != list.end(); }

} // namespace

std::vector<std::string> SortArguments(const std::vector<std::string>& args) {
    std::vector<std::string> options, positionals;
    std::size_t i = 0;
    // The command comes first, unless help is asked for.
    std::vector<std::string> sorted;
    // A first argument that is one of kFlags, such as --help, is not taken as the command and is
    // sorted like the rest.
    if (i < args.size() && !Contains(kFlags, args[i])) sorted.push_back(args[i++]);
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        // For --size=1,2,3 this is --size; with no '=' it is the whole argument.
        const std::string_view name = std::string_view(a).substr(0, a.find('='));
        if (a == "--") {
            // Everything after a literal -- is positional, even a known option.
            positionals.insert(positionals.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        }
        if (Contains(kFlags, a)) {
            options.push_back(a);
        } else if (Contains(kValueOptions, name) && a.size() > name.size()) {
            options.push_back(std::string(name));
            options.push_back(a.substr(name.size() + 1));
        } else if (Contains(kValueOptions, a)) {
            if (i + 1 == args.size()) throw UsageError(a + " needs a value");
            options.push_back(a);
            options.push_back(args[++i]);
        } else {
            positionals.push_back(a);
        }
    }
    sorted.insert(sorted.end(), options.begin(), options.end());
    if (!positionals.empty()) {
        sorted.push_back("--");
        sorted.insert(sorted.end(), positionals.begin(), positionals.end());
    }
    return sorted;
}

} // namespace velkar::cli
