#pragma once
#include <cstddef>

#include "model/CollisionFile.h"
#include "search/CollisionSearch.h"
#include "storage/FileSystem.h"

namespace velkar {

// Blanks the record of entry `index` (0-based) of `list`: writes zero over
// its kind's cleared range, in one opening of the file, which keeps its
// length; records the file's new stamp in `file`. Throws IndexError when the
// index is outside the list; FileError, with the file unchanged, when the
// record does not lie wholly inside its kind's section, the file changed on
// disk since it was loaded or written by us, or a write fails.
void DeleteClip(CollisionFile& file, const ResultList& list, std::size_t index, FileSystem& fs = SystemFileSystem());

// Writes the search-time copy of entry `index`'s record back over it; fails
// as DeleteClip does.
void RestoreClip(CollisionFile& file, const ResultList& list, std::size_t index, FileSystem& fs = SystemFileSystem());

} // namespace velkar
