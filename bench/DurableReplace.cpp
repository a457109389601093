// The floor of a replacing write, for bench/compare: what a careful program
// must do to replace a file with new contents of the same size, and no more.
// It maps SOURCE read-only, writes its bytes into a new temporary file in
// TARGET's folder, syncs that file, renames it over TARGET (so that TARGET's
// old inode is freed, as an edit's is) and syncs the folder.
//   durable_replace SOURCE TARGET
// Plain POSIX, no project code: bench/compare compiles it with c++ -O2.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string temporary;

// Reports what failed with the system's reason, removes the temporary file
// if there is one, and exits with 1.
[[noreturn]] void Fail(const std::string& what) {
    const int error = errno;
    if (!temporary.empty()) unlink(temporary.c_str());
    std::fprintf(stderr, "durable_replace: %s: %s\n", what.c_str(), std::strerror(error));
    std::exit(1);
}

// The folder that holds `path`: "." for a bare name.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: durable_replace SOURCE TARGET\n");
        return 2;
    }
    const std::string source = argv[1], target = argv[2], folder = FolderOf(target);

    const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) Fail("cannot open " + source);
    struct stat st;
    if (fstat(in, &st) != 0) Fail("cannot read the state of " + source);
    const auto size = static_cast<std::size_t>(st.st_size);
    // mmap refuses an empty length; an empty source writes nothing.
    const char* bytes = nullptr;
    if (size > 0) {
        void* mapped = mmap(nullptr, size, PROT_READ, MAP_SHARED, in, 0);
        if (mapped == MAP_FAILED) Fail("cannot map " + source);
        bytes = static_cast<const char*>(mapped);
    }

    std::string pattern = folder + "/.durable_replace.XXXXXX";
    const int out = mkostemp(pattern.data(), O_CLOEXEC);
    if (out < 0) Fail("cannot create a temporary file in " + folder);
    temporary = pattern;
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = write(out, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail("cannot write " + temporary);
        done += static_cast<std::size_t>(n);
    }
    if (fsync(out) != 0) Fail("cannot sync " + temporary);
    if (close(out) != 0) Fail("cannot close " + temporary);
    if (rename(temporary.c_str(), target.c_str()) != 0) Fail("cannot rename " + temporary + " to " + target);
    temporary.clear();

    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || fsync(dir) != 0) Fail("cannot sync the folder " + folder);
    close(dir);
    return 0;
}
