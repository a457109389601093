#include "model/FileCheck.h"

#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <future>
#include <optional>
#include <system_error>

#include "model/ByteReader.h"
#include "model/CollisionFileLoader.h"
#include "model/FormatError.h"
#include "model/GridWalk.h"

namespace velkar {
namespace {

using namespace layout;

class Collector {
public:
    Collector(FileCheckReport& report, std::size_t limit) : report_(report), limit_(limit) {}
    // Counts a problem; `message()` composes its text only while it is
    // still listed, since a broken grid can hold millions of them.
    template <class Message>
    void add(std::int64_t offset, Message message) {
        ++report_.problemCount;
        if (report_.problems.size() < limit_) report_.problems.push_back({offset, message()});
    }

private:
    FileCheckReport& report_;
    std::size_t limit_;
};

std::string HexByte(unsigned value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%02X", value);
    return buffer;
}

void CheckGridEnd(const CollisionFile& f, Collector& problems) {
    if (f.GridEnd != f.FileSize)
        problems.add(f.GridEnd, [&] {
            return "the cell grid ends at offset " + std::to_string(f.GridEnd) + ", but the file has " +
                   std::to_string(f.FileSize) + " bytes (" + std::to_string(f.FileSize - f.GridEnd) +
                   " bytes after the last cell record)";
        });
}

// What a reference's kind code says, looked up once per reference (a level
// holds millions): the kind, its section's size, and the record size as a
// power of two times an odd factor, so that the boundary test multiplies by
// the factor's inverse instead of dividing.
struct CodeRule {
    std::optional<CollisionKind> kind;
    std::int64_t sectionSize = 0;
    std::uint32_t lowBits = 0; // 2^shift - 1
    int shift = 0;
    std::uint32_t inverse = 0; // odd factor's inverse modulo 2^32
    std::uint32_t limit = 0;   // largest multiple's image: UINT32_MAX / odd factor

