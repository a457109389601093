// The peak private memory of one run of a command, for bench/compare: the
// largest RssAnon + RssShmem of /proc/PID/status, read every millisecond
// while the command runs and once more as it exits, before its memory is
// freed (the command is traced for that one stop). Unlike the maximum
// resident size that /usr/bin/time reports, it leaves out the pages of files
// the command maps, which the system can drop at any time.
//   private_peak COMMAND [ARGS...]
// Prints the peak in MB (one decimal) on stdout; the command's own stdout goes
// to /dev/null, its stderr is kept. Exits with the command's exit status, or
// 128 + the signal that ended it. Plain POSIX and Linux: bench/compare
// compiles it with c++ -O2.
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// The value in kB of the line "`field`: N kB" in `status`, or 0 without one.
long FieldKb(const std::string& status, const char* field) {
    const std::string key = std::string("\n") + field + ":";
    const std::size_t at = status.find(key);
    if (at == std::string::npos) return 0;
    return std::strtol(status.c_str() + at + key.size(), nullptr, 10);
}

// The private resident memory of process `pid` in kB, or 0 once it has
// exited (a process that has exited has no memory left to report).
long PrivateKb(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/status";
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    std::string status;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) status.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    return FieldKb(status, "RssAnon") + FieldKb(status, "RssShmem");
}

[[noreturn]] void Fail(const char* what, const char* command) {
    std::fprintf(stderr, "private_peak: cannot %s %s: %s\n", what, command, std::strerror(errno));
    std::exit(127);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: private_peak COMMAND [ARGS...]\n");
        return 2;
    }
    const pid_t child = fork();
    if (child < 0) Fail("start", argv[1]);
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0 || dup2(null, STDOUT_FILENO) < 0) _exit(127);
        // Stopped until the parent has asked for the stop at the exit; where
        // tracing is not allowed it is merely stopped and continued.
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        raise(SIGSTOP);
        execvp(argv[1], argv + 1);
        std::fprintf(stderr, "private_peak: cannot run %s: %s\n", argv[1], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, WUNTRACED) != child) Fail("wait for", argv[1]);
    const long options = PTRACE_O_TRACEEXIT | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL;
    const bool traced = ptrace(PTRACE_SETOPTIONS, child, nullptr, options) == 0;
    if (traced ? ptrace(PTRACE_CONT, child, nullptr, nullptr) != 0 : kill(child, SIGCONT) != 0)
        Fail("continue", argv[1]);

    long peak = 0;
    const timespec millisecond{0, 1'000'000};
    for (;;) {
        const long kb = PrivateKb(child);
        if (kb > peak) peak = kb;
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done < 0 && errno != EINTR) Fail("wait for", argv[1]);
        if (done == child && !WIFSTOPPED(status)) break;
        if (done == child && traced) {
            // The stop at the exit, at the exec or for a signal: only a
            // signal is passed on.
            const int event = status >> 16;
            const int signal = event == 0 && WSTOPSIG(status) != SIGTRAP ? WSTOPSIG(status) : 0;
            ptrace(PTRACE_CONT, child, nullptr, signal);
            continue;
        }
        // A sleeping meter is woken in time far more often than a busy one on
        // a busy machine, where the command would take its processor.
        nanosleep(&millisecond, nullptr);
    }
    std::printf("%.1f\n", static_cast<double>(peak) / 1024);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}
