/*
 * Starts klztool in a child process with a controlled environment and controlled standard streams,
 * waits for it and collects its exit code, peak memory and output. RunTool sends stdout and stderr
 * to files in a fresh temporary folder, reads them back once the child ends and then removes them.
 * JsonOf and JsonBody parse the captured stdout of a run that must have succeeded.
 */
#include "tests/cli/ToolRunner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace velkar::test {
namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

ToolResult RunTool(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& env,
                   const ToolStreams& streams) {
    char folder[] = "/tmp/klztool-run-XXXXXX";
    if (!mkdtemp(folder)) throw std::runtime_error("cannot make a temporary folder");
    // A caller-given outPath is used as is and never read back, so result.out stays empty for it.
    const std::string outPath = streams.outPath.empty() ? std::string(folder) + "/out" : streams.outPath;
    const std::string errPath = std::string(folder) + "/err";
    std::vector<std::string> argv{KLZTOOL_PATH};
    argv.insert(argv.end(), args.begin(), args.end());

    // The environment, with the locale made plain unless the test sets it.
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        // Drops every inherited locale variable so the host's locale cannot change the tool's
        // output.
        if (name != "LANG" && name != "LC_ALL" && name != "LC_CTYPE") environment.push_back(entry);
    }
    bool localeSet = false;
    for (const auto& [name, value] : env) {
        environment.push_back(name + "=" + value);
        // Only LC_ALL counts here: a test that sets just LANG still gets LC_ALL=C.UTF-8 added, and
        // LC_ALL overrides LANG.
        localeSet = localeSet || name == "LC_ALL";
    }
    if (!localeSet) environment.push_back("LC_ALL=C.UTF-8");
    // The raw arrays point into argv and environment, which must stay alive and unchanged until
    // execve.
    std::vector<char*> rawArgs, rawEnv;
    for (auto& a : argv) rawArgs.push_back(a.data());
    rawArgs.push_back(nullptr);
    for (auto& e : environment) rawEnv.push_back(e.data());
    rawEnv.push_back(nullptr);

    int input[2] = {-1, -1};
    if (!streams.input.empty()) {
        // A pipe holds 64 KiB, so the whole input fits before the child runs.
        if (pipe(input) != 0 ||
            write(input[1], streams.input.data(), streams.input.size()) != static_cast<ssize_t>(streams.input.size()))
            throw std::runtime_error("cannot fill the input pipe");
        // Closing the write end here lets the child see end of file once it has read all of the
        // input.
        close(input[1]);
    }
    int output[2] = {-1, -1};
    if (streams.closedPipe) {
        if (pipe(output) != 0) throw std::runtime_error("cannot make the output pipe");
        // With the read end closed at once the pipe has no reader, so the child's first write to
        // stdout fails.
        close(output[0]);
    }
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("cannot start klztool");
    if (pid == 0) {
        // Between fork and exec only plain system calls.
        const int out = output[1] >= 0 ? output[1] : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const char* inPath = streams.inPath.empty() ? "/dev/null" : streams.inPath.c_str();
        const int in = input[0] >= 0 ? input[0] : open(inPath, O_RDONLY);
        // Exit 126 when a stream cannot be opened and 127 when execve fails, so a broken setup
        // shows up as an unexpected exit code.
        if (out < 0 || err < 0 || in < 0) _exit(126);
        // As a shell leaves it: a write to the closed pipe would end the program.
        if (streams.closedPipe) signal(SIGPIPE, SIG_DFL);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execve(rawArgs[0], rawArgs.data(), rawEnv.data());
        _exit(127);
    }
    // The parent drops its copies of the pipe ends that the child now holds.
    if (input[0] >= 0) close(input[0]);
    if (output[1] >= 0) close(output[1]);
    int status = 0;
    struct rusage usage {};
    // wait4 is retried until it reports the child, and it fills usage with the child's resource
    // use.
    while (wait4(pid, &status, 0, &usage) < 0) {}
    ToolResult result;
    result.peakKilobytes = usage.ru_maxrss;
    // A child killed by a signal gets 128 plus the signal number, as a shell reports it.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.err = Slurp(errPath);
    if (streams.outPath.empty() && !streams.closedPipe) {
        result.out = Slurp(outPath);
        unlink(outPath.c_str());
    }
    unlink(errPath.c_str());
    // rmdir succeeds only on an empty folder, which this one is once both files are unlinked or
    // were never made.
    rmdir(folder);
    return result;
}

nlohmann::ordered_json JsonOf(const ToolResult& result) {
    // A failed run throws with its stderr instead of parsing whatever stdout holds.
    if (result.exitCode != 0) throw std::runtime_error("klztool failed: " + result.err);
    return nlohmann::ordered_json::parse(result.out);
}

nlohmann::ordered_json JsonBody(const ToolResult& result) {
    nlohmann::ordered_json json = JsonOf(result);
    // The size check comes first so that begin() and the entry after it exist before their keys
    // are read.
    if (json.size() < 2 || json.begin().key() != "format" || json["format"] != 1 ||
        std::next(json.begin()).key() != "file")
        throw std::runtime_error("no \"format\": 1 and \"file\" first in " + result.out);
    json.erase("format");
    json.erase("file");
    return json;
}

} // namespace velkar::test
