#pragma once
// A grid of columns and rows laid over a picture, and what a track does in
// each of its cells: how many samples lie in it, and how often the track
// crosses into and out of it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>
#include <span>
#include <vector>

#include "core/common/result.hpp"
#include "core/track/coordinate.hpp"

namespace velt {

struct GridSize {
    int64_t columns = 0;
    int64_t rows = 0;
};

// One cell: its rectangle x0, y0, x1, y1 in picture pixels and its count.
struct Sect {
    std::array<int, 4> Box{};
    int64_t N = 0;

    bool operator==(const Sect&) const = default;
};

// The boundaries of a grid over a picture of width W and height H with X
// columns and Y rows: xs[m] = trunc(m ÷ X × W) for m = 0 … X and
// ys[k] = trunc(k ÷ Y × H) for k = 0 … Y, each quotient in double
// precision. Column m spans xs[m] ≤ x < xs[m + 1], row k ys[k] ≤ y < ys[k + 1];
// rounding may leave a cell without width or height, and then nothing lies
// in it.
struct CellGrid {
    std::vector<int> xs;
    std::vector<int> ys;

    size_t columns() const { return xs.size() - 1; }
    size_t rows() const { return ys.size() - 1; }
    size_t cells() const { return columns() * rows(); }
};

// The grid of `grid` over a picture of `picture`. Fails for an empty picture
// and unless the columns ("X") run from 1 to the picture's width and the rows
// ("Y") from 1 to its height.
Result<CellGrid> cell_grid(cv::Size picture, GridSize grid);

// The cell in which (x, y) lies, numbered in row order (all columns of the
// first row, then the second row, …); none outside the picture.
std::optional<size_t> cell_of(const CellGrid& grid, int64_t x, int64_t y);

// Every cell in row order with its rectangle and N = 0.
std::vector<Sect> grid_cells(const CellGrid& grid);

// Every cell in row order with N = the number of samples of `track` (a
// whole track or a stretch of one) in it.
std::vector<Sect> sample_counts(const CellGrid& grid, std::span<const Coordinate> track);

// Every cell in row order with N = the number of times the track enters or
// leaves it from one sample to the next (a track starting or ending inside
// does not count that as a crossing), or -1 when that number is below
// `minimum`.
std::vector<Sect> crossing_counts(const CellGrid& grid, const Track& track, int64_t minimum);

}  // namespace velt
