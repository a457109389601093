#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace velkar {

// The cells under a box's footprint: a rectangle of the grid, row by row,
// each row from left to right, so ascending. Held as its corner and extent
// rather than as a list: a footprint may cover every cell of a large grid.
class Footprint {
public:
    // Cell numbers in ascending order.
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::int32_t;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::int32_t*;
        using reference = std::int32_t;

        Iterator() = default;
        std::int32_t operator*() const { return static_cast<std::int32_t>(rowStart_ + column_); }
        Iterator& operator++() {
            if (++column_ == columns_) {
                column_ = 0;
                rowStart_ += width_;
            }
            return *this;
        }
        Iterator operator++(int) {
            Iterator was = *this;
            ++*this;
            return was;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) {
            return a.rowStart_ == b.rowStart_ && a.column_ == b.column_;
        }

    private:
        friend class Footprint;
        Iterator(std::int64_t rowStart, std::int32_t column, std::int32_t columns, std::int32_t width)
            : rowStart_(rowStart), column_(column), columns_(columns), width_(width) {}
        // Past the last row, a row's start may lie beyond 32 bits.
        std::int64_t rowStart_ = 0;
        std::int32_t column_ = 0, columns_ = 1, width_ = 0;
    };

    // No cell.
    Footprint() = default;
    // The `columns` x `rows` cells from cell `first`, in a grid `width` cells
    // wide; empty when either extent is not positive.
    Footprint(std::int32_t first, std::int32_t columns, std::int32_t rows, std::int32_t width)
        : first_(first),
          columns_(columns > 0 && rows > 0 ? columns : 0),
          rows_(columns > 0 && rows > 0 ? rows : 0),
          width_(width) {}

    std::size_t size() const { return static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_); }
    bool empty() const { return size() == 0; }
    Iterator begin() const { return {first_, 0, columns_, width_}; }
    // At the cell `m` places after the first; end() when m is size().
    Iterator from(std::size_t m) const {
        if (columns_ == 0) return begin();
        const auto row = static_cast<std::int64_t>(m / static_cast<std::size_t>(columns_));
        return {first_ + row * width_, static_cast<std::int32_t>(m % static_cast<std::size_t>(columns_)), columns_,
                width_};
    }
    // Past the last row: the first cell of the row after it.
    Iterator end() const { return {first_ + static_cast<std::int64_t>(width_) * rows_, 0, columns_, width_}; }
    // The cells as a list, for the few callers that keep one.
    std::vector<std::int32_t> list() const { return {begin(), end()}; }

    // The rectangle's first cell, its extents and the grid's width.
    std::int32_t first() const { return first_; }
    std::int32_t columns() const { return columns_; }
    std::int32_t rows() const { return rows_; }
    std::int32_t width() const { return width_; }
    friend bool operator==(const Footprint& a, const Footprint& b) {
        return a.empty()
                   ? b.empty()
                   : a.first_ == b.first_ && a.columns_ == b.columns_ && a.rows_ == b.rows_ && a.width_ == b.width_;
    }

private:
    std::int32_t first_ = 0, columns_ = 0, rows_ = 0, width_ = 0;
};

} // namespace velkar
