#pragma once
#include <string_view>

#include "model/CollisionFile.h"
#include "storage/FileSystem.h"

namespace velkar {

// Reads `text` as the size-limit box does (ReadSizeLimitNumber: once rounded
// to the nearest 32-bit float) and writes its 4 bytes at DataOffset + 32 of the file;
// then stores it as file.SizeLimit and records the file's new stamp. Returns
// the value written. Throws FormatError, writing nothing, when the number
// lies beyond the 64-bit float range; FileError, with the file unchanged,
// when the file changed since it was loaded or cannot be written.
float SaveSizeLimit(CollisionFile& file, std::string_view text, FileSystem& fs = SystemFileSystem());

} // namespace velkar
