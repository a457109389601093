#pragma once
// Writing a file that is not there yet, so that it appears whole or not at all.
#include <cstdint>
#include <span>
#include <string>

#include "storage/FileSystem.h"

namespace velkar {

// Writes `bytes` as a new file at `path` (permission bits 0644 less the
// umask): into a temporary file beside it, which is synced and then linked
// into place, and the folder synced, so that the file is durable once this
// returns and no one ever sees it part-written. Never replaces a file:
// returns false, having written nothing, when one is at `path` by then.
// Throws FileError ("cannot create PATH: ...", "cannot write PATH: ...")
// when a step fails; no temporary file and no new file are left then.
bool WriteNewFile(const std::string& path, std::span<const std::uint8_t> bytes, FileSystem& fs = SystemFileSystem());

} // namespace velkar
