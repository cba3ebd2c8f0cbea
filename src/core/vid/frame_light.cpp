#include "core/vid/frame_light.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <opencv2/imgproc.hpp>

namespace velt {

namespace {

// The sparse picture is about this wide, whatever the video's size: enough
// pixels for steady medians, few enough to cost nothing beside a decode.
constexpr int sparse_width = 160;
// A cell spans about this many sparse pixels each way.
constexpr int cell_side = 20;
constexpr int most_columns = 8;
constexpr int most_rows = 6;
// A floor this dark says little of the light.
constexpr int darkest_floor = 8;
// A level across the picture needs floor values this far apart to measure
// its slope; a flatter floor is measured by its ratio alone.
constexpr double slope_span = 24.0;
constexpr int fewest_pixels = 8;
// Light changes a cell's level against its neighbours by at most this.
constexpr float largest_offset = 20.0f;

double median_of(std::vector<float>& values) {
    if (values.empty()) return 0.0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

}  // namespace

LightCells::LightCells(cv::Size picture) : picture_(picture) {
    const int step = std::max(1, (picture.width + sparse_width - 1) / sparse_width);
    sparse_ = cv::Size(std::max(1, (picture.width + step - 1) / step),
                       std::max(1, (picture.height + step - 1) / step));
    columns_ = std::clamp(sparse_.width / cell_side, 1, most_columns);
    rows_ = std::clamp(sparse_.height / cell_side, 1, most_rows);
}

void LightCells::sparse(const cv::Mat& picture, cv::Mat& small) const {
    cv::resize(picture, small, sparse_, 0, 0, cv::INTER_NEAREST);
}

cv::Rect LightCells::cell(int column, int row, cv::Size size) const {
    const int x0 = column * size.width / columns_;
    const int x1 = (column + 1) * size.width / columns_;
    const int y0 = row * size.height / rows_;
    const int y1 = (row + 1) * size.height / rows_;
    return {x0, y0, x1 - x0, y1 - y0};
}

double LightCells::cell_offset(const FrameLight& light, int index) const {
    return light.offsets.empty() ? 0.0 : light.offsets[static_cast<size_t>(index)];
}

FrameLight LightCells::measure(const cv::Mat& small, const cv::Mat& floor_small,
                               const cv::Mat& usable_small) const {
    FrameLight light;
    std::vector<float> floors;
    std::vector<float> levels;
    for (int y = 0; y < small.rows; ++y) {
        const auto* p = small.ptr<std::uint8_t>(y);
        const auto* f = floor_small.ptr<std::uint8_t>(y);
        const auto* u = usable_small.empty() ? nullptr : usable_small.ptr<std::uint8_t>(y);
        for (int x = 0; x < small.cols; ++x) {
            if ((u != nullptr && u[x] == 0) || f[x] < darkest_floor) continue;
            floors.push_back(f[x]);
            levels.push_back(p[x]);
        }
    }
    if (static_cast<int>(floors.size()) < fewest_pixels) return light;

    // The slope from the medians of the darker and the lighter half of the
    // floor; the offset from the median of what the slope leaves.
    std::vector<float> sorted_floors = floors;
    const double split = median_of(sorted_floors);
    std::vector<float> dark_floor, dark_level, light_floor, light_level;
    for (size_t i = 0; i < floors.size(); ++i) {
        if (floors[i] <= split) {
            dark_floor.push_back(floors[i]);
            dark_level.push_back(levels[i]);
        } else {
            light_floor.push_back(floors[i]);
            light_level.push_back(levels[i]);
        }
    }
    const double span = light_floor.empty() ? 0.0 : median_of(light_floor) - median_of(dark_floor);
    if (span >= slope_span) {
        light.a = std::clamp((median_of(light_level) - median_of(dark_level)) / span, 0.5, 2.0);
    } else {
        std::vector<float> ratios;
        for (size_t i = 0; i < floors.size(); ++i) ratios.push_back(levels[i] / floors[i]);
        light.a = std::clamp(median_of(ratios), 0.5, 2.0);
    }
    std::vector<float> rest;
    for (size_t i = 0; i < floors.size(); ++i)
        rest.push_back(static_cast<float>(levels[i] - light.a * floors[i]));
    light.b = median_of(rest);

    // Each cell's offset: the median of what the level leaves over the
    // cell and its neighbours, so that a hand over most of one cell does not
    // move it.
    std::vector<std::vector<float>> left(static_cast<size_t>(cells()));
    for (int row = 0; row < rows_; ++row) {
        for (int column = 0; column < columns_; ++column) {
            const cv::Rect box = cell(column, row, sparse_);
            std::vector<float>& own = left[static_cast<size_t>(row * columns_ + column)];
            for (int y = box.y; y < box.y + box.height; ++y) {
                const auto* p = small.ptr<std::uint8_t>(y);
                const auto* f = floor_small.ptr<std::uint8_t>(y);
                const auto* u = usable_small.empty() ? nullptr : usable_small.ptr<std::uint8_t>(y);
                for (int x = box.x; x < box.x + box.width; ++x) {
                    if ((u != nullptr && u[x] == 0) || f[x] < darkest_floor) continue;
                    own.push_back(static_cast<float>(p[x] - light.a * f[x] - light.b));
                }
            }
        }
    }
    light.offsets.assign(left.size(), 0.0f);
    std::vector<float> around;
    for (int row = 0; row < rows_; ++row) {
        for (int column = 0; column < columns_; ++column) {
            around.clear();
            for (int r = std::max(0, row - 1); r <= std::min(rows_ - 1, row + 1); ++r) {
                for (int c = std::max(0, column - 1); c <= std::min(columns_ - 1, column + 1);
                     ++c) {
                    const std::vector<float>& own = left[static_cast<size_t>(r * columns_ + c)];
                    around.insert(around.end(), own.begin(), own.end());
                }
            }
            if (static_cast<int>(around.size()) < fewest_pixels) continue;
            light.offsets[static_cast<size_t>(row * columns_ + column)] =
                std::clamp(static_cast<float>(median_of(around)), -largest_offset, largest_offset);
        }
    }
    return light;
}

void LightCells::apply(const cv::Mat& plane, const FrameLight& light, double offset, cv::Mat& out,
                       bool sparse) const {
    out.create(plane.size(), CV_8UC1);
    const cv::Size size = sparse ? sparse_ : picture_;
    for (int row = 0; row < rows_; ++row) {
        for (int column = 0; column < columns_; ++column) {
            const cv::Rect box = cell(column, row, size);
            const double shift = light.b + cell_offset(light, row * columns_ + column) + offset;
            plane(box).convertTo(out(box), CV_8U, light.a, shift);
        }
    }
}

void LightCells::remove(const cv::Mat& plane, const FrameLight& light, cv::Mat& out,
                        bool sparse) const {
    out.create(plane.size(), CV_8UC1);
    const cv::Size size = sparse ? sparse_ : picture_;
    for (int row = 0; row < rows_; ++row) {
        for (int column = 0; column < columns_; ++column) {
            const cv::Rect box = cell(column, row, size);
            const double shift = light.b + cell_offset(light, row * columns_ + column);
            plane(box).convertTo(out(box), CV_8U, 1.0 / light.a, -shift / light.a);
        }
    }
}

}  // namespace velt
