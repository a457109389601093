#pragma once
// klztool's help: CLI11's layout, with a usage line and a description of
// every positional argument written by hand, since CLI11 can show neither a
// list of files followed by more arguments nor what a positional means.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

namespace velkar::cli {

struct PositionalHelp {
    std::string name;
    std::string description;
};

class HelpFormatter : public CLI::Formatter {
public:
    // Help for `command`: its usage after "klztool NAME", and its positionals.
    void describe(const CLI::App* command, std::string usage, std::vector<PositionalHelp> positionals);

    std::string make_usage(const CLI::App* app, std::string name) const override;
    std::string make_positionals(const CLI::App* app) const override;

private:
    std::map<const CLI::App*, std::pair<std::string, std::vector<PositionalHelp>>> help_;
};

// The exit codes, as the help and the README give them.
extern const char* const kExitCodeHelp;

} // namespace velkar::cli
