#pragma once
#include <string>

#include "base/Error.h"

namespace velkar::cli {

// A command line that klztool cannot run as written: a missing or extra
// argument, an unknown option or code page, or a value that the command line
// cannot carry (a number that is none, out of its range, a KIND that is no
// kind). klztool exits 2 on it.
class UsageError : public Error {
public:
    explicit UsageError(const std::string& message) : Error(ErrorKind::Usage, message) {}
};

} // namespace velkar::cli
