#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <vector>

#include "insert/CubeChange.h"
#include "insert/CubeRecordShape.h"
#include "model/CollisionFileLoader.h"
#include "model/FormatError.h"
#include "storage/ByteSplice.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

using layout::CollisionKind;

// Boxes whose stored floats a centre and extent typed as decimal text could
// easily miss: thirds, the float range's ends, denormals, integers past
// float precision, a flat box and one stored inside out.
TEST(CubeShapeOfBox, GivesTheInputThatComputesTheStoredBoxBack) {
    const float big = std::numeric_limits<float>::max();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const CubeBox boxes[] = {
        {0.1f, 0.2f, 0.3f, 0.7f, 1.1f, 1.3f},
        {1.0f / 3, -2.0f / 3, 1e-7f, 2.0f / 3, 5.0f / 3, 3e-7f},
        {-tiny, -1e-38f, -3e38f, tiny, 1e-38f, 3e38f},
        {-big, -big, -big, big, big, big},
        {16777216.0f, -16777217.0f, 5.0f, 16777218.0f, -16777215.0f, 5.0f},
        {4.0f, 4.0f, 4.0f, -4.0f, 3.0f, 2.0f},
    };
    for (const CubeBox& box : boxes) {
        const CubeInput shape = CubeShapeOfBox(box, 7);
        EXPECT_EQ(shape.material, 7);
        EXPECT_TRUE(SameBox(ComputeCubeBox(shape), box)) << box.minX << " ... " << box.maxZ;
    }
}

// A side near 0 beside one 10^14 times larger lies between two sums that 64
// bits can hold: the record tells that its values do not give it back.
TEST(CubeShapeOfBox, TellsWhenNoCentreAndExtentGiveTheBoxBack) {
    std::vector<std::uint8_t> record(layout::kCubeRecordSize, 0);
    const float values[6] = {1e-7f, 0, 0, 3e7f, 1, 1};
    for (int f = 0; f < 6; ++f) {
        const auto bits = std::bit_cast<std::uint32_t>(values[f]);
        for (int b = 0; b < 4; ++b) record[8 + 4 * f + b] = static_cast<std::uint8_t>(bits >> (8 * b));
    }
    EXPECT_FALSE(ShapeOfCubeRecord(0, record).exact);
    record[8 + 3] = 0; // MinX is now 0, which the sums hold exactly
    record[8] = record[9] = record[10] = 0;
    EXPECT_TRUE(ShapeOfCubeRecord(0, record).exact);
}

TEST(ReadCubeRecordShape, ReadsTheRecordAndAChangeToItsOwnValuesWritesTheSameBytes) {
    test::FileSpec fixture = test::WorkedExample();
    fixture.names = {"a", "b", "c"};
    fixture.counts[layout::Index(CollisionKind::Cube)] = 3;
    // Every cube lies in cell 1, and it lists them all.
    fixture.cells = {{layout::EncodeReference(0, layout::kCubeCode), layout::EncodeReference(32, layout::kCubeCode),
                      layout::EncodeReference(64, layout::kCubeCode)},
                     {},
                     {},
                     {}};
    const std::vector<std::uint8_t> bytes = test::BuildFile(fixture);
    const std::string path = test::WriteTempFile(bytes);
    const CollisionFile file = LoadCollisionFile(path);

    const CubeRecordShape read = ReadCubeRecordShape(file, 2);
    EXPECT_EQ(read.record, 2);
    EXPECT_EQ(read.objectIndex, 2);
    EXPECT_EQ(read.shape.material, 2);
    // The builder's box of record r: X r ... r + 3, Y 0 ... 1, Z 2 ... 5.
    EXPECT_EQ(read.shape.x, 3.5);
    EXPECT_EQ(read.shape.l, 3.0);
    EXPECT_EQ(read.shape.y, 0.5);
    EXPECT_EQ(read.shape.b, 3.0);
    EXPECT_TRUE(read.exact);

    for (std::int32_t record = 0; record < 3; ++record) {
        const CubeRecordShape shape = ReadCubeRecordShape(file, record);
        const CubeChange change = PlanCubeChange(file, bytes, record, shape.shape);
        EXPECT_EQ(ApplySplices(bytes, change.splices), bytes) << "record " << record;
    }
}

TEST(ReadCubeRecordShape, RefusesARecordOutsideTheSectionOrBlank) {
    test::FileSpec fixture = test::WorkedExample();
    std::vector<std::uint8_t> bytes = test::BuildFile(fixture);
    const CollisionFile loaded = ParseCollisionFile(bytes);
    const auto start = static_cast<std::size_t>(loaded.SectionStart(CollisionKind::Cube));
    std::fill(bytes.begin() + static_cast<long>(start) + 8, bytes.begin() + static_cast<long>(start) + 32, 0);
    const CollisionFile file = LoadCollisionFile(test::WriteTempFile(bytes));
    for (const std::int32_t record : {-1, 1, 1000}) {
        try {
            ReadCubeRecordShape(file, record);
            ADD_FAILURE() << "record " << record << " was read";
        } catch (const FormatError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::InputRefused);
            EXPECT_NE(std::string(e.what()).find("numbered 0 ... 0"), std::string::npos) << e.what();
        }
    }
    try {
        ReadCubeRecordShape(file, 0);
        ADD_FAILURE() << "a blank record was read";
    } catch (const FormatError& e) {
        EXPECT_EQ(std::string(e.what()), "Cube record 0 is blank, as delete leaves a record");
    }
}

TEST(ReadCubeRecordShape, RefusesAFileChangedSinceItWasLoaded) {
    const std::string path = test::WriteTempFile(test::BuildFile(test::WorkedExample()));
    const CollisionFile file = LoadCollisionFile(path);
    test::ChangeBehindOurBack(path);
    EXPECT_ANY_THROW(ReadCubeRecordShape(file, 0));
}

} // namespace
} // namespace velkar
