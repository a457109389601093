#pragma once
// Writing a change described as splices into the file on disk.
#include <span>
#include <string>

#include "storage/ByteSplice.h"
#include "storage/FileStamp.h"
#include "storage/FileSystem.h"

namespace velkar {

// Applies `splices` to the file at `path`, which must still be as `expected`
// stamps it and hold each splice's removed bytes: a length-keeping change is
// written in place (WriteInPlace), any other replaces the file (ReplaceFile),
// with their locks, syncs and metadata keeping; a rewrite keeps only a
// stretch of the old file resident at a time. Returns the new stamp.
// Throws FileChangedError, writing nothing, when the file was changed since
// `expected` or does not hold the removed bytes; otherwise as WriteInPlace or
// ReplaceFile.
FileStamp WriteSplices(const std::string& path, const FileStamp& expected, std::span<const ByteSplice> splices,
                       FileSystem& fs = SystemFileSystem());

// Throws the FileChangedError of a file at `path` that does not hold the
// bytes a change was made from.
[[noreturn]] void RefuseOtherBytes(const std::string& path);

} // namespace velkar
