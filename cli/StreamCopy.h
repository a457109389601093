#pragma once
// A stream (standard input, a pipe, a character device) kept as a file, so
// that a command can open it by path, and again, as it opens a regular file.
#include <cstdint>
#include <string>

namespace velkar::cli {

// Reads `fd` to its end into an anonymous file that stays open for the whole
// run, and returns a path that opens that file. Reads at most `limit` bytes
// and one more: a stream that gives more is refused with FileError (kind
// Overflow) as soon as it does. Runs of zero bytes are kept as holes, so that
// an endless stream of zeros costs no memory while it is read. `shown` names
// the stream in messages. Throws FileError when the stream cannot be read or
// kept.
std::string KeepStream(int fd, const std::string& shown, std::int64_t limit);

} // namespace velkar::cli
