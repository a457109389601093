/*
 * Generates a random collision file and cube for the insertion tests from a single mt19937.
 * RandomFileSpec, RandomFileBytes and RandomCube are meant to be drawn in that order from one
 * engine, so a seed always reproduces the same file and box.
 */
#include "tests/insert/RandomFiles.h"

namespace velkar::test {

using namespace layout;

namespace {

int Pick(std::mt19937& random, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }

template <typename T, std::size_t N>
T OneOf(std::mt19937& random, const T (&values)[N]) {
    return values[static_cast<std::size_t>(Pick(random, 0, static_cast<int>(N) - 1))];
}

} // namespace

FileSpec RandomFileSpec(std::mt19937& random) {
    FileSpec fixture;
    // Up to four names, the i-th being 1 to 9 copies of its own letter, so name lengths are both
    // odd and even.
    for (int i = Pick(random, 0, 4); i > 0; --i)
        fixture.names.push_back(std::string(static_cast<std::size_t>(Pick(random, 1, 9)), static_cast<char>('a' + i)));
    for (auto& count : fixture.counts) count = Pick(random, 0, 3);
    // One draw in seven gives a width of 0 or 1, so some grids have no cells at all.
    fixture.cellsX = Pick(random, 0, 6) == 0 ? Pick(random, 0, 1) : Pick(random, 1, 6);
    fixture.cellsZ = Pick(random, 1, 6);
    fixture.stepX = OneOf(random, {1.0f, 2.5f, 10.0f, 0.1f});
    fixture.stepZ = OneOf(random, {1.0f, 2.5f, 10.0f, 0.1f});
    fixture.clipMinX = OneOf(random, {0.0f, -7.5f, 100.0f});
    fixture.clipMinZ = OneOf(random, {0.0f, -7.5f, 100.0f});
    for (int k = 0; k < fixture.cellsX * fixture.cellsZ; ++k) {
        // The values 0 and 4 appear twice in the list, so they are drawn twice as often as the
        // other counts.
        std::vector<std::uint32_t> refs(static_cast<std::size_t>(OneOf(random, {0, 0, 1, 2, 3, 4, 4, 5, 7, 8, 12})));
        for (auto& ref : refs) {
            const KindInfo& kind = kKinds[static_cast<std::size_t>(Pick(random, 0, kKindCount - 1))];
            const std::int32_t count = fixture.counts[Index(kind.kind)];
            // The offset is a whole number of records below that kind's count, so the reference
            // always names an existing record.
            ref = count == 0 ? EncodeReference(0, 0x85) // a code that names no section
                             : EncodeReference(static_cast<std::uint32_t>(kind.recordSize * Pick(random, 0, count - 1)),
                                               kind.code);
        }
        fixture.cells.push_back(refs);
    }
    if (Pick(random, 0, 2) == 0)
        for (int b = Pick(random, 1, 9); b > 0; --b)
            fixture.trailing.push_back(static_cast<std::uint8_t>(Pick(random, 0, 255)));
    return fixture;
}

std::vector<std::uint8_t> RandomFileBytes(std::mt19937& random, const FileSpec& fixture) {
    std::vector<std::uint8_t> bytes = BuildFile(fixture);
    const std::int32_t B = I32At(bytes, kDataOffsetField);
    // When there are names, one file in three has the byte before DataOffset overwritten; that
    // byte is the NUL ending the last name.
    if (!fixture.names.empty() && Pick(random, 0, 2) == 0) bytes[static_cast<std::size_t>(B - 1)] = 'z';
    return bytes;
}

CubeInput RandomCube(std::mt19937& random, const FileSpec& fixture) {
    // Centres and extents on half steps, so that box edges often fall on cell bounds.
    auto along = [&](float origin, float step, std::int32_t cells) {
        // Draws half steps from -4 to 2*cells+4, which runs from two steps before the origin to
        // two steps past the far edge. For example, with step 2.5 and 3 cells the centre ranges
        // from origin-5 to origin+12.5.
        return origin + step * 0.5 * Pick(random, -4, 2 * cells + 4);
    };
    // Zero is doubly likely and negative extents are allowed; 40 half steps span 20 cells, wider
    // than any generated grid.
    auto extent = [&](float step) { return step * 0.5 * OneOf(random, {0, 0, 1, 2, 3, 4, 7, -1, -2, 40}); };
    CubeInput in;
    in.x = along(fixture.clipMinX, fixture.stepX, fixture.cellsX);
    in.z = along(fixture.clipMinZ, fixture.stepZ, fixture.cellsZ);
    in.l = extent(fixture.stepX);
    in.b = extent(fixture.stepZ);
    in.y = Pick(random, -5, 5);
    in.h = Pick(random, -2, 6);
    in.name = std::string(static_cast<std::size_t>(Pick(random, 1, 8)), 'q');
    in.material = Pick(random, 0, kMaterialCount - 1);
    return in;
}

} // namespace velkar::test
