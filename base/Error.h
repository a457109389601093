#pragma once
// The root of every error that Velkar's core throws. Each room adds its own
// kind: storage/FileError.h, text/TextError.h, model/FormatError.h; the
// command line's usage errors derive from it too.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace velkar {

// An operation on a collision file or on the user's input that could not be
// done. `offset` is the byte position the problem was found at, or -1 when it
// has no place in the file.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message, std::int64_t offset = -1)
        : std::runtime_error(message), offset_(offset) {}
    std::int64_t offset() const { return offset_; }

private:
    std::int64_t offset_;
};

} // namespace velkar
