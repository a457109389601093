#include "model/FileCheck.h"

#include <cstdint>
#include <exception>
#include <future>
#include <system_error>

#include "model/ByteReader.h"
#include "model/CellGrid.h"
#include "model/CheckedInt.h"
#include "model/CollisionFileLoader.h"
#include "model/FormatError.h"
#include "model/GridWalk.h"
#include "model/ProblemCollector.h"
#include "model/ReferenceCheck.h"
#include "model/SplitGridCheck.h"

namespace velkar {
namespace {

using namespace layout;

void CheckGridEnd(const CollisionFile& f, ProblemCollector& problems) {
    if (f.GridEnd != f.FileSize)
        problems.add(f.GridEnd, [&] {
            return "the cell grid ends at offset " + std::to_string(f.GridEnd) + ", but the file has " +
                   std::to_string(f.FileSize) + " bytes (" + std::to_string(f.FileSize - f.GridEnd) +
                   " bytes after the last cell record)";
        });
}

void CheckNameOffsets(const CollisionFile& f, ProblemCollector& problems) {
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

void CheckCubes(const CollisionFile& f, const ByteReader& reader, ProblemCollector& problems) {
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

// The problems of the names and the cube records of `f`, in file order.
FileCheckReport CheckBeforeGrid(const CollisionFile& f, const ByteReader& reader, std::size_t limit) {
    FileCheckReport report;
    ProblemCollector problems(report, limit);
    CheckNameOffsets(f, problems);
    CheckCubes(f, reader, problems);
    return report;
}

// Walks the grid of `f`, checking each record and its references; returns
// where the last record ends. A function of its own, so that the walk's few
// values stay in registers. Throws FormatError at a record the walk refuses,
// or when the number of cells overflows, as the loader refuses it.
[[gnu::noinline]] std::int32_t CheckGrid(const CollisionFile& f, const ByteReader& reader, ProblemCollector& problems) {
    const ReferenceCheck references(f);
    const std::int32_t cells = CheckedMul(f.CellCountX, f.CellCountZ, "the number of cells (CellCountX x CellCountZ)");
    return static_cast<std::int32_t>(
        WalkCellGrid(reader, f.GridStart, cells, [&](std::int32_t k, std::int64_t at, std::int32_t n) {
            references.check(reader, k, at + kCellHeaderSize, n, problems);
            return true;
        }));
}

// What the loader refuses, as the one problem told.
FileCheckReport Refused(const FormatError& e, std::size_t limit) {
    FileCheckReport report;
    ProblemCollector problems(report, limit);
    problems.add(e.offset(), [&] { return std::string(e.what()); });
    return report;
}

} // namespace

FileCheckReport CheckCollisionFile(std::span<const std::uint8_t> bytes, std::size_t limit) {
    const ByteReader reader(bytes);
    try {
        CollisionFile f = ParseBeforeCellGrid(bytes);
        // In file order: names, cube records, then the grid, whose records
        // are checked and their references with them, in one walk.
        FileCheckReport report = CheckBeforeGrid(f, reader, limit);
        ProblemCollector problems(report, limit);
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
    // A number of cells that overflows is refused by the check in order.
    const std::int64_t cells = std::int64_t{summary.CellCountX} * summary.CellCountZ;
    if (cells < CellsWorthAThread() || cells > INT32_MAX) return inOrder();
    SplitGridCheck grid(summary, reader, limit);
    std::future<std::int64_t> walk;
    try {
        walk = std::async(std::launch::async, [&] {
            std::int64_t end = 0;
            try {
                // A shrinking file is caught on this thread, by its own guard.
                ReadMapped(file, [&] { end = grid.walk(); });
            } catch (...) {
                grid.abandon();
                throw;
            }
            return end;
        });
    } catch (const std::system_error&) {
        return inOrder();
    }
    // The names are read, and the references checked, under a guard of their
    // own, so that however that ends, this frame unwinds and the walk ends
    // before `grid` goes.
    try {
        CollisionFile f;
        FileCheckReport report;
        ReadMapped(file, [&] {
            f = ParseBeforeCellGrid(bytes);
            report = CheckBeforeGrid(f, reader, limit);
            grid.help();
        });
        f.GridEnd = static_cast<std::int32_t>(walk.get());
        ProblemCollector problems(report, limit);
        grid.joinInto(problems);
        CheckGridEnd(f, problems);
        return report;
    } catch (const FormatError& e) {
        // The names come before the grid: their refusal is the one told.
        if (walk.valid()) walk.wait();
        return Refused(e, limit);
    }
}

} // namespace velkar
