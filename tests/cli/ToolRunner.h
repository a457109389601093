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
    long peakKilobytes = 0;  // the run's peak resident memory
};

// Runs klztool with `args`, the locale set to C.UTF-8 unless `env` names
// other variables to set.
ToolResult RunTool(const std::vector<std::string>& args,
                   const std::vector<std::pair<std::string, std::string>>& env = {});

// stdout of a run that must succeed, parsed as JSON (keys in their order).
nlohmann::ordered_json JsonOf(const ToolResult& result);

} // namespace velkar::test
