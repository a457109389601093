#pragma once
#include <string>

#include "model/CollisionFile.h"
#include "model/CollisionFileLoader.h"

namespace velkar::cli {

// The collision file at `path`, parsed to `depth` by the core's loader from a
// read-only mapping of the file. A refusal of the contents is passed on as
// FormatError whose message begins with the path; a file that cannot be
// opened, is not a regular file or shrinks while it is read gives FileError.
CollisionFile LoadFile(const std::string& path, ParseDepth depth = ParseDepth::Whole);

} // namespace velkar::cli
