#pragma once
#include <cstdint>

#include "storage/ThreadedSink.h"

namespace velkar::test {

// While one lives, every new file is written from a thread of its own however
// small it is, so that a fixture of a few dozen bytes takes the path of a
// large file.
class ThreadedWrites {
public:
    ThreadedWrites() : before_(BytesWorthAThread()) { SetBytesWorthAThread(0); }
    ~ThreadedWrites() { SetBytesWorthAThread(before_); }
    ThreadedWrites(const ThreadedWrites&) = delete;
    ThreadedWrites& operator=(const ThreadedWrites&) = delete;

private:
    std::int64_t before_;
};

} // namespace velkar::test
