#pragma once
// The root of every error that Velkar's core throws. Each room adds its own
// class: storage/FileError.h, text/TextError.h, model/FormatError.h,
// base/IndexError.h; the command line's usage errors derive from it too.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace velkar {

// What went wrong, set where the error is thrown; the first sentence a user
// reads (model/PlainReason.h) follows from it alone.
enum class ErrorKind {
    // storage
    FileAccess,  // a file operation failed: open, read, write, sync, rename, ...
    FileChanged, // another program changed the file since it was read
    // text
    Unencodable, // a name that a code page cannot hold, or that is not UTF-8
    NoConverter, // iconv has no converter for a code page
    // model
    Damaged,      // contents that cannot be used as they stand
    PastEnd,      // a part that points past the end of the data, or before its start
    Overflow,     // a count or offset too big for 32-bit arithmetic, or a file past 2 GiB
    FloatRange,   // a number beyond the range of a 32-bit float
    InputRefused, // a value or an input that the command refuses
    // any room
    BadIndex, // an index outside the list it is used on
    // the command line
    Usage, // a command line that cannot be run as written
};

// An operation on a collision file or on the user's input that could not be
// done. `offset` is the byte position the problem was found at, or -1 when it
// has no place in the file.
class Error : public std::runtime_error {
public:
    Error(ErrorKind kind, const std::string& message, std::int64_t offset = -1)
        : std::runtime_error(message), kind_(kind), offset_(offset) {}
    ErrorKind kind() const { return kind_; }
    std::int64_t offset() const { return offset_; }

private:
    ErrorKind kind_;
    std::int64_t offset_;
};

} // namespace velkar
