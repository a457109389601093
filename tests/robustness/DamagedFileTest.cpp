// Damaged copies of good files (cut short, or with a bit flipped in a field
// the layout depends on) are refused with a message or load; the file check
// names what is wrong with those that load, and an insertion into them
// refuses or gives a file that loads again.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "insert/CubeInsertion.h"
#include "model/CollisionFileLoader.h"
#include "model/FileCheck.h"
#include "model/FormatError.h"
#include "sample/SampleFile.h"
#include "tests/robustness/Figures.h"
#include "tests/support/CellPlaces.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace layout;

struct Tally {
    int tried = 0, refused = 0, loadedWithProblems = 0, loadedClean = 0;
};

std::vector<Bytes> GoodFiles() {
    test::FileSpec everyKind = test::WorkedExample();
    everyKind.names = {"first", "a name well over thirty bytes long", "x"};
    everyKind.counts = {2, 1, 3, 1, 1, 2};
    everyKind.cells = {
        {0x81000000u, 0x00000020u}, {}, {0x84000014u, 0x81000040u}, {0x80000000u, 0x82000000u, 0x83000000u}};
    return {test::BuildFile(everyKind), sample::MakeSampleFile({2, 2, 6, 1}), sample::MakeSampleFile({4, 3, 20, 2}),
            sample::MakeSampleFile({8, 8, 40, 3})};
}

// A cube over the middle of whatever grid the file claims.
CubeInput CubeOverTheMiddle(const CollisionFile& f) {
    CubeInput in;
    in.x = f.ClipAreaMinX + 0.5 * f.CellCountX * f.CellStepX;
    in.z = f.ClipAreaMinZ + 0.5 * f.CellCountZ * f.CellStepZ;
    in.l = 2.0 * f.CellStepX, in.b = 2.0 * f.CellStepZ, in.h = 1;
    in.name = "probe";
    in.material = 0;
    return in;
}

// Loads `bytes` and checks them. With `mustShow` the damage must be refused
// or reported by the check.
void TryDamaged(const Bytes& bytes, bool mustShow, Tally& tally, const std::string& what) {
    ++tally.tried;
    std::optional<CollisionFile> file;
    try {
        file = ParseCollisionFile(bytes);
    } catch (const FormatError& e) {
        ++tally.refused;
        EXPECT_STRNE(e.what(), "") << what;
        const FileCheckReport report = CheckCollisionFile(bytes);
        EXPECT_EQ(report.problemCount, 1) << what;
        return;
    }
    const FileCheckReport report = CheckCollisionFile(bytes);
    if (report.ok()) {
        ++tally.loadedClean;
        EXPECT_FALSE(mustShow) << what << " loads and the check finds nothing wrong";
    } else {
        ++tally.loadedWithProblems;
        for (const auto& problem : report.problems) EXPECT_FALSE(problem.message.empty()) << what;
    }
    try {
        const Bytes inserted = BuildFileWithCube(*file, bytes, CubeOverTheMiddle(*file));
        EXPECT_NO_THROW(ParseCollisionFile(inserted)) << what << ", after an insertion";
    } catch (const FormatError&) {
        // Refused before anything was built: fine for a damaged file.
    }
}

// The fields of a loaded file that its layout hangs on, each with whether a
// changed value must be refused or reported. Not all can be: floats and
// uninterpreted bytes may hold anything; a name offset may move within the
// name records; a smaller ObjectCount drops names that nothing else refers
// to; and a cell's count off by one can put the walk back in step a few
// empty records later. Those are tallied by group instead.
struct Field {
    std::int64_t offset;
    std::int32_t size;
    bool mustShow;
    std::string group;
    std::string name;
};

