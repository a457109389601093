/*
 * Supplies klztool's help text: the exit-code table, and a CLI11 formatter that swaps in its own
 * usage line and positionals section for each command registered with describe. Commands not
 * registered fall back to CLI11's own formatting.
 */
#include "cli/HelpText.h"

#include <sstream>

namespace velkar::cli {

const char* const kExitCodeHelp =
    "Exit codes:\n"
    "  0  success, or check found no problem\n"
    "  1  refused: a file cannot be read or is damaged, or the input is refused (nothing is written),\n"
    "     or the output cannot be written (when no change was written: see 4)\n"
    "  2  usage: the command line cannot be run as written, or holds a value it cannot carry\n"
    "  3  check found problems in a file it could read\n"
    "  4  a writing command wrote its change, but could not print its report (stderr says so, with the\n"
    "     undo line where there is one); do not run it again\n";

void HelpFormatter::describe(const CLI::App* command, std::string usage, std::vector<PositionalHelp> positionals) {
    // Registering a command again replaces its earlier text.
    help_[command] = {std::move(usage), std::move(positionals)};
}

std::string HelpFormatter::make_usage(const CLI::App* app, std::string name) const {
    const auto it = help_.find(app);
    // A command without a description falls back to CLI11's usage line.
    if (it == help_.end()) return CLI::Formatter::make_usage(app, std::move(name));
    return "Usage: klztool " + app->get_name() + " " + it->second.first + "\n";
}

std::string HelpFormatter::make_positionals(const CLI::App* app) const {
    const auto it = help_.find(app);
    if (it == help_.end()) return CLI::Formatter::make_positionals(app);
    // A described command with no positionals prints no section, not even the heading.
    if (it->second.second.empty()) return {};
    std::ostringstream out;
    out << "\nPositionals:\n";
    for (const PositionalHelp& p : it->second.second)
        CLI::detail::format_help(out, p.name, p.description, get_column_width());
    return out.str();
}

} // namespace velkar::cli
