#pragma once
#include <memory>

#include "insert/CubeInsertion.h"
#include "insert/InsertionPlan.h"
#include "model/CollisionFile.h"
#include "storage/AtomicReplace.h"

namespace velkar {

// Passes what it is given on to `next` and keeps a copy of the new file's
// bytes that the plan's name windows cover, for the state of the new file.
class NameCapturingSink : public ByteSink {
public:
    NameCapturingSink(ByteSink& next, const InsertionPlan& plan);
    void write(std::span<const std::uint8_t> bytes) override;
    void writeLasting(std::span<const std::uint8_t> bytes) override;
    // The kept bytes; call once, when the whole file has been written.
    std::shared_ptr<const NameBytes> take() { return std::move(names_); }

private:
    // Keeps what `bytes`, the next ones of the file, hold of the names.
    void capture(std::span<const std::uint8_t> bytes);
    ByteSink& next_;
    std::int64_t position_ = 0;
    std::shared_ptr<NameBytes> names_;
    std::int64_t to_;
};

// The state that parsing the file written by `plan` would give, derived
// from `loaded` and the plan without reading the file: names one more and
// moved by 4, sections moved, counts and cell tables grown. `names` are the
// new file's name bytes, or null when `loaded` kept none; `stamp` is the new
// file's. With NewState::Summary, NameOffsets and the cell tables stay
// empty. Throws std::bad_alloc when memory runs out.
CollisionFile DeriveFileWithCube(const CollisionFile& loaded, const InsertionPlan& plan,
                                 std::shared_ptr<const NameBytes> names, const FileStamp& stamp,
                                 NewState state = NewState::Whole);

} // namespace velkar
