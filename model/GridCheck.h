#pragma once
#include <exception>
#include <functional>
#include <future>

#include "model/ByteReader.h"
#include "model/CellGrid.h"
#include "model/CollisionFile.h"
#include "storage/MappedFile.h"

namespace velkar {

// The walk over a file's cell grid, run on a thread of its own while the
// caller goes on with the rest of the file (its names).
class GridCheck {
public:
    // Starts the walk over the grid that `parsed` (its cell counts and
    // GridStart) places in `reader`'s bytes, which are `file`'s mapping; both
    // must outlive this. The walk keeps what `keep` names, and tells
    // `passed`, if given, how far it got (see LoadCellGrid); `passed` runs
    // on the walk's thread. Walks at once, on the caller's thread, a grid of
    // fewer than CellsWorthAThread() cells, or when no thread can be had.
    GridCheck(const MappedFile& file, const ByteReader& reader, const CollisionFile& parsed, CellTables keep,
              std::function<void(std::int64_t)> passed = {});
    // Waits for the walk, whatever it found.
    ~GridCheck();
    GridCheck(const GridCheck&) = delete;
    GridCheck& operator=(const GridCheck&) = delete;

    // Returns once the grid has passed; throws the walk's FormatError, or the
    // FileError of a file that shrank under it, every time it is called.
    void wait();

    // Whether the walk has ended, however it ended; never waits.
    bool done() const;

    // After wait(): moves what the walk kept, GridEnd and MostCellReferences
    // into `f`.
    void moveInto(CollisionFile& f);

private:
    void walk(const MappedFile& file, const ByteReader& reader);
    // Walks on the caller's thread and keeps what the walk threw for wait().
    void walkHere(const MappedFile& file, const ByteReader& reader);

    CollisionFile grid_; // the cell counts and GridStart; then what the walk kept
    CellTables keep_;
    std::function<void(std::int64_t)> passed_;
    std::future<void> walk_;
    std::exception_ptr failure_;
    bool ended_ = false;
};

} // namespace velkar
