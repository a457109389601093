#include "model/GridCheck.h"

#include <system_error>

#include "model/CellGrid.h"

namespace velkar {
namespace {

void Walk(const MappedFile& file, const ByteReader& reader, CollisionFile grid) {
    // A shrinking file is caught on this thread, by its own guard.
    ReadMapped(file, [&] { LoadCellGrid(reader, grid, {}, CellTables::None); });
}

} // namespace

GridCheck::GridCheck(const MappedFile& file, const ByteReader& reader, const CollisionFile& parsed) {
    CollisionFile grid;
    grid.CellCountX = parsed.CellCountX;
    grid.CellCountZ = parsed.CellCountZ;
    grid.GridStart = parsed.GridStart;
    try {
        walk_ = std::async(std::launch::async, Walk, std::cref(file), std::cref(reader), grid);
    } catch (const std::system_error&) {
        try {
            Walk(file, reader, grid);
        } catch (...) {
            failure_ = std::current_exception();
        }
        ended_ = true;
    }
}

GridCheck::~GridCheck() {
    if (walk_.valid()) walk_.wait();
}

void GridCheck::wait() {
    if (!ended_) {
        try {
            walk_.get();
        } catch (...) {
            failure_ = std::current_exception();
        }
        ended_ = true;
    }
    if (failure_) std::rethrow_exception(failure_);
}

} // namespace velkar
