/*
 * Builds collision files byte by byte from a FileSpec, and writes, reads, lists and alters files
 * on disk for tests. BuildFile lays down, in order, the header, name table, descriptor, sections
 * and cell records. It fills spans that nothing interprets with distinct patterned bytes, and
 * patches DataOffset once the header's length is known. The folders that WriteTempFile makes go
 * into one process-wide list, which is emptied from disk when the process that made it ends.
 */
#include "tests/support/FileBuilder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "model/ByteReader.h"

namespace velkar::test {

using namespace layout;

std::vector<std::uint8_t> BuildFile(const FileSpec& fixture) {
    std::vector<std::uint8_t> out;
    // Each field is appended in the byte order PutI32 uses; f32 below appends a float's bit
    // pattern through the same path.
    auto i32 = [&](std::int32_t v) {
        std::uint8_t b[4];
        PutI32(b, v);
        out.insert(out.end(), b, b + 4);
    };
    auto f32 = [&](float v) { i32(std::bit_cast<std::int32_t>(v)); };
    const auto N = static_cast<std::int32_t>(fixture.names.size());

    // Header, with recognisable bytes where nothing is interpreted.
    for (int b : {0x4B, 0x4C, 0x5A, 0x54, 1, 0, 0, 0}) out.push_back(static_cast<std::uint8_t>(b));
    i32(0); // DataOffset, patched below
    i32(N);
    for (int b = 0; b < 8; ++b) out.push_back(static_cast<std::uint8_t>(0xA0 + b));
    // The first name record follows the 24 fixed header bytes and one 4-byte offset per name; each
    // record is a 4-byte word, the name and a zero. With names {"abc"}: at = 28, the record ends
    // at 36, and DataOffset becomes 36.
    std::int32_t at = 24 + 4 * N;
    for (const auto& name : fixture.names) {
        i32(at);
        at += 5 + static_cast<std::int32_t>(name.size());
    }
    for (const auto& name : fixture.names) {
        i32(2);
        out.insert(out.end(), name.begin(), name.end());
        out.push_back(0);
    }
    PutI32(out.data() + 8, static_cast<std::int32_t>(out.size()));

    // Descriptor.
    f32(fixture.clipMinX);
    f32(fixture.clipMinZ);
    f32(fixture.clipMaxX);
    f32(fixture.clipMaxZ);
    f32(fixture.stepX);
    f32(fixture.stepZ);
    i32(fixture.cellsX);
    i32(fixture.cellsZ);
    f32(fixture.sizeLimit);
    for (int b = 0; b < 12; ++b) out.push_back(static_cast<std::uint8_t>(0xB0 + b));
    // The descriptor lists the kinds in kKinds order, each count followed by a patterned word,
    // while the sections below follow kSectionOrder.
    for (const auto& k : kKinds) {
        i32(fixture.counts[Index(k.kind)]);
        i32(0x55555555);
    }
    for (int b = 0; b < 12; ++b) out.push_back(static_cast<std::uint8_t>(0xC0 + b));
    for (std::int32_t b = 0; b < fixture.cellsX + fixture.cellsZ + 2; ++b) i32(0x11110000 + b);

    // Sections, in file order.
    for (CollisionKind kind : kSectionOrder) {
        const KindInfo& k = Info(kind);
        // The formula varies with kind, record and byte, so neighbouring records differ; the first
        // byte is then overwritten with the kind's code.
        for (std::int32_t r = 0; r < fixture.counts[Index(kind)]; ++r) {
            const std::size_t start = out.size();
            for (std::int32_t b = 0; b < k.recordSize; ++b)
                out.push_back(static_cast<std::uint8_t>(k.code + 7 * r + 3 * b + 1));
            out[start] = k.code;
            // A cube gets readable fields: zeros at bytes 1 and 2, a material r mod kMaterialCount
            // at byte 3, r at byte 4, and a box of six floats from byte 8 on.
            if (kind == CollisionKind::Cube) {
                std::uint8_t* p = out.data() + start;
                p[1] = p[2] = 0;
                p[3] = static_cast<std::uint8_t>(r % kMaterialCount);
                PutI32(p + 4, r);
                const float box[6] = {1.0f * r, 0, 2.0f, 1.0f * r + 3, 1, 5.0f};
                for (int c = 0; c < 6; ++c) PutF32(p + 8 + 4 * c, box[c]);
            }
        }
    }
    i32(0x4C4C4C4C);

    // Cell records.
    const std::int32_t cells = fixture.cellsX * fixture.cellsZ;
    // Cells past the end of fixture.cells get no references. Each record is a count, 12 patterned
    // bytes, the references and one byte per reference, padded to a multiple of 4. One reference
    // gives 21 bytes padded to 24, and two give 26 padded to 28.
    for (std::int32_t k = 0; k < cells; ++k) {
        std::vector<std::uint32_t> refs =
            k < static_cast<std::int32_t>(fixture.cells.size()) ? fixture.cells[k] : std::vector<std::uint32_t>{};
        const std::size_t start = out.size();
        i32(static_cast<std::int32_t>(refs.size()));
        for (int b = 0; b < 12; ++b) out.push_back(static_cast<std::uint8_t>(0xD0 + b));
        for (std::uint32_t ref : refs) i32(static_cast<std::int32_t>(ref));
        for (std::size_t r = 0; r < refs.size(); ++r) out.push_back(static_cast<std::uint8_t>(0xE0 + r));
        while ((out.size() - start) % 4 != 0) out.push_back(0x6C);
    }
    // Trailing bytes follow the last cell record unchanged.
    out.insert(out.end(), fixture.trailing.begin(), fixture.trailing.end());
    return out;
}

// Three names, one record of each of the six kinds, and a first cell record that holds six
// references.
FileSpec EveryKindInCellOne() {
    FileSpec fixture;
    fixture.names = {"one", "two", "three"};
    fixture.counts = {1, 1, 1, 1, 1, 1};
    fixture.cells = {{0x00000000u, 0x80000000u, 0x81000000u, 0x82000000u, 0x83000000u, 0x84000000u}};
    return fixture;
}

// One name and a single cube record; every other count and cell stays at its FileSpec default.
FileSpec WorkedExample() {
    FileSpec fixture;
    fixture.names = {"abc"};
    fixture.counts[Index(CollisionKind::Cube)] = 1;
    return fixture;
}

// Reads through ByteReader, so the value comes out as the parser would read it, with "test field"
// as the name in any error.
std::int32_t I32At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    return ByteReader(bytes).i32(static_cast<std::int64_t>(offset), "test field");
}
float F32At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    return ByteReader(bytes).f32(static_cast<std::int64_t>(offset), "test field");
}

