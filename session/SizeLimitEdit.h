#pragma once
#include <cstdint>

#include "session/WriteRecord.h"

namespace velkar {

// A size limit written by an edit session.
struct SizeLimitEdit {
    float written;       // the value now in the file
    std::int64_t offset; // where its 4 bytes lie
    WriteRecord write;
};

} // namespace velkar
