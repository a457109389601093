/*
 * Reads a whole regular file into memory at once, together with the stamp of the state it was read
 * in. The file is checked through the descriptor it is read from, not through its path.
 */
#include "storage/FileContents.h"

#include <climits>
#include <cstdint>

#include "storage/FileError.h"
#include "storage/ReadOnlyFile.h"

namespace velkar {

FileContents ReadWholeFile(const std::string& path, FileSystem& fs) {
    ReadOnlyFile file(path, fs);
    const struct stat st = file.status();
    // A FIFO, device or directory is refused here, before any byte is read.
    if (!S_ISREG(st.st_mode)) throw FileError("cannot open " + path + ": not a regular file");
    if (st.st_size > INT32_MAX)
        throw FileError("cannot open " + path + ": the file has " + std::to_string(st.st_size) +
                        " bytes, more than the 2147483647 a 32-bit offset can address");
    FileContents contents;
    contents.stamp = StampOf(st);
    // FileBytes leaves the new bytes uninitialised, and the read fills them.
    contents.bytes.resize(static_cast<std::size_t>(st.st_size));
    file.read(contents.bytes.data(), contents.bytes.size(), 0);
    return contents;
}

} // namespace velkar
