#include "core/analysis/grid_cells.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/common/bounded_number.hpp"

namespace velt {

namespace {

std::vector<int> boundaries(int extent, int64_t parts) {
    std::vector<int> lines(static_cast<size_t>(parts) + 1);
    const double count = static_cast<double>(parts);
    for (int64_t m = 0; m <= parts; ++m) {
        lines[static_cast<size_t>(m)] =
            static_cast<int>(std::trunc(static_cast<double>(m) / count * extent));
    }
    return lines;
}

// The span [lines[i], lines[i + 1]) that holds `value`. The boundaries only
// ever grow, so the last one not beyond `value` starts it; spans without
// width are skipped that way.
std::optional<size_t> span_of(const std::vector<int>& lines, int64_t value) {
    if (value < lines.front() || value >= lines.back()) return std::nullopt;
    const auto after = std::upper_bound(lines.begin(), lines.end(), value,
                                        [](int64_t v, int line) { return v < line; });
    return static_cast<size_t>(after - lines.begin()) - 1;
}

}  // namespace

Result<CellGrid> cell_grid(cv::Size picture, GridSize grid) {
    if (picture.width < 1 || picture.height < 1) return Error{"The background is empty."};
    // No more cells than the background has pixels: one column per pixel of
    // its width, one row per pixel of its height.
    if (auto columns = bounded_whole("X", grid.columns, 1, picture.width); !columns) {
        return error_of(columns);
    }
    if (auto rows = bounded_whole("Y", grid.rows, 1, picture.height); !rows) {
        return error_of(rows);
    }
    return CellGrid{boundaries(picture.width, grid.columns), boundaries(picture.height, grid.rows)};
}

std::optional<size_t> cell_of(const CellGrid& grid, int64_t x, int64_t y) {
    const auto column = span_of(grid.xs, x);
    const auto row = span_of(grid.ys, y);
    if (!column || !row) return std::nullopt;
    return *row * grid.columns() + *column;
}

std::vector<Sect> grid_cells(const CellGrid& grid) {
    std::vector<Sect> cells;
    cells.reserve(grid.cells());
    for (size_t k = 0; k < grid.rows(); ++k) {
        for (size_t m = 0; m < grid.columns(); ++m) {
            cells.push_back({{grid.xs[m], grid.ys[k], grid.xs[m + 1], grid.ys[k + 1]}, 0});
        }
    }
    return cells;
}

std::vector<Sect> sample_counts(const CellGrid& grid, std::span<const Coordinate> track) {
    std::vector<Sect> cells = grid_cells(grid);
    for (const Coordinate& sample : track) {
        if (const auto cell = cell_of(grid, sample.X, sample.Y)) ++cells[*cell].N;
    }
    return cells;
}

std::vector<Sect> crossing_counts(const CellGrid& grid, const Track& track, int64_t minimum) {
    std::vector<Sect> cells = grid_cells(grid);
    // A step between two different cells (or a cell and the outside) is an
    // exit from the one and an entry into the other.
    std::optional<size_t> previous;
    for (size_t i = 0; i < track.size(); ++i) {
        const auto current = cell_of(grid, track[i].X, track[i].Y);
        if (i > 0 && current != previous) {
            if (previous) ++cells[*previous].N;
            if (current) ++cells[*current].N;
        }
        previous = current;
    }
    for (Sect& cell : cells) {
        if (cell.N < minimum) cell.N = -1;
    }
    return cells;
}

}  // namespace velt
