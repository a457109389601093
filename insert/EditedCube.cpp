/*
 * Two checks on an edit against the bytes of a loaded file. FindEditedCube validates the record
 * number and confirms the bytes belong to the loaded state, by matching the size and the Cube
 * count field. It then locates the record's 32 bytes, its cell reference and whether a reference
 * can reach it, and refuses a blank record. RequireNamesInside refuses an edited size that would
 * cut off the end of any name record.
 */
#include "insert/EditedCube.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "model/ByteReader.h"
#include "model/FormatError.h"

namespace velkar {

using namespace layout;

EditedCube FindEditedCube(const CollisionFile& file, std::span<const std::uint8_t> bytes, std::int32_t record,
                          std::string_view verb) {
    const std::string what = "cannot " + std::string(verb) + " Cube record " + std::to_string(record) + ": ";
    if (record < 0 || record >= file.CubeCount)
        throw FormatError(ErrorKind::InputRefused,
                          what + (file.CubeCount == 0 ? std::string("the file holds no Cube records")
                                                      : "the file's Cube records are numbered 0 ... " +
                                                            std::to_string(file.CubeCount - 1)));
    // The offsets below come from the loaded state: they must be this file's.
    const ByteReader reader(bytes);
    // The Cube count field is found from the loaded DataOffset, so bytes from a different file
    // usually fail here or in the size test.
    const std::int64_t countAt = std::int64_t{file.DataOffset} + Info(CollisionKind::Cube).countField;
    if (reader.size() != file.FileSize || !reader.fits(countAt, 4) ||
        static_cast<std::int32_t>(reader.word(countAt)) != file.CubeCount)
        throw FormatError("the file's header does not match the file that was opened", kDataOffsetField);
    EditedCube cube;
    cube.record = record;
    const std::int64_t recordOffset = std::int64_t{kCubeRecordSize} * record;
    cube.fileOffset = file.SectionStart(CollisionKind::Cube) + recordOffset;
    cube.bytes = reader.bytes(cube.fileOffset, kCubeRecordSize, "Cube record " + std::to_string(record));
    // The reference is encoded even for an unreachable record. The callers shown use it only for
    // cells, and an unreachable record never gets any.
    cube.reachable = recordOffset <= kMaxRecordOffset;
    cube.reference = EncodeReference(static_cast<std::uint32_t>(recordOffset), kCubeCode);
    const auto box = cube.bytes.subspan(kCubeMinX);
    if (std::all_of(box.begin(), box.end(), [](std::uint8_t b) { return b == 0; }))
        throw FormatError(ErrorKind::InputRefused, what + "it is blank, as delete leaves a record", cube.fileOffset);
    return cube;
}

// A name ends at its stored offset plus the prefix and the window. The size passes only if every
// entry held ends at or before `newSize`.
void RequireNamesInside(const CollisionFile& file, std::span<const std::uint8_t> bytes, std::int64_t newSize) {
    const ByteReader reader(bytes);
    const auto entryAt = [](std::int64_t i) { return kNameOffsetTable + std::int64_t{kNameOffsetEntrySize} * i; };
    const auto endOf = [&](std::int64_t i) {
        return std::int64_t{static_cast<std::int32_t>(reader.word(entryAt(i)))} + kNameRecordPrefix + kNameWindow;
    };
    // The entries the bytes hold are read without a message each: one is made
    // only for a refusal, naming the first name that would run past the end.
    const std::int64_t count = std::max<std::int32_t>(file.ObjectCount, 0);
    // Counts only the entries that lie wholly within the bytes, so a short file is not read past
    // its end here.
    const std::int64_t held = std::clamp<std::int64_t>((reader.size() - kNameOffsetTable) / kNameOffsetEntrySize, 0,
                                                       count);
    // With no entries held, `furthest` stays at INT64_MIN and nothing is refused.
    std::int64_t furthest = INT64_MIN;
    for (std::int64_t i = 0; i < held; ++i) furthest = std::max(furthest, endOf(i));
    if (furthest > newSize) {
        std::int64_t i = 0;
        while (endOf(i) <= newSize) ++i;
        throw FormatError("object " + std::to_string(i) + "'s name at offset " +
                              std::to_string(endOf(i) - kNameWindow) + " would run past the end of the edited file (" +
                              std::to_string(newSize) + " bytes); nothing was written",
                          entryAt(i));
    }
    // A table that runs past the bytes is refused as the entry-by-entry read refused it.
    if (held < count) reader.u32(entryAt(held), "the name table");
}

} // namespace velkar
