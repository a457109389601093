#pragma once
#include <functional>
#include <string>

#include "model/CollisionFile.h"
#include "model/CollisionFileLoader.h"
#include "session/EditSession.h"

namespace velkar::cli {

// The collision file at `path`, parsed to `depth` by the core's loader from a
// read-only mapping of the file. A refusal of the contents is passed on as
// FormatError whose message begins with the path; a file that cannot be
// opened, is not a regular file or shrinks while it is read gives FileError.
// `path` "-", a pipe or a character device is read as a stream (see
// PathToOpen).
CollisionFile LoadFile(const std::string& path, ParseDepth depth = ParseDepth::Whole);

// For a command that reads the file once: runs `use` on the file at `path`
// parsed to `depth`, its names read in place from the mapping (see
// ReadCollisionFile). Refuses and fails as LoadFile.
void ReadFile(const std::string& path, ParseDepth depth, const std::function<void(CollisionFile&)>& use);
// The same, with the grid checked alongside `use` (see ReadCollisionFile).
void ReadFile(const std::string& path, ParseDepth depth, const std::function<void(CollisionFile&, GridCheck&)>& use);

// Opens the FILE argument `path` in `session` as `options` say. Refuses and
// fails as LoadFile.
void OpenFile(EditSession& session, const std::string& path, const OpenOptions& options = {});

// For a command that writes: OpenFile on `path` as it is, so that anything
// but a regular file is refused (with FileError) as the writers refuse it.
void OpenFileToWrite(EditSession& session, const std::string& path, const OpenOptions& options = {});

// The path to open for the FILE argument `path` of a command that reads:
// `path` itself; or, for "-" and for a path that names a pipe or a character
// device (/dev/stdin, <(cat f)), a copy of that stream in memory that can be
// opened again by its path (see KeepStream: at most layout::kMaxFileSize
// bytes, else refused). Each stream is read once, at the first call; later
// calls give the same copy. Throws FileError when it cannot be read.
std::string PathToOpen(const std::string& path);

// For a command that writes: throws UsageError when `path` is "-", since
// standard input can only be read.
void RequireFileToWrite(const std::string& path);

// How the FILE argument `path` is named in messages.
std::string ShownName(const std::string& path);

} // namespace velkar::cli
