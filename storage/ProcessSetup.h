#pragma once
// What a program that writes collision files sets up once, at its start.

namespace velkar {

// Ignores SIGXFSZ, so that a write beyond the file-size limit (ulimit -f)
// fails with EFBIG and is reported and cleaned up like any failed write,
// instead of killing the program. Cannot fail.
void PrepareProcessForWrites();

} // namespace velkar
