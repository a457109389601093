#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "model/CollisionFile.h"

namespace velkar {

// A Cube record that a change or a removal is about to edit, as the file holds it.
struct EditedCube {
    std::int32_t record = 0;     // its number in the Cube section
    std::int64_t fileOffset = 0; // its first byte in the file
    // The cell reference that names it; meaningful only when `reachable`,
    // since a reference holds 24 bits of offset and a record beyond that
    // reach is named by no cell.
    std::uint32_t reference = 0;
    bool reachable = false;
    std::span<const std::uint8_t> bytes; // its 32 bytes, inside the file's bytes
};

// Cube record `record` of `bytes`, the file that `file` was loaded from, for
// a command that would `verb` it ("change", "remove"). Throws FormatError
// (InputRefused) when `record` is not a record of the Cube section or the
// record is blank, and FormatError when `file` does not describe `bytes`.
EditedCube FindEditedCube(const CollisionFile& file, std::span<const std::uint8_t> bytes, std::int32_t record,
                          std::string_view verb);

// Throws FormatError, naming the object, when a name's 30-byte window of
// `bytes`, the file that `file` was loaded from, would run past the end of a
// file shrunk to `newSize` bytes: a name offset that points into the grid,
// as a damaged file's may, would leave a file that no longer loads.
void RequireNamesInside(const CollisionFile& file, std::span<const std::uint8_t> bytes, std::int64_t newSize);

} // namespace velkar
