#pragma once
// Runs the built klztool as a child process and captures what it says.
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace velkar::test {

struct ToolResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    long peakKilobytes = 0; // the run's peak resident memory
};

// Where klztool's standard input comes from and its output goes.
struct ToolStreams {
    std::string input{};     // written to a pipe that is its standard input (at most 64 KiB)
    std::string outPath{};   // its standard output, instead of a file that is read back
    bool closedPipe = false; // its standard output is a pipe whose reader has gone
    std::string inPath{};    // its standard input, instead of `input`
};

// Runs klztool with `args`, the locale set to C.UTF-8 unless `env` names
// other variables to set; standard input is /dev/null unless `streams` says.
ToolResult RunTool(const std::vector<std::string>& args,
                   const std::vector<std::pair<std::string, std::string>>& env = {}, const ToolStreams& streams = {});

// stdout of a run that must succeed, parsed as JSON (keys in their order).
nlohmann::ordered_json JsonOf(const ToolResult& result);

// JsonOf without the "format" and "file" keys that every object about a file
// begins with; throws when they are not there as the first two keys.
nlohmann::ordered_json JsonBody(const ToolResult& result);

} // namespace velkar::test
