#pragma once
#include <string>

#include "model/CollisionFile.h"

namespace velkar::cli {

// The collision file at `path`, loaded by the core. A refusal of its contents
// is passed on as FormatError whose message begins with the path, so that the
// user learns which file and where; FileError passes unchanged.
CollisionFile LoadFile(const std::string& path);

} // namespace velkar::cli
