/*
 * Passes written bytes to `next`, either directly or through one worker thread when the expected
 * size reaches BytesWorthAThread(). With the thread, the caller copies bytes into blocks drawn
 * from a pool of at most kBlocks, hands full blocks through a queue of at most kQueued, and run()
 * writes them in order and returns each block to spare_. A failure on the thread is kept in error_
 * and rethrown by the caller's next wait for a block, next hand or finish. After finish joins the
 * thread, thread_ is no longer joinable and every call goes straight to `next`.
 */
#include "storage/ThreadedSink.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

namespace velkar {
namespace {

// 16 << 20 is 16 MiB; relaxed order suffices because the value is read once, in the constructor,
// and guards nothing else.
std::atomic<std::int64_t> bytesWorthAThread{std::int64_t{16} << 20};

} // namespace

std::int64_t BytesWorthAThread() { return bytesWorthAThread.load(std::memory_order_relaxed); }

void SetBytesWorthAThread(std::int64_t bytes) { bytesWorthAThread.store(bytes, std::memory_order_relaxed); }

ThreadedSink::ThreadedSink(ByteSink& next, std::int64_t expected) : next_(next) {
    // Below the threshold no thread starts, and the unjoinable thread_ is what each method tests
    // to take the direct path.
    if (expected >= BytesWorthAThread()) thread_ = std::thread([this] { run(); });
}

ThreadedSink::~ThreadedSink() {
    if (!thread_.joinable()) return;
    {
        const std::scoped_lock lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ThreadedSink::run() {
    for (;;) {
        Piece piece;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || closing_ || !queue_.empty(); });
            // Stopping returns at once and leaves queued pieces unwritten; closing returns only
            // once the queue is empty.
            if (stopping_ || queue_.empty()) return;
            piece = std::move(queue_.front());
            queue_.pop_front();
        }
        std::exception_ptr failed;
        try {
            if (piece.block) next_.write(piece.bytes);
            else next_.writeLasting(piece.bytes);
        } catch (...) {
            failed = std::current_exception();
        }
        {
            const std::scoped_lock lock(mutex_);
            // The block goes back to the pool only after next_ has written it, because the piece's
            // span points into it.
            if (piece.block) spare_.push_back(std::move(piece.block));
            if (failed) {
                // What follows the failed stretch is not written.
                error_ = failed;
                queue_.clear();
            }
        }
        changed_.notify_all();
        if (failed) return;
    }
}

void ThreadedSink::throwIfFailed() {
    const std::scoped_lock lock(mutex_);
    if (error_) std::rethrow_exception(error_);
}

void ThreadedSink::hand(Piece piece) {
    std::unique_lock lock(mutex_);
    // Waking on error_ keeps the caller from waiting forever on a queue that the failed thread no
    // longer drains.
    changed_.wait(lock, [&] { return error_ || queue_.size() < kQueued; });
    if (error_) std::rethrow_exception(error_);
    queue_.push_back(std::move(piece));
    lock.unlock();
    changed_.notify_all();
}

void ThreadedSink::handBlock() {
    if (used_ == 0) return;
    const std::span<const std::uint8_t> filled(block_.get(), used_);
    used_ = 0;
    hand({std::move(block_), filled});
}

void ThreadedSink::write(std::span<const std::uint8_t> bytes) {
    if (!thread_.joinable()) {
        next_.write(bytes);
        return;
    }
    while (!bytes.empty()) {
        if (!block_) {
            std::unique_lock lock(mutex_);
            // A new block is made only while fewer than kBlocks exist, so at most 4 MiB of blocks
            // are ever allocated; blocks_ is counted under the lock, but the allocation runs
            // outside it.
            changed_.wait(lock, [&] { return error_ || !spare_.empty() || blocks_ < kBlocks; });
            if (error_) std::rethrow_exception(error_);
            if (!spare_.empty()) {
                block_ = std::move(spare_.back());
                spare_.pop_back();
            } else {
                ++blocks_;
                lock.unlock();
                block_ = std::make_unique_for_overwrite<std::uint8_t[]>(kBlock);
            }
        }
        const std::size_t n = std::min(kBlock - used_, bytes.size());
        std::memcpy(block_.get() + used_, bytes.data(), n);
        used_ += n;
        bytes = bytes.subspan(n);
        if (used_ == kBlock) handBlock();
    }
}

void ThreadedSink::writeLasting(std::span<const std::uint8_t> bytes) {
    if (!thread_.joinable()) {
        next_.writeLasting(bytes);
        return;
    }
    // A short lasting stretch is copied like any other write; a longer one first queues the
    // partial block, so that bytes stay in order, and then goes on uncopied.
    if (bytes.size() < kBlock) {
        write(bytes);
        return;
    }
    handBlock();
    hand({nullptr, bytes});
}

void ThreadedSink::finish() {
    if (!thread_.joinable()) return;
    // The partial block is queued before closing_ is set, so run() writes it before it returns.
    handBlock();
    {
        const std::scoped_lock lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    thread_.join();
    throwIfFailed();
}

} // namespace velkar
