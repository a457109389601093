/*
 * Builds the grid map's shading image from per-cell reference counts. It picks the smallest block
 * factor that keeps the image within kMaxGridMapPixels and 32767 pixels a side. For small maxima
 * it precomputes a colour table. It then fills scanlines, either one cell per pixel or from the
 * largest count of each block.
 */
#include "ui/gridmap/GridMapImage.h"

#include <algorithm>
#include <vector>

namespace velkar::ui {
namespace {

std::int64_t Blocks(std::int64_t cells, std::int64_t per) { return (cells + per - 1) / per; }

} // namespace

GridMapImage BuildGridMapImage(const CollisionFile& file, const GridMapColourScale& scale) {
    GridMapImage out;
    const std::int64_t W = file.CellCountX, H = file.CellCountZ;
    // CellReferenceCounts is indexed from 1, so it must hold exactly W x H + 1 entries; any other
    // size gives a null image.
    if (W <= 0 || H <= 0 || static_cast<std::int64_t>(file.CellReferenceCounts.size()) != W * H + 1) return out;
    // f grows by one until every limit holds. For example, W = H = 5000 is 25 million cells, over
    // the 16 Mi limit, so f = 2 and the image is 2500 x 2500.
    std::int64_t f = 1;
    while (Blocks(W, f) * Blocks(H, f) > kMaxGridMapPixels || Blocks(W, f) > 32767 || Blocks(H, f) > 32767) ++f;
    out.cellsPerPixel = static_cast<std::int32_t>(f);
    const int w = static_cast<int>(Blocks(W, f)), h = static_cast<int>(Blocks(H, f));
    out.image = QImage(w, h, QImage::Format_RGB32);
    const auto& counts = file.CellReferenceCounts;

    // Small maxima, the usual case, colour through a table.
    std::vector<QRgb> table;
    if (scale.maxCount() <= 65536) {
        table.resize(static_cast<std::size_t>(scale.maxCount()) + 1);
        for (std::size_t c = 0; c < table.size(); ++c) table[c] = scale.colourFor(static_cast<std::int32_t>(c));
    }
    auto colour = [&](std::int32_t n) {
        // Counts outside the table, whether negative or above its size, are coloured by the scale
        // directly.
        return n >= 0 && static_cast<std::size_t>(n) < table.size() ? table[static_cast<std::size_t>(n)]
                                                                    : scale.colourFor(n);
    };

    if (f == 1) {
        for (int py = 0; py < h; ++py) {
            auto* line = reinterpret_cast<QRgb*>(out.image.scanLine(py));
            // Pixel rows run top-down from row H, so a row's first cell sits at (H - 1 - py) x W +
            // 1.
            const std::int64_t first = (H - 1 - py) * W + 1; // cell k of column 1 in row H - py
            for (int px = 0; px < w; ++px) line[px] = colour(counts[static_cast<std::size_t>(first + px)]);
        }
        return out;
    }
    std::vector<std::int32_t> block(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    // Image rows run top-down while cell rows start at Z's origin, so row j lands in pixel row (H
    // - j) / f. Each block keeps the largest count among its cells.
    for (std::int64_t j = 1; j <= H; ++j) {
        const std::int64_t py = (H - j) / f;
        for (std::int64_t i = 1; i <= W; ++i) {
            auto& b = block[static_cast<std::size_t>(py * w + (i - 1) / f)];
            b = std::max(b, counts[static_cast<std::size_t>((j - 1) * W + i)]);
        }
    }
    for (int py = 0; py < h; ++py) {
        auto* line = reinterpret_cast<QRgb*>(out.image.scanLine(py));
        for (int px = 0; px < w; ++px) line[px] = colour(block[static_cast<std::size_t>(py) * w + px]);
    }
    return out;
}

} // namespace velkar::ui
