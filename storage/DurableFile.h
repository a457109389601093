#pragma once
// Writing a small file whole, so that a crash leaves the old or the new one.
#include <cstdint>
#include <span>
#include <string>

#include "storage/FileSystem.h"

namespace velkar {

// Writes `bytes` as the file at `path` (readable by its owner only): into
// "<path>.new", synced, then renamed over `path`, and the folder synced.
// Callers that may race keep each other out with a lock. Throws FileError,
// with the old file in place and no "<path>.new" left, when a step before
// the rename fails.
void WriteFileDurably(const std::string& path, std::span<const std::uint8_t> bytes,
                      FileSystem& fs = SystemFileSystem());

} // namespace velkar
