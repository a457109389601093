#pragma once
#include <cstdint>
#include <span>

#include "insert/CubeInsertion.h"
#include "storage/AtomicReplace.h"
#include "storage/MappedFile.h"

namespace velkar {

// Passes a rewrite of `old` on to `next` and brings the old file in a
// stretch ahead of the rewrite, which reads it once, front to back; with
// ReadPages::GivenBack only that stretch stays resident. The byte the
// rewrite writes at position p comes from an old one in [p - behind,
// p + ahead].
class WindowingSink : public ByteSink {
public:
    WindowingSink(ByteSink& next, MappedFile& old, std::int64_t behind, std::int64_t ahead, ReadPages pages)
        : next_(next), old_(old), behind_(behind), ahead_(ahead), giveBack_(pages == ReadPages::GivenBack) {
        old_.KeepOnly(0, ahead_ + kAhead);
    }
    void write(std::span<const std::uint8_t> bytes) override {
        next_.write(bytes);
        passed(bytes.size());
    }
    void writeLasting(std::span<const std::uint8_t> bytes) override {
        next_.writeLasting(bytes);
        passed(bytes.size());
    }

private:
    void passed(std::size_t length) {
        position_ += static_cast<std::int64_t>(length);
        if (position_ - windowAt_ >= kStep) {
            windowAt_ = position_;
            old_.KeepOnly(giveBack_ ? position_ - behind_ - kStep : 0, position_ + ahead_ + kAhead);
        }
    }
    static constexpr std::int64_t kStep = 1 << 20, kAhead = 4 << 20;
    ByteSink& next_;
    MappedFile& old_;
    std::int64_t behind_, ahead_;
    bool giveBack_;
    std::int64_t position_ = 0, windowAt_ = 0;
};

} // namespace velkar
