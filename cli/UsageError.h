#pragma once
#include <stdexcept>

namespace velkar::cli {

// A command line that klztool cannot run as written: a missing or extra
// argument, an unknown option or code page. klztool exits 2 on it.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace velkar::cli
