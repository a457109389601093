// A parameter block and a file that loads in: a search at a chosen point, a
// delete and a restore of one listed record (the file is byte-identical
// afterwards), and a cube insertion with the chosen inputs. The inserted
// file must load, pass the file check when the old one did, and every
// existing reference must still name a record with the same bytes. Then the
// removal and the change of one Cube record (the entry parameter's) to the
// chosen cube: refused, or splices that fit the file, give a file that loads
// with the record's reference in exactly the cells they say, and undo exactly.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "fuzz/EditParameters.h"
#include "fuzz/Require.h"
#include "insert/CubeChange.h"
#include "insert/CubeInsertion.h"
#include "insert/CubeRemoval.h"
#include "insert/FootprintCells.h"
#include "insert/InsertionUndo.h"
#include "model/ByteReader.h"
#include "model/CellLookup.h"
#include "model/CollisionFileLoader.h"
#include "model/FileCheck.h"
#include "model/FormatError.h"
#include "search/CellLocator.h"
#include "search/ClipEditor.h"
#include "search/CollisionSearch.h"
#include "storage/FileContents.h"

namespace velkar::fuzz {
namespace {

using namespace layout;
using Bytes = std::vector<std::uint8_t>;

// The one file this process searches and edits, in a private folder that is
// removed at exit.
std::string scratchFolder;
void RemoveScratch() {
    ::unlink((scratchFolder + "/tree.klz").c_str());
    ::rmdir(scratchFolder.c_str());
}
const std::string& ScratchPath() {
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velkar-fuzz-XXXXXX";
        Require(::mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made");
        scratchFolder = pattern;
        std::atexit(RemoveScratch);
        return scratchFolder + "/tree.klz";
    }();
    return path;
}

void WriteScratch(std::span<const std::uint8_t> bytes) {
    const int fd = ::open(ScratchPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Require(fd >= 0, "the scratch file can be opened");
    Require(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()),
            "the scratch file is written");
    ::close(fd);
}

Bytes ReadScratch() {
    const FileContents contents = ReadWholeFile(ScratchPath());
    return {contents.bytes.begin(), contents.bytes.end()};
}

// A point inside cell `cell` (modulo the cell count), `fraction` / 256 of the way across it.
std::pair<double, double> PointInCell(const CollisionFile& f, std::uint16_t cell,
                                      std::array<std::uint8_t, 2> fraction) {
    const std::int64_t cells = f.CellCount();
    const std::int64_t k = cells > 0 ? cell % cells : 0;
    const std::int64_t i = f.CellCountX > 0 ? k % f.CellCountX : 0;
    const std::int64_t j = f.CellCountX > 0 ? k / f.CellCountX : 0;
    return {f.ClipAreaMinX + (static_cast<double>(i) + (fraction[0] + 0.5) / 256) * f.CellStepX,
            f.ClipAreaMinZ + (static_cast<double>(j) + (fraction[1] + 0.5) / 256) * f.CellStepZ};
}

// Searches, then deletes and restores one listed entry: the delete zeroes
// exactly the kind's cleared range and the restore brings every byte back.
void SearchDeleteRestore(CollisionFile& f, const Bytes& bytes, const EditParameters& e) {
    float x, z;
    if (e.flags & EditParameters::kRawPoint) {
        x = e.rawPoint[0], z = e.rawPoint[1];
    } else {
        const auto [px, pz] = PointInCell(f, e.searchCell, e.searchFraction);
        x = static_cast<float>(px), z = static_cast<float>(pz);
    }
    const SearchResult found = FindCollisionsAtPoint(f, x, z);
    Require(found.Cell == LocateCell(f, x, z), "the search looks in the cell of the point");
    for (const ResultList& list : found.Lists) {
        Require(list.Entries.size() <= static_cast<std::size_t>(Info(list.Kind).listCapacity),
                "a list holds no more than its capacity");
        for (const ResultEntry& entry : list.Entries) {
            Require(entry.FileOffset + Info(list.Kind).recordSize <= f.FileSize,
                    "a listed record lies inside the file");
            Require(std::equal(entry.Backup.begin(), entry.Backup.end(), bytes.begin() + entry.FileOffset),
                    "a listed record's copy holds its bytes");
        }
    }
    const ResultList& list = found.Lists[e.kind % kKindCount];
    if (list.Entries.empty()) return;
    const std::size_t index = e.entry % list.Entries.size();
    const ResultEntry& entry = list.Entries[index];
    const KindInfo& info = Info(list.Kind);

    if (!entry.InsideSection) {
        // Blanking it would write over what follows its section: refused, nothing written.
        bool refused = false;
        try {
            DeleteClip(f, list, index);
        } catch (const FileError&) {
            refused = true;
        }
        Require(refused, "a record outside its section is not blanked");
        Require(ReadScratch() == bytes, "a refused delete leaves the file as it was");
        return;
    }
    DeleteClip(f, list, index);
    Bytes expected = bytes;
    for (int s = 0; s < info.clearedCount; ++s)
        for (std::int32_t b = info.cleared[s].first; b <= info.cleared[s].last; ++b)
            expected[static_cast<std::size_t>(entry.FileOffset + b)] = 0;
    Require(ReadScratch() == expected, "a delete zeroes exactly the cleared range");
    RestoreClip(f, list, index);
    Require(ReadScratch() == bytes, "a restore after a delete gives back the file byte for byte");
}

CubeInput CubeFrom(const CollisionFile& f, const EditParameters& e) {
    CubeInput in;
    if (e.flags & EditParameters::kRawCube) {
        in.x = e.rawCube[0], in.y = e.rawCube[1], in.z = e.rawCube[2];
        in.l = e.rawCube[3], in.h = e.rawCube[4], in.b = e.rawCube[5];
    } else {
        std::tie(in.x, in.z) = PointInCell(f, e.cubeCell, e.cubeFraction);
        in.l = e.cubeQuarters[0] / 4.0 * f.CellStepX;
        in.b = e.cubeQuarters[1] / 4.0 * f.CellStepZ;
        in.h = 1;
    }
    for (int c = 0; c < e.nameLength % 40; ++c) in.name += static_cast<char>(e.nameFirst + c);
    in.material = e.material;
    return in;
}

std::vector<std::uint32_t> ReferencesOf(CellLookup& cells, const ByteReader& r, std::int32_t k) {
    std::vector<std::uint32_t> words;
    const CellPlace place = cells.at(k);
    for (std::int32_t a = 0; a < place.count; ++a)
        words.push_back(r.u32(std::int64_t{place.offset} + kCellHeaderSize + 4 * a, "reference"));
    return words;
}

// The insertion changes the file the documented way and nothing that others rely on.
void Insert(const CollisionFile& f, const Bytes& bytes, const EditParameters& e) {
    const CubeInput in = CubeFrom(f, e);
    Bytes out;
    try {
        out = BuildFileWithCube(f, bytes, in);
    } catch (const FormatError&) {
        return; // refused before anything was built
    }
    std::optional<CollisionFile> loaded;
    try {
        loaded = ParseCollisionFile(out);
    } catch (const FormatError& error) {
        Require(false, std::string("the file with the cube loads again: ") + error.what());
    }
    const CollisionFile& g = *loaded;
    const std::string stored = in.name.size() % 2 == 0 ? in.name + '1' : in.name;
    const auto L = static_cast<std::int32_t>(stored.size());
    const std::int32_t N = f.ObjectCount, C = f.CubeCount;

    Require(g.ObjectCount == N + 1 && g.CubeCount == C + 1 && g.DataOffset == f.DataOffset + 9 + L,
            "ObjectCount, CubeCount and DataOffset grow as they should");
    for (const KindInfo& k : kKinds)
        Require(k.kind == CollisionKind::Cube || g.Count(k.kind) == f.Count(k.kind), "the other counts stay");
    Require(std::equal(bytes.begin() + f.DataOffset,
                       bytes.begin() + f.DataOffset + Info(CollisionKind::Cube).countField, out.begin() + g.DataOffset),
            "the descriptor before CubeCount stays");
    for (std::int32_t i = 0; i < N; ++i)
        Require(g.NameOffsets[i] == f.NameOffsets[i] + 4, "every name offset moves by 4");
    const ByteReader before(bytes), after(out);
    CellLookup cellsBefore(f, bytes), cellsAfter(g, out);
    Require(g.NameOffsets[N] == f.DataOffset + 4 && after.i32(g.NameOffsets[N], "tag") == kNewNameRecordTag &&
                std::equal(stored.begin(), stored.end(), out.begin() + g.NameOffsets[N] + 4,
                           [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; }) &&
                out[static_cast<std::size_t>(g.NameOffsets[N] + 4 + L)] == 0,
            "the new name record is 2, the name, a NUL");

    const CubeBox box = ComputeCubeBox(in);
    const std::int64_t record = std::int64_t{g.SectionStart(CollisionKind::Cube)} + std::int64_t{kCubeRecordSize} * C;
    Require(out[record] == kCubeCode && out[record + 1] == 0 && out[record + 2] == 0 &&
                out[record + kCubeMaterial] == in.material && after.i32(record + kCubeObjectIndex, "index") == N,
            "the new cube record starts 0x81, 0, 0, material, ObjectIndex");
    const float corners[6] = {box.minX, box.minY, box.minZ, box.maxX, box.maxY, box.maxZ};
    for (int c = 0; c < 6; ++c)
        Require(after.u32(record + kCubeMinX + 4 * c, "box") == std::bit_cast<std::uint32_t>(corners[c]),
                "the cube record holds the box");

    // Every cell keeps its references; the footprint cells gain the new one in front.
    const std::vector<std::int32_t> footprint = FindFootprintCells(f, box.minX, box.minZ, box.maxX, box.maxZ).list();
    const std::uint32_t cubeReference = EncodeReference(static_cast<std::uint32_t>(kCubeRecordSize * C), kCubeCode);
    Require(g.CellCount() == f.CellCount(), "the grid keeps its cells");
    std::size_t nextFootprint = 0;
    for (std::int32_t k = 1; k <= f.CellCount(); ++k) {
        std::vector<std::uint32_t> old = ReferencesOf(cellsBefore, before, k), now = ReferencesOf(cellsAfter, after, k);
        if (nextFootprint < footprint.size() && footprint[nextFootprint] == k) {
            ++nextFootprint;
            Require(!now.empty() && now.front() == cubeReference, "a footprint cell lists the new cube first");
            now.erase(now.begin());
        }
        Require(now == old, "a cell keeps its references");
        for (std::uint32_t word : old) {
            const CellReference ref = DecodeReference(word);
            const auto kind = KindFromCode(ref.kindCode);
            if (!kind) continue;
            const std::int64_t size = Info(*kind).recordSize;
            if (ref.recordOffset + size > std::int64_t{f.Count(*kind)} * size) continue; // named no record before
            Require(std::equal(bytes.begin() + f.SectionStart(*kind) + ref.recordOffset,
                               bytes.begin() + f.SectionStart(*kind) + ref.recordOffset + size,
                               out.begin() + g.SectionStart(*kind) + ref.recordOffset),
                    "an existing reference names a record with the same bytes");
        }
    }
    Require(nextFootprint == footprint.size(), "every footprint cell gains the reference");
    Require(out.size() - static_cast<std::size_t>(g.GridEnd) == bytes.size() - static_cast<std::size_t>(f.GridEnd),
            "the bytes after the grid stay");
    // The history keeps the insertion as its record, and undoes it from that and the file after it.
    const InsertionRecord kept = RecordInsertion(f, bytes, in);
    Require(BuildFileWithoutCube(out, kept, static_cast<std::int64_t>(bytes.size())) == bytes,
            "the insertion's record takes the file back byte for byte");
    if (CheckCollisionFile(bytes, 1).ok()) {
        const FileCheckReport report = CheckCollisionFile(out, 1);
        Require(report.ok(), "a file that passed the check passes it after an insertion: " +
                                 (report.problems.empty() ? std::string() : report.problems.front().message));
    }
}

// `spliced` (the file after `splices`) loads, passes the check when `bytes`
// did, and the inverse splices give `bytes` back; returns its state.
CollisionFile RequireExactEdit(const Bytes& bytes, const SpliceList& splices, const Bytes& spliced) {
    Require(ApplySplices(spliced, InvertSplices(splices)) == bytes, "the inverse of an edit gives the file back");
    std::optional<CollisionFile> loaded;
    try {
        loaded = ParseCollisionFile(spliced);
    } catch (const FormatError& error) {
        Require(false, std::string("the edited file loads again: ") + error.what());
    }
    if (CheckCollisionFile(bytes, 1).ok())
        Require(CheckCollisionFile(spliced, 1).ok(), "a file that passed the check passes it after an edit");
    return *std::move(loaded);
}

// Cell k of `after` lists what cell k of `before` did, `reference` taken out
// everywhere but in `footprint`, and in front where `footprint` gained it.
void RequireMovedReference(const CollisionFile& f, const Bytes& bytes, const CollisionFile& g, const Bytes& out,
                           std::uint32_t reference, const std::vector<std::int32_t>& footprint) {
    const ByteReader before(bytes), after(out);
    CellLookup cellsBefore(f, bytes), cellsAfter(g, out);
    Require(g.CellCount() == f.CellCount(), "the grid keeps its cells");
    for (std::int32_t k = 1; k <= f.CellCount(); ++k) {
        std::vector<std::uint32_t> old = ReferencesOf(cellsBefore, before, k);
        const bool listed = std::find(old.begin(), old.end(), reference) != old.end();
        if (!std::binary_search(footprint.begin(), footprint.end(), k)) std::erase(old, reference);
        else if (!listed) old.insert(old.begin(), reference);
        Require(ReferencesOf(cellsAfter, after, k) == old,
                "a cell lists the moved reference where it should, and the rest");
    }
}

void RemoveAndChange(const CollisionFile& f, const Bytes& bytes, const EditParameters& e) {
    if (f.CubeCount == 0) return;
    const std::int32_t record = e.entry % f.CubeCount;
    const std::int64_t recordOffset = std::int64_t{kCubeRecordSize} * record;
    const std::uint32_t reference = EncodeReference(static_cast<std::uint32_t>(recordOffset), kCubeCode);
    const bool reachable = recordOffset <= kMaxRecordOffset;
    try {
        const CubeRemoval removal = PlanCubeRemoval(f, bytes, record);
        Require(SplicesMatch(removal.splices, bytes), "a removal's splices fit the file");
        const Bytes out = ApplySplices(bytes, removal.splices);
        const CollisionFile g = RequireExactEdit(bytes, removal.splices, out);
        if (reachable) RequireMovedReference(f, bytes, g, out, reference, {});
        const auto at = static_cast<std::size_t>(f.SectionStart(CollisionKind::Cube) + recordOffset);
        Require(std::all_of(out.begin() + static_cast<long>(at) + kCubeMinX,
                            out.begin() + static_cast<long>(at) + kCubeRecordSize,
                            [](std::uint8_t b) { return b == 0; }),
                "a removed cube's record is blank");
    } catch (const FormatError&) {
        // refused before anything was produced
    }
    try {
        const CubeChange change = PlanCubeChange(f, bytes, record, CubeFrom(f, e));
        Require(SplicesMatch(change.splices, bytes), "a change's splices fit the file");
        const Bytes out = ApplySplices(bytes, change.splices);
        const CollisionFile g = RequireExactEdit(bytes, change.splices, out);
        if (reachable) RequireMovedReference(f, bytes, g, out, reference, change.footprint);
    } catch (const FormatError&) {
        // refused before anything was produced
    }
}

} // namespace
} // namespace velkar::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velkar;
    using velkar::fuzz::EditParameters;
    if (size < EditParameters::kSize) return 0;
    const EditParameters e = fuzz::ReadEditParameters(data);
    const std::vector<std::uint8_t> bytes(data + EditParameters::kSize, data + size);
    try {
        ParseCollisionFile(bytes);
    } catch (const FormatError&) {
        return 0; // what the load fuzzer is for
    }
    fuzz::WriteScratch(bytes);
    CollisionFile f = LoadCollisionFile(fuzz::ScratchPath());
    fuzz::SearchDeleteRestore(f, bytes, e);
    fuzz::Insert(f, bytes, e);
    fuzz::RemoveAndChange(f, bytes, e);
    return 0;
}
