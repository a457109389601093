/*
 * Runs the walk over a file's cell grid either on the caller's thread or on a thread of its own,
 * and hands back its outcome through wait() and moveInto(). The constructor copies the cell counts
 * and GridStart into grid_, which the walk then fills. It walks at once when the grid is small or
 * when std::async cannot start a thread; otherwise walk_ holds the walk. Both paths keep what the
 * walk threw in failure_ and set ended_, so wait() rethrows the same failure on every call.
 */
#include "model/GridCheck.h"

#include <chrono>
#include <system_error>

namespace velkar {

GridCheck::GridCheck(const MappedFile& file, const ByteReader& reader, const CollisionFile& parsed, CellTables keep,
                     std::function<void(std::int64_t)> passed)
    : keep_(keep), passed_(std::move(passed)) {
    grid_.CellCountX = parsed.CellCountX;
    grid_.CellCountZ = parsed.CellCountZ;
    grid_.GridStart = parsed.GridStart;
    // The product is taken in 64 bits: 50000 x 50000 cells is 2.5e9, past INT32_MAX.
    if (std::int64_t{grid_.CellCountX} * grid_.CellCountZ < CellsWorthAThread()) {
        walkHere(file, reader);
        return;
    }
    try {
        // The task holds this, file and reader by reference, which is why the destructor waits on
        // walk_ before any of them goes.
        walk_ = std::async(std::launch::async, [this, &file, &reader] { walk(file, reader); });
    } catch (const std::system_error&) {
        walkHere(file, reader);
    }
}

void GridCheck::walkHere(const MappedFile& file, const ByteReader& reader) {
    try {
        walk(file, reader);
    } catch (...) {
        failure_ = std::current_exception();
    }
    // With ended_ set, wait() never calls get() on walk_, which holds no task after a walk done
    // here.
    ended_ = true;
}

GridCheck::~GridCheck() {
    if (walk_.valid()) walk_.wait();
}

void GridCheck::walk(const MappedFile& file, const ByteReader& reader) {
    // A shrinking file is caught on this thread, by its own guard.
    ReadMapped(file, [&] { LoadCellGrid(reader, grid_, passed_, keep_); });
}

void GridCheck::wait() {
    if (!ended_) {
        try {
            // A future gives its result once; later calls take the ended_ path and rethrow
            // failure_ instead.
            walk_.get();
        } catch (...) {
            failure_ = std::current_exception();
        }
        ended_ = true;
    }
    if (failure_) std::rethrow_exception(failure_);
}

// ended_ is read first because after a walk done here, or after wait(), walk_ has no shared state
// to ask.
bool GridCheck::done() const { return ended_ || walk_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

void GridCheck::moveInto(CollisionFile& f) {
    wait();
    // The tables are moved out of grid_, not copied.
    f.CellReferenceCounts = std::move(grid_.CellReferenceCounts);
    f.CellIndex = std::move(grid_.CellIndex);
    f.GridEnd = grid_.GridEnd;
    f.MostCellReferences = grid_.MostCellReferences;
}

} // namespace velkar
