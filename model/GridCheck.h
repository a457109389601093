#pragma once
#include <exception>
#include <future>

#include "model/ByteReader.h"
#include "model/CollisionFile.h"
#include "storage/MappedFile.h"

namespace velkar {

// The walk over a file's cell grid that only checks it, run on a thread of
// its own while the caller goes on with the rest of the file.
class GridCheck {
public:
    // Starts the walk over the grid that `parsed` (its cell counts and
    // GridStart) places in `reader`'s bytes, which are `file`'s mapping; both
    // must outlive this. Walks at once, on the caller's thread, when no
    // thread can be had.
    GridCheck(const MappedFile& file, const ByteReader& reader, const CollisionFile& parsed);
    // Waits for the walk, whatever it found.
    ~GridCheck();
    GridCheck(const GridCheck&) = delete;
    GridCheck& operator=(const GridCheck&) = delete;

    // Returns once the grid has passed; throws the walk's FormatError, or the
    // FileError of a file that shrank under it, every time it is called.
    void wait();

private:
    std::future<void> walk_;
    std::exception_ptr failure_;
    bool ended_ = false;
};

} // namespace velkar
