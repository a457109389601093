#pragma once
#include <cstdint>

#include "model/CellGrid.h"

namespace velkar::test {

// While one lives, every grid is walked on a thread of its own however small
// it is, so that a fixture of a few cells takes the path of a large grid.
class ThreadedGridWalks {
public:
    ThreadedGridWalks() : before_(CellsWorthAThread()) { SetCellsWorthAThread(0); }
    ~ThreadedGridWalks() { SetCellsWorthAThread(before_); }
    ThreadedGridWalks(const ThreadedGridWalks&) = delete;
    ThreadedGridWalks& operator=(const ThreadedGridWalks&) = delete;

private:
    std::int64_t before_;
};

} // namespace velkar::test