std::vector<Field> StructuralFields(const CollisionFile& f, const std::vector<std::uint8_t>& bytes) {
    std::vector<Field> fields = {{0, 8, false, "uninterpreted bytes", "header bytes 0 ... 7"},
                                 {kDataOffsetField, 4, true, "DataOffset", "DataOffset"},
                                 {kObjectCountField, 4, false, "ObjectCount", "ObjectCount"},
                                 {16, 8, false, "uninterpreted bytes", "header bytes 16 ... 23"}};
    for (std::int32_t i = 0; i < f.ObjectCount; ++i)
        fields.push_back({kNameOffsetTable + kNameOffsetEntrySize * i, 4, false, "name offsets",
                          "name offset " + std::to_string(i)});
    const std::int64_t B = f.DataOffset;
    fields.push_back({B, kCellCountX, false, "clip area and cell steps", "the clip area and cell steps"});
    fields.push_back({B + kCellCountX, 4, true, "CellCountX and CellCountZ", "CellCountX"});
    fields.push_back({B + kCellCountZ, 4, true, "CellCountX and CellCountZ", "CellCountZ"});
    fields.push_back({B + kSizeLimit, 16, false, "uninterpreted bytes", "SizeLimit and the 12 bytes after it"});
    for (const KindInfo& k : kKinds) {
        fields.push_back({B + k.countField, 4, true, "kind counts", std::string(k.name) + "Count"});
        fields.push_back(
            {B + k.countField + 4, 4, false, "uninterpreted bytes", "the word after " + std::string(k.name) + "Count"});
    }
    fields.push_back({B + 96, 12, false, "uninterpreted bytes", "the end of the descriptor"});
    const std::vector<std::int32_t> offsets = test::CellOffsets(f, bytes);
    for (std::int32_t k = 1; k <= f.CellCount(); ++k)
        fields.push_back({offsets[static_cast<std::size_t>(k)], 4, false, "cell reference counts",
                          "cell " + std::to_string(k) + "'s reference count"});
    return fields;
}

TEST(DamagedFiles, EveryTruncationIsRefusedWithAMessage) {
    Tally tally;
    for (const Bytes& good : GoodFiles())
        for (std::size_t n = 0; n < good.size(); ++n) {
            const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
            TryDamaged(cut, true, tally,
                       "the first " + std::to_string(n) + " of " + std::to_string(good.size()) + " bytes");
        }
    EXPECT_EQ(tally.refused, tally.tried);
    test::ReportFigure("truncated files: " + std::to_string(tally.tried) + " tried, " + std::to_string(tally.refused) +
                       " refused");
}

TEST(DamagedFiles, BitFlipsInStructuralFieldsAreRefusedOrReported) {
    Tally tally;
    std::map<std::string, int> cleanByGroup;
    for (const Bytes& good : GoodFiles()) {
        const CollisionFile f = ParseCollisionFile(good);
        ASSERT_TRUE(CheckCollisionFile(good).ok());
        for (const Field& field : StructuralFields(f, good))
            for (std::int64_t at = field.offset; at < field.offset + field.size; ++at)
                for (int bit = 0; bit < 8; ++bit) {
                    Bytes damaged = good;
                    damaged[static_cast<std::size_t>(at)] ^= static_cast<std::uint8_t>(1u << bit);
                    const int cleanBefore = tally.loadedClean;
                    TryDamaged(damaged, field.mustShow, tally,
                               field.name + ": bit " + std::to_string(bit) + " of offset " + std::to_string(at));
                    cleanByGroup[field.group] += tally.loadedClean - cleanBefore;
                }
    }
    std::string clean;
    for (const auto& [group, count] : cleanByGroup)
        if (count > 0) clean += (clean.empty() ? "" : ", ") + group + " " + std::to_string(count);
    test::ReportFigure("bit-flipped files: " + std::to_string(tally.tried) + " tried, " +
                       std::to_string(tally.refused) + " refused, " + std::to_string(tally.loadedWithProblems) +
                       " loaded with problems reported, " + std::to_string(tally.loadedClean) + " loaded clean (" +
                       clean + ")");
}

} // namespace
} // namespace velkar
