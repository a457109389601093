#pragma once
#include <string>

#include "model/CollisionFile.h"
#include "model/CollisionFileLoader.h"

namespace velkar::cli {

// The collision file at `path`, parsed by the core's loader from a read-only
// mapping of the file: the page cache is read in place, without copying the
// file into fresh memory first. Should the file shrink while it is parsed,
// klztool stops with exit 1 and a message instead of dying on SIGBUS. A
// refusal of the contents is passed on as FormatError whose message begins
// with the path; a file that cannot be opened or read gives FileError.
// `depth` says what the parse keeps (see ParseCollisionFile).
// `path` "-" reads standard input (see StandardInputCopy).
CollisionFile LoadFile(const std::string& path, ParseDepth depth = ParseDepth::Whole);

// The path to open for the FILE argument `path`: `path` itself, or for "-" a
// copy of standard input in memory that can be opened again by its path.
// Standard input is read once, at the first call; later calls give the same
// copy. Throws FileError when it cannot be read.
std::string PathToOpen(const std::string& path);

// For a command that writes: throws UsageError when `path` is "-", since
// standard input can only be read.
void RequireFileToWrite(const std::string& path);

// How the FILE argument `path` is named in messages.
std::string ShownName(const std::string& path);

} // namespace velkar::cli
