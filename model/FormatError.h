#pragma once
#include <cstdint>
#include <string>

#include "base/Error.h"
#include "storage/FileError.h"

namespace velkar {

// A file or an input that cannot be used as it stands. `offset` is the byte
// position the problem was found at, or -1 when it has no place in the file.
// Its kind is Damaged unless the throw site names another (PastEnd, Overflow,
// FloatRange, InputRefused, or the kind of an error it passes on).
class FormatError : public Error {
public:
    FormatError(const std::string& message, std::int64_t offset = -1) : Error(ErrorKind::Damaged, message, offset) {}
    FormatError(ErrorKind kind, const std::string& message, std::int64_t offset = -1) : Error(kind, message, offset) {}
};

} // namespace velkar
