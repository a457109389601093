#pragma once
// Writing a large file from a thread of its own.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "storage/AtomicReplace.h"

namespace velkar {

// Passes what it is given on to `next`, in order. When the contents are
// large (see BytesWorthAThread), `next` is called on a thread of its own,
// so that the system's work of writing runs while the caller makes what
// comes next; otherwise on the caller's thread, as it is given.
//
// On the thread, written bytes are copied into blocks of kBlock, a few of
// them in flight; lasting stretches of kBlock or more go on as they stand.
// The thread never reads those itself: `next` must hand stretches of
// kBlock or more straight to the system (as the temporary file's sink
// does), so that a mapped file cut short under it makes a write fail
// rather than the thread fault.
class ThreadedSink : public ByteSink {
public:
    static constexpr std::size_t kBlock = std::size_t{1} << 20;

    // For about `expected` bytes of contents.
    ThreadedSink(ByteSink& next, std::int64_t expected);
    // Stops the thread; what was written but not finished is dropped.
    ~ThreadedSink() override;
    ThreadedSink(const ThreadedSink&) = delete;
    ThreadedSink& operator=(const ThreadedSink&) = delete;

    // Throw what `next` threw for something written before (on the
    // thread), or what it throws now (without one).
    void write(std::span<const std::uint8_t> bytes) override;
    void writeLasting(std::span<const std::uint8_t> bytes) override;
    // Returns once everything written has gone on to `next`; throws what
    // `next` threw. Later writes go on to `next` on the caller's thread.
    void finish();

private:
    struct Piece {
        std::unique_ptr<std::uint8_t[]> block; // null for a lasting stretch
        std::span<const std::uint8_t> bytes;
    };
    void run();
    // Queues `piece` once there is room; throws the thread's error.
    void hand(Piece piece);
    void handBlock();
    void throwIfFailed();

    static constexpr std::size_t kBlocks = 4, kQueued = 4;
    ByteSink& next_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Piece> queue_;                            // guarded by mutex_
    std::vector<std::unique_ptr<std::uint8_t[]>> spare_; // guarded by mutex_
    std::size_t blocks_ = 0;                             // made so far; guarded by mutex_
    std::exception_ptr error_;                           // guarded by mutex_
    bool closing_ = false, stopping_ = false;            // guarded by mutex_
    std::unique_ptr<std::uint8_t[]> block_;              // being filled, by the caller
    std::size_t used_ = 0;
    std::thread thread_;
};

// Contents of fewer bytes than this are written on the caller's thread: a
// thread costs more to start than it saves on them. 16 MiB unless set; tests
// set 0 to write small contents from a thread.
std::int64_t BytesWorthAThread();
void SetBytesWorthAThread(std::int64_t bytes);

} // namespace velkar
