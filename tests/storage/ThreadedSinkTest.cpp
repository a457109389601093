// A threaded sink passes on every byte in order, whether it writes on a
// thread of its own or not; a failure of the sink behind it reaches the
// writer, and nothing after the failed stretch is written.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <numeric>
#include <thread>
#include <vector>

#include "storage/FileError.h"
#include "storage/ThreadedSink.h"

namespace velkar {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kBlock = ThreadedSink::kBlock;

// Keeps what it is given; fails the `failAt`-th call (from 1), when set.
class RecordingSink : public ByteSink {
public:
    explicit RecordingSink(int failAt = 0) : failAt_(failAt) {}
    void write(std::span<const std::uint8_t> bytes) override { take(bytes, false); }
    void writeLasting(std::span<const std::uint8_t> bytes) override { take(bytes, true); }

    Bytes bytes;
    std::vector<const std::uint8_t*> lastingStarts; // where each lasting stretch was handed on from
    std::atomic<bool> holdFirst{false};             // the first call waits until `release`
    std::atomic<bool> holding{false};               // set once the first call waits
    std::atomic<bool> release{false};

private:
    void take(std::span<const std::uint8_t> piece, bool lasting) {
        if (++calls_ == 1 && holdFirst) {
            holding = true;
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (calls_ == failAt_) throw FileError("cannot write the temporary file: No space left on device");
        if (lasting) lastingStarts.push_back(piece.data());
        bytes.insert(bytes.end(), piece.begin(), piece.end());
    }
    int failAt_;
    int calls_ = 0;
};

Bytes Counting(std::size_t size) {
    Bytes b(size);
    std::iota(b.begin(), b.end(), std::uint8_t{0});
    return b;
}

TEST(ThreadedSink, PassesOnEveryByteInOrderOnAThreadOrNot) {
    // Short and long writes, lasting stretches shorter than a block (which
    // are copied) and longer (which are handed on as they stand).
    struct Piece {
        std::size_t size;
        bool lasting;
    };
    const std::vector<Piece> pieces = {
        {1, false}, {kBlock - 1, false},    {2, true},           {3 * kBlock, false}, {kBlock, true},
        {5, false}, {2 * kBlock + 3, true}, {kBlock + 7, false}, {66, true}};
    const Bytes source = Counting(std::accumulate(pieces.begin(), pieces.end(), std::size_t{0},
                                                  [](std::size_t sum, const Piece& p) { return sum + p.size; }));
    for (const std::int64_t expected : {std::int64_t{0}, BytesWorthAThread()}) {
        SCOPED_TRACE(expected == 0 ? "on the caller's thread" : "on a thread of its own");
        RecordingSink next;
        std::vector<const std::uint8_t*> handedLasting;
        {
            ThreadedSink sink(next, expected == 0 ? BytesWorthAThread() - 1 : expected);
            std::size_t at = 0;
            for (const Piece& p : pieces) {
                const std::span<const std::uint8_t> piece(source.data() + at, p.size);
                if (p.lasting) sink.writeLasting(piece);
                else sink.write(piece);
                if (p.lasting && (expected == 0 || p.size >= kBlock)) handedLasting.push_back(piece.data());
                at += p.size;
            }
            ASSERT_EQ(at, source.size());
            sink.finish();
        }
        EXPECT_TRUE(next.bytes == source);
        EXPECT_EQ(next.lastingStarts, handedLasting);
    }
}

TEST(ThreadedSink, AFailureBehindItReachesTheWriterAndStopsTheWrites) {
    const Bytes source = Counting(40 * kBlock);
    for (const int failAt : {1, 2, 5}) {
        SCOPED_TRACE("the sink fails its call " + std::to_string(failAt));
        RecordingSink next(failAt);
        ThreadedSink sink(next, BytesWorthAThread());
        bool thrown = false;
        try {
            for (std::size_t at = 0; at < source.size(); at += kBlock / 2)
                sink.write(std::span<const std::uint8_t>(source).subspan(at, kBlock / 2));
            sink.finish();
        } catch (const FileError& e) {
            thrown = true;
            EXPECT_NE(std::string(e.what()).find("No space left"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(thrown);
        // Every block before the failed one, and nothing after it.
        EXPECT_EQ(next.bytes.size(), static_cast<std::size_t>(failAt - 1) * kBlock);
        EXPECT_TRUE(std::equal(next.bytes.begin(), next.bytes.end(), source.begin()));
    }
}

TEST(ThreadedSink, LeftUnfinishedItDropsWhatWaitsAndStops) {
    const Bytes source = Counting(3 * kBlock);
    RecordingSink next;
    next.holdFirst = true;
    std::thread releaser;
    {
        ThreadedSink sink(next, BytesWorthAThread());
        sink.write(source); // three blocks: the first is being written, two wait
        while (!next.holding) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The first write ends while the sink is being destroyed.
        releaser = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            next.release = true;
        });
    }
    releaser.join();
    EXPECT_EQ(next.bytes, Bytes(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(kBlock)));
}

} // namespace
} // namespace velkar
