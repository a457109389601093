#pragma once
// What a file has besides its bytes, carried over to the file that replaces it.
#include <sys/stat.h>

#include "storage/FileSystem.h"

namespace velkar {

// Gives the open file `to` the inode flags (as chattr sets them) of `from`
// that do not stand in the way of writing; best effort, for a file still empty.
void CopyInodeFlags(int from, int to);

// Gives the open file `to` the owner and group of `original` (the state of
// the file `from`), then the extended attributes of `from` (its access
// control list among them), removing those `to` has and `from` has not,
// then the permission bits of `original`. Returns false when the owner, the
// group or an attribute cannot be given, and true when the new file carries
// all of them; a failing change of the permission bits throws FileError,
// its message beginning with `failed`.
bool CopyOwnerAndAttributes(FileSystem& fs, int from, const struct stat& original, int to, const std::string& failed);

} // namespace velkar