namespace {

// The folders that WriteTempFile made, removed when the process that made
// them ends: a run of the tests makes a thousand. A child that a test forks
// shares the list and leaves them to its parent.
class MadeFolders {
public:
    void add(const std::string& folder) {
        const std::lock_guard<std::mutex> lock(mutex_);
        folders_.push_back(folder);
    }
    ~MadeFolders() {
        // owner_ holds the pid from when the list was made, so a forked child's copy of this
        // destructor removes nothing.
        if (::getpid() != owner_) return;
        for (const std::string& folder : folders_) {
            // Errors are ignored so that removal at exit cannot throw from a destructor.
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }

private:
    const pid_t owner_ = ::getpid();
    std::mutex mutex_;
    std::vector<std::string> folders_;
};

MadeFolders& Made() {
    // The list is made on its first use, so owner_ is the pid of the process that first called
    // WriteTempFile.
    static MadeFolders made;
    return made;
}

} // namespace

std::string WriteTempFile(const std::vector<std::uint8_t>& bytes, const std::string& name) {
    char pattern[] = "/tmp/velkar-test-XXXXXX";
    // mkdtemp rewrites the X's in `pattern` in place and returns a pointer into that buffer, which
    // is copied into strings before the function returns.
    const char* dir = mkdtemp(pattern);
    if (!dir) throw std::runtime_error("cannot make a temporary folder");
    // The folder is recorded before the write, so it is removed at exit even if the write throws.
    Made().add(dir);
    std::string path = std::string(dir) + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
    return path;
}

// Flips every bit of the last byte, which keeps the size the same, and sets the modification time
// one second past its old value. An empty file is refused because it has no byte to flip.
void ChangeBehindOurBack(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) throw std::runtime_error("cannot stat " + path);
    auto bytes = ReadFile(path);
    if (bytes.empty()) throw std::runtime_error(path + " is empty");
    bytes.back() ^= 0xFF;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // times[0] is the access time, left unchanged by UTIME_OMIT; times[1] is the modification
    // time.
    struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    times[1].tv_sec += 1;
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw std::runtime_error("cannot touch " + path);
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector rather than an error.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    // Gives bare names, not paths, in whatever order the directory iterator yields them.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    return names;
}

} // namespace velkar::test
