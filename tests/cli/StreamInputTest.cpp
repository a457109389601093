// The read-only commands read standard input, a pipe or a character device
// given by name as a file, up to the largest size a collision file can have;
// the writing commands refuse anything but a regular file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/Error.h"
#include "cli/StreamCopy.h"
#include "storage/FileError.h"
#include "tests/cli/ToolRunner.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What KeepStream keeps of `bytes` given through a pipe, with `limit`.
std::string Kept(const std::string& bytes, std::int64_t limit) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) throw std::runtime_error("no pipe");
    const pid_t writer = fork();
    if (writer == 0) {
        close(pipeEnds[0]);
        // Cut short by the reader when it refuses: the write then fails, and that is the point.
        [[maybe_unused]] const ssize_t n = write(pipeEnds[1], bytes.data(), bytes.size());
        _exit(0);
    }
    close(pipeEnds[1]);
    std::string kept;
    try {
        kept = Slurp(cli::KeepStream(pipeEnds[0], "the pipe", limit));
    } catch (...) {
        close(pipeEnds[0]);
        waitpid(writer, nullptr, 0);
        throw;
    }
    close(pipeEnds[0]);
    waitpid(writer, nullptr, 0);
    return kept;
}

TEST(KeepStream, KeepsEveryByteUpToTheLimitAndRefusesOneMore) {
    // Runs of zeros longer than a read, between and after other bytes, are kept as zeros.
    std::string bytes = "KLZT";
    bytes += std::string(3 << 20, '\0');
    bytes += "middle";
    bytes += std::string((2 << 20) + 5, '\0');
    const auto size = static_cast<std::int64_t>(bytes.size());
    EXPECT_EQ(Kept(bytes, size), bytes);
    EXPECT_EQ(Kept("", 0), "");
    try {
        Kept(bytes, size - 1);
        ADD_FAILURE() << "a stream past the limit was kept";
    } catch (const FileError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Overflow);
        EXPECT_EQ(std::string(e.what()), "cannot read the pipe: it holds more than the " + std::to_string(size - 1) +
                                             " bytes that a collision file can have");
    }
}

// An endless stream is read only to the largest file size, and its zeros cost no memory.
TEST(KlztoolStreamInput, EndlessInputIsRefusedAtTheLargestFileSize) {
    const std::string refusal = " holds more than the 2147483647 bytes that a collision file can have\n";
    for (const std::string& file : {std::string("-"), std::string("/dev/zero")}) {
        const test::ToolResult r = test::RunTool({"info", file}, {}, {.inPath = "/dev/zero"});
        EXPECT_EQ(r.exitCode, 1) << file;
        const std::string shown = file == "-" ? "standard input" : file;
        EXPECT_EQ(r.err, "klztool: cannot read " + shown + ": it" + refusal);
        EXPECT_LT(r.peakKilobytes, 64 * 1024) << file;
    }
}

TEST(KlztoolStreamInput, ReadersTakeAPipeOrAFifoByName) {
    const auto bytes = test::BuildFile(test::WorkedExample());
    const std::string input(bytes.begin(), bytes.end());
    const std::string path = test::WriteTempFile(bytes);
    const std::string fromFile = test::RunTool({"check", path}).out;
    ASSERT_EQ(fromFile, path + ": no problems found\n");

    const test::ToolResult piped = test::RunTool({"check", "/dev/stdin"}, {}, {.input = input});
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.out, "/dev/stdin: no problems found\n");

    // A FIFO that another process fills, given twice: read once, listed twice.
    const std::string fifo = path + ".fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const pid_t writer = fork();
    if (writer == 0) {
        const int fd = open(fifo.c_str(), O_WRONLY);
        _exit(fd >= 0 && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) ? 0 : 1);
    }
    const test::ToolResult named = test::RunTool({"find", fifo, fifo, "5", "5"});
    int status = 0;
    waitpid(writer, &status, 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(named.exitCode, 0) << named.err;
    EXPECT_NE(named.out.find("==> " + fifo + " <==\ncell 1\n"), std::string::npos) << named.out;
    EXPECT_EQ(named.out.rfind("==> " + fifo + " <==\ncell 1\n"), named.out.find("\n\n==> ") + 2) << named.out;

    // A writer refuses the same, as it always did, and the pipe's bytes are left alone.
    const test::ToolResult write = test::RunTool({"set-size-limit", "/dev/stdin", "1"}, {}, {.input = input});
    EXPECT_EQ(write.exitCode, 1);
    EXPECT_EQ(write.err, "klztool: cannot open /dev/stdin: not a regular file\n");
    const test::ToolResult fifoWrite = test::RunTool({"delete", fifo, "5", "5", "Cube", "1"});
    EXPECT_EQ(fifoWrite.exitCode, 1);
    EXPECT_EQ(fifoWrite.err, "klztool: cannot open " + fifo + ": not a regular file\n");
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

} // namespace
} // namespace velkar
