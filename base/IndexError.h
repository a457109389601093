#pragma once
#include <string>

#include "base/Error.h"

namespace velkar {

// An index outside the list it was used on: a fault of the caller, not of
// any file or input.
class IndexError : public Error {
public:
    explicit IndexError(const std::string& message) : Error(ErrorKind::BadIndex, message) {}
};

} // namespace velkar