    // Whether `offset` is a multiple of the record size.
    bool onBoundary(std::uint32_t offset) const {
        return (offset & lowBits) == 0 && (offset >> shift) * inverse <= limit;
    }
};

std::array<CodeRule, 256> MakeCodeRules(const CollisionFile& f) {
    std::array<CodeRule, 256> rules{};
    for (unsigned code = 0; code < 256; ++code) {
        CodeRule& rule = rules[code];
        rule.kind = KindFromCode(static_cast<std::uint8_t>(code));
        if (!rule.kind) continue;
        auto size = static_cast<std::uint32_t>(Info(*rule.kind).recordSize);
        rule.sectionSize = static_cast<std::int64_t>(f.Count(*rule.kind)) * size;
        while (size % 2 == 0) {
            size /= 2;
            ++rule.shift;
        }
        rule.lowBits = (std::uint32_t{1} << rule.shift) - 1;
        std::uint32_t inverse = size; // Newton's steps double the correct low bits: 3, 6, 12, 24, 48
        for (int step = 0; step < 4; ++step) inverse *= 2 - size * inverse;
        rule.inverse = inverse;
        rule.limit = UINT32_MAX / size;
    }
    return rules;
}

// Whether each of the `n` references from `first` names a whole record inside
// its kind's section. Kept apart from the messages, so that the walk's
// common case is a short loop that holds its values in registers.
bool ReferencesHold(const std::array<CodeRule, 256>& rules, const ByteReader& reader, std::int64_t first,
                    std::int32_t n) {
    bool hold = true;
    for (std::int32_t a = 0; a < n; ++a) {
        const CellReference ref = DecodeReference(reader.word(first + 4 * static_cast<std::int64_t>(a)));
        const CodeRule& rule = rules[ref.kindCode];
        // A code of no kind has an empty section, which nothing lies inside.
        hold &= static_cast<std::int64_t>(ref.recordOffset) < rule.sectionSize && rule.onBoundary(ref.recordOffset);
    }
    return hold;
}

// Tells the problems of the references of cell `k`, whose `n` references
// start at `first`.
[[gnu::cold, gnu::noinline]] void CheckReferences(const CollisionFile& f, const std::array<CodeRule, 256>& rules,
                                                  const ByteReader& reader, std::int32_t k, std::int64_t first,
                                                  std::int32_t n, Collector& problems) {
    for (std::int32_t a = 0; a < n; ++a) {
        const std::int64_t at = first + 4 * static_cast<std::int64_t>(a);
        const CellReference ref = DecodeReference(reader.word(at));
        const CodeRule& rule = rules[ref.kindCode];
        const bool inside = static_cast<std::int64_t>(ref.recordOffset) < rule.sectionSize;
        if (inside && rule.onBoundary(ref.recordOffset)) continue;
        auto where = [&] { return "cell " + std::to_string(k) + ", reference " + std::to_string(a + 1) + ": "; };
        if (!rule.kind) {
            problems.add(at, [&] { return where() + "unknown kind code " + HexByte(ref.kindCode); });
            continue;
        }
        const KindInfo& info = Info(*rule.kind);
        if (!rule.onBoundary(ref.recordOffset))
            problems.add(at, [&] {
                return where() + std::string(info.name) + " record offset " + std::to_string(ref.recordOffset) +
                       " is not on a record boundary (records of " + std::to_string(info.recordSize) + " bytes)";
            });
        if (static_cast<std::int64_t>(ref.recordOffset) + info.recordSize > rule.sectionSize)
            problems.add(at, [&] {
                return where() + std::string(info.name) + " record offset " + std::to_string(ref.recordOffset) +
                       " lies outside the section of " + std::to_string(f.Count(*rule.kind)) + " records (" +
                       std::to_string(rule.sectionSize) + " bytes)";
            });
    }
}

void CheckNameOffsets(const CollisionFile& f, Collector& problems) {
    const std::int64_t regionStart = kNameOffsetTable + static_cast<std::int64_t>(kNameOffsetEntrySize) * f.ObjectCount;
    for (std::int32_t i = 0; i < f.ObjectCount; ++i) {
        // The offsets the parse read and checked the windows of.
        const std::int64_t o = f.NameOffsets[static_cast<std::size_t>(i)];
        // The smallest record (the integer, an empty name, the NUL) must fit the region.
        if (o < regionStart || o + kNameRecordPrefix + 1 > f.DataOffset)
            problems.add(kNameOffsetTable + static_cast<std::int64_t>(kNameOffsetEntrySize) * i, [&] {
                return "object " + std::to_string(i) + "'s name offset " + std::to_string(o) +
                       " lies outside the name records (" + std::to_string(regionStart) + " ... " +
                       std::to_string(static_cast<std::int64_t>(f.DataOffset) - 1) + ")";
            });
    }
}

void CheckCubes(const CollisionFile& f, const ByteReader& reader, Collector& problems) {
    const std::int64_t start = f.SectionStart(CollisionKind::Cube);
    // The parse checked the whole section to lie inside the file: no message is made per record.
    const auto section = reader.bytes(start, static_cast<std::int64_t>(kCubeRecordSize) * f.CubeCount,
                                      "the Cube section");
    for (std::int32_t r = 0; r < f.CubeCount; ++r) {
        const std::int64_t at = start + static_cast<std::int64_t>(kCubeRecordSize) * r;
        const std::uint8_t code = section[static_cast<std::size_t>(at - start)];
        if (code != kCubeCode)
            problems.add(at, [&] {
                return "Cube record " + std::to_string(r) + " begins with " + HexByte(code) + " instead of " +
                       HexByte(kCubeCode);
            });
        const auto index = static_cast<std::int32_t>(reader.word(at + kCubeObjectIndex));
        if (index < 0 || index >= f.ObjectCount)
            problems.add(at + kCubeObjectIndex, [&] {
                return "Cube record " + std::to_string(r) + "'s ObjectIndex " + std::to_string(index) +
                       " names no object (there are " + std::to_string(f.ObjectCount) + ")";
            });
    }
}

// Walks the grid of `f`, checking each record and its references; returns
// where the last record ends. A function of its own, so that the walk's few
// values stay in registers. Throws FormatError at a record the walk refuses.
[[gnu::noinline]] std::int32_t CheckGrid(const CollisionFile& f, const ByteReader& reader, Collector& problems) {
    const std::array<CodeRule, 256> rules = MakeCodeRules(f);
    // The count was checked by the parse not to overflow.
    const std::int32_t cells = f.CellCountX * f.CellCountZ;
    return static_cast<std::int32_t>(
        WalkCellGrid(reader, f.GridStart, cells, [&](std::int32_t k, std::int64_t at, std::int32_t n) {
            if (!ReferencesHold(rules, reader, at + kCellHeaderSize, n)) [[unlikely]]
                CheckReferences(f, rules, reader, k, at + kCellHeaderSize, n, problems);
            return true;
        }));
}

// The grid's part of a check: its problems and where it ends, or the
// refusal that stopped the walk.
struct GridPart {
    FileCheckReport report;
    std::int32_t end = 0;
    std::exception_ptr refusal;
};

// Walks the grid that `f` places in `reader`'s bytes, keeping a FormatError
// as the part's refusal.
GridPart CheckGridPart(const CollisionFile& f, const ByteReader& reader, std::size_t limit) {
    GridPart part;
    Collector problems(part.report, limit);
    try {
        part.end = CheckGrid(f, reader, problems);
    } catch (const FormatError&) {
        part.refusal = std::current_exception();
    }
    return part;
}

// The problems of the names and the cube records of `f`, in file order.
FileCheckReport CheckBeforeGrid(const CollisionFile& f, const ByteReader& reader, std::size_t limit) {
    FileCheckReport report;
    Collector problems(report, limit);
    CheckNameOffsets(f, problems);
    CheckCubes(f, reader, problems);
    return report;
}

// `before` followed by the grid's problems and its end, as one walk in file
// order tells them; throws the grid's refusal.
FileCheckReport Joined(FileCheckReport before, GridPart grid, CollisionFile& f, std::size_t limit) {
    if (grid.refusal) std::rethrow_exception(grid.refusal);
    for (FileProblem& p : grid.report.problems) {
        if (before.problems.size() == limit) break;
        before.problems.push_back(std::move(p));
    }
    before.problemCount += grid.report.problemCount;
    f.GridEnd = grid.end;
    Collector problems(before, limit);
    CheckGridEnd(f, problems);
    return before;
}

// What the loader refuses, as the one problem told.
FileCheckReport Refused(const FormatError& e, std::size_t limit) {
    FileCheckReport report;
    Collector problems(report, limit);
    problems.add(e.offset(), [&] { return std::string(e.what()); });
    return report;
}

// Grids this small are walked on the caller's thread: a thread of their own
// would cost more than it saves.
constexpr std::int64_t kCellsWorthAThread = 16384;

} // namespace

FileCheckReport CheckCollisionFile(std::span<const std::uint8_t> bytes, std::size_t limit) {
    const ByteReader reader(bytes);
    try {
        CollisionFile f = ParseBeforeCellGrid(bytes);
        // In file order: names, cube records, then the grid, whose records
        // are checked and their references with them, in one walk.
        FileCheckReport report = CheckBeforeGrid(f, reader, limit);
        Collector problems(report, limit);
        f.GridEnd = CheckGrid(f, reader, problems);
        CheckGridEnd(f, problems);
        return report;
    } catch (const FormatError& e) {
        return Refused(e, limit);
    }
}

FileCheckReport CheckCollisionFile(const MappedFile& file, std::size_t limit) {
    const std::span<const std::uint8_t> bytes = file.bytes();
    const ByteReader reader(bytes);
    CollisionFile summary;
    try {
        // The summary places the grid, so that it is walked while the names are read.
        ReadMapped(file, [&] { summary = ParseCollisionFile(bytes, ParseDepth::Summary); });
    } catch (const FormatError& e) {
        return Refused(e, limit);
    }
    const auto inOrder = [&] {
        FileCheckReport report;
        ReadMapped(file, [&] { report = CheckCollisionFile(bytes, limit); });
        return report;
    };
    if (std::int64_t{summary.CellCountX} * summary.CellCountZ < kCellsWorthAThread) return inOrder();
    std::future<GridPart> grid;
    try {
        grid = std::async(std::launch::async, [&] {
            GridPart part;
            // A shrinking file is caught on this thread, by its own guard.
            ReadMapped(file, [&] { part = CheckGridPart(summary, reader, limit); });
            return part;
        });
    } catch (const std::system_error&) {
        return inOrder();
    }
    // The names are read under a guard of their own, so that however their
    // reading ends, this frame unwinds and the walk ends before `summary` goes.
    try {
        CollisionFile f;
        FileCheckReport before;
        ReadMapped(file, [&] {
            f = ParseBeforeCellGrid(bytes);
            before = CheckBeforeGrid(f, reader, limit);
        });
        return Joined(std::move(before), grid.get(), f, limit);
    } catch (const FormatError& e) {
        // The names come before the grid: their refusal is the one told.
        if (grid.valid()) grid.wait();
        return Refused(e, limit);
    }
}

} // namespace velkar
