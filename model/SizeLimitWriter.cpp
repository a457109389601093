/*
 * Writes a typed size limit into the open file in place: it reads the text, writes the float's
 * four bytes at the field's offset, then updates the loaded copy.
 */
#include "model/SizeLimitWriter.h"

#include <array>

#include "model/ByteReader.h"
#include "model/CheckedInt.h"
#include "storage/InPlaceWrite.h"
#include "text/NumberText.h"

namespace velkar {

float SaveSizeLimit(CollisionFile& file, std::string_view text, FileSystem& fs) {
    if (file.FilePath.empty()) throw FileError("no collision file is open");
    const std::optional<float> number = ReadSizeLimitNumber(text);
    if (!number)
        throw FormatError(ErrorKind::InputRefused,
                          "\"" + std::string(text) + "\" is beyond the range of numbers; nothing was written");
    const float value = *number;
    std::array<std::uint8_t, 4> bytes;
    PutF32(bytes.data(), value);
    const std::int32_t at = CheckedAdd(file.DataOffset, layout::kSizeLimit, "the offset of SizeLimit");
    // The stamp and SizeLimit of the loaded copy change only after the write returns, so a failed
    // write leaves the object as it was.
    file.Stamp = WriteInPlace(file.FilePath, file.Stamp, at, bytes, fs);
    file.SizeLimit = value;
    return value;
}

} // namespace velkar
