#pragma once
// The sector and intersection maps: the cells of a grid coloured from blue
// (low count) to red (the largest), labelled in their middle, and blended at
// one third of their strength over the background at twice its size.

#include <cstddef>
#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

#include "core/analysis/grid_cells.hpp"
#include "core/common/result.hpp"
#include "core/track/coordinate.hpp"

namespace velt {

// The sector map of `cells` (sample counts, in row order) over the grey
// `background`: every cell filled and labelled with its share of the
// `samples` of the track, "%.1f" followed by "%". Samples outside the
// picture belong to no cell, so the shares then add up to less than 100.
// The result is CV_8UC4 at twice the background's size.
Result<cv::Mat> draw_sector_map(const cv::Mat& background, const std::vector<Sect>& cells,
                                size_t samples);

// The intersection map of `cells` (crossing counts, -1 for a cell left
// out): every cell with a count of 0 or more filled and labelled "[%d]".
Result<cv::Mat> draw_intersection_map(const cv::Mat& background, const std::vector<Sect>& cells);

// The track's samples counted in a grid over `background`, and its map.
Result<cv::Mat> sector_map(const cv::Mat& background, const Track& track, GridSize grid);

// The track's crossings counted in a grid over `background`, cells with
// fewer than `minimum` left out, and its map.
Result<cv::Mat> intersection_map(const cv::Mat& background, const Track& track, GridSize grid,
                                 int64_t minimum);

// Each byte of `drawn` at one third over two thirds of the same byte of
// `plain`: min(255, b1 × 0.33333334 + b2 × 0.6666666) in single precision,
// truncated. Both are CV_8UC4 of the same size.
cv::Mat blend_third(const cv::Mat& drawn, const cv::Mat& plain);

}  // namespace velt
