/*
 * Checks that ReadCubeBoxes turns each record of the cube section of a parsed file into a
 * footprint box. A fixture with three cubes is built, parsed, and read back: one box per record,
 * no box for a record whose bytes 8 to 31 are zero, a FormatError when the cube count reaches past
 * the bytes, and a FileError when the file on disk has grown since it was loaded.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "model/ByteReader.h"
#include "model/CollisionFileLoader.h"
#include "model/CubeRecords.h"
#include "model/FormatError.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

using layout::CollisionKind;

test::FileSpec ThreeCubes() {
    test::FileSpec fixture = test::WorkedExample();
    fixture.counts = {1, 1, 3, 1, 1, 1}; // cubes between records of every other kind
    return fixture;
}

TEST(CubeRecords, ReadsEachRecordsFootprintFromTheCubeSection) {
    auto bytes = test::BuildFile(ThreeCubes());
    const CollisionFile file = ParseCollisionFile(bytes);
    const auto boxes = ReadCubeBoxes(file, bytes);
    ASSERT_EQ(boxes.size(), 3u);
    for (int r = 0; r < 3; ++r) { // the builder gives record r the box (r, 0, 2) ... (r + 3, 1, 5)
        EXPECT_EQ(boxes[r].minX, 1.0f * r);
        EXPECT_EQ(boxes[r].minZ, 2.0f);
        EXPECT_EQ(boxes[r].maxX, 1.0f * r + 3);
        EXPECT_EQ(boxes[r].maxZ, 5.0f);
    }
}

TEST(CubeRecords, ARecordBlankedByDeleteHasNoFootprint) {
    auto bytes = test::BuildFile(ThreeCubes());
    const CollisionFile file = ParseCollisionFile(bytes);
    // The second cube record starts one record size after the section start; zeroing its bytes 8
    // to 31 is expected to drop it, leaving the boxes of records 0 and 2 with minX 0 and 2.
    const auto at = static_cast<std::size_t>(file.SectionStart(CollisionKind::Cube) + layout::kCubeRecordSize);
    std::fill(bytes.begin() + at + 8, bytes.begin() + at + 32, 0);
    const auto boxes = ReadCubeBoxes(file, bytes);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].minX, 0.0f);
    EXPECT_EQ(boxes[1].minX, 2.0f);
}

TEST(CubeRecords, ACubeSectionPastTheEndIsRefused) {
    auto bytes = test::BuildFile(ThreeCubes());
    CollisionFile file = ParseCollisionFile(bytes);
    // 1048576 records cannot fit in the bytes the builder wrote, so the section's end lies past
    // the end of the data.
    file.CubeCount = 1 << 20;
    EXPECT_THROW(ReadCubeBoxes(file, bytes), FormatError);
}

TEST(CubeRecords, AFileChangedOnDiskSinceItWasLoadedIsRefused) {
    const std::string path = test::WriteTempFile(test::BuildFile(ThreeCubes()));
    const CollisionFile file = LoadCollisionFile(path);
    EXPECT_EQ(ReadCubeBoxes(file).size(), 3u);
    // Four bytes appended after the load make the file on disk differ from the one loaded; the
    // read that takes no bytes must notice and refuse.
    std::ofstream(path, std::ios::app) << "more";
    EXPECT_THROW(ReadCubeBoxes(file), FileError);
}

} // namespace
} // namespace velkar
