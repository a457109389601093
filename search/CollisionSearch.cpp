#include "search/CollisionSearch.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "model/ByteReader.h"
#include "model/FileAccess.h"
#include "model/FormatError.h"
#include "search/CellLocator.h"

namespace velkar {
namespace {

class OpenFile {
public:
    OpenFile(FileSystem& fs, const std::string& path) : fs_(fs), path_(path) {
        fd_ = fs_.open(path, O_RDONLY);
        if (fd_ < 0) Fail("cannot open");
    }
    ~OpenFile() {
        if (fd_ >= 0) fs_.close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    FileStamp stamp() {
        struct stat st;
        if (fs_.fstat(fd_, &st) != 0) Fail("cannot read the state of");
        return StampOf(st);
    }
    void read(std::uint8_t* data, std::size_t length, std::int64_t offset) {
        std::size_t done = 0;
        while (done < length) {
            ssize_t n = fs_.pread(fd_, data + done, length - done, static_cast<off_t>(offset) + done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) Fail("cannot read");
            if (n == 0) throw FileError("cannot read " + path_ + ": the file ended early");
            done += static_cast<std::size_t>(n);
        }
    }

private:
    [[noreturn]] void Fail(const std::string& what) {
        throw FileError(what + " " + path_ + ": " + std::strerror(errno));
    }
    FileSystem& fs_;
    std::string path_;
    int fd_ = -1;
};

} // namespace

std::int32_t SearchResult::LeftOut() const {
    std::int32_t n = 0;
    for (const auto& list : Lists) n += list.LeftOut;
    return n;
}

SearchResult FindCollisionsAtPoint(const CollisionFile& file, float x, float z, FileSystem& fs) {
    SearchResult result;
    result.Cell = LocateCell(file, x, z);
    if (!result.Cell) return result;
    const std::int32_t k = *result.Cell;
    const std::int32_t n = file.CellReferenceCounts[k];

    OpenFile in(fs, file.FilePath);
    if (!(in.stamp() == file.Stamp))
        throw FileError(file.FilePath +
                        " was changed on disk by another program since it was opened. "
                        "Open it again.");
    std::vector<std::uint8_t> words(static_cast<std::size_t>(n) * layout::kCellReferenceSize);
    in.read(words.data(), words.size(), static_cast<std::int64_t>(file.CellOffsets[k]) + layout::kCellHeaderSize);
    const ByteReader references(words);
    for (std::int32_t a = 0; a < n; ++a) {
        const auto ref = layout::DecodeReference(references.u32(4 * static_cast<std::int64_t>(a), "reference"));
        const auto kind = layout::KindFromCode(ref.kindCode);
        if (!kind) {
            ++result.Skipped;
            continue;
        }
        const layout::KindInfo& info = layout::Info(*kind);
        ResultList& list = result.Lists[layout::Index(*kind)];
        if (static_cast<int>(list.Entries.size()) >= info.listCapacity) {
            ++list.LeftOut;
            continue;
        }
        const std::int64_t at = static_cast<std::int64_t>(file.SectionStart(*kind)) + ref.recordOffset;
        if (at + info.recordSize > file.FileSize) {
            ++result.PastEnd;
            continue;
        }
        ResultEntry entry{ref.recordOffset, at, std::vector<std::uint8_t>(static_cast<std::size_t>(info.recordSize))};
        in.read(entry.Backup.data(), entry.Backup.size(), at);
        list.Entries.push_back(std::move(entry));
    }
    return result;
}

} // namespace velkar
