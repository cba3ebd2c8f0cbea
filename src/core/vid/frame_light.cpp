#include "core/vid/frame_light.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

namespace velt {

namespace {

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

// The median of `values`, which it reorders.
double median_of(std::vector<float>& values) {
    if (values.empty()) return 0.0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The median of grey levels counted in `counts`, interpolated within its
// level so that a slope between two medians is not rounded to whole levels.
double median_of(const std::array<int, 256>& counts, int total) {
    const double half = 0.5 * total;
    int below = 0;
    for (int level = 0; level < 256; ++level) {
        const int here = counts[static_cast<size_t>(level)];
        if (here > 0 && below + here >= half) return level - 0.5 + (half - below) / here;
        below += here;
    }
    return 0.0;
}

// The excess is worked out in 16-bit fixed point, a grey level in 32nds:
// the slope to 2^-13 through the high half of a 16-bit product, so that 16
// pixels go through a handful of vector instructions. Levels beyond 512 in
// either direction saturate all the same.
constexpr int level_bits = 5;
constexpr int slope_bits = 13;
constexpr double widest_lift = 16383.0;

std::uint16_t fixed_slope(double a) {
    return static_cast<std::uint16_t>(std::lround(std::clamp(a, 0.0, 2.0) * (1 << slope_bits)));
}

std::int16_t fixed_level(double level) {
    return static_cast<std::int16_t>(
        std::lround(std::clamp(level * (1 << level_bits), -widest_lift, widest_lift)));
}

// One row's a * plane + lift - frame (below), or its negative (above),
// rounded and saturated to 8 bits; `lifts` holds each pixel's lift.
template <bool below>
void excess_row(const std::uint8_t* plane, const std::uint8_t* frame, const std::int16_t* lifts,
                int width, std::uint16_t slope, std::uint8_t* out) {
    const cv::v_uint16x8 slopes = cv::v_setall_u16(slope);
    const cv::v_int16x8 half = cv::v_setall_s16(1 << (level_bits - 1));
    const cv::v_uint8x16 zero = cv::v_setall_u8(0);
    // The plane's level goes into the high byte of each word, so that the
    // high half of its product with the slope is the lit level in 32nds.
    const auto difference = [&](const cv::v_uint8x16& p, const cv::v_uint16x8& f,
                                const std::int16_t* lift) {
        const cv::v_int16x8 lit =
            cv::v_reinterpret_as_s16(cv::v_mul_hi(cv::v_reinterpret_as_u16(p), slopes));
        const cv::v_int16x8 d = lit + cv::v_load(lift) - cv::v_reinterpret_as_s16(f << level_bits);
        return ((below ? d : cv::v_setzero_s16() - d) + half) >> level_bits;
    };
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        cv::v_uint8x16 p_low, p_high;
        cv::v_zip(zero, cv::v_load(plane + x), p_low, p_high);
        cv::v_uint16x8 f_low, f_high;
        cv::v_expand(cv::v_load(frame + x), f_low, f_high);
        cv::v_store(out + x, cv::v_pack_u(difference(p_low, f_low, lifts + x),
                                          difference(p_high, f_high, lifts + x + 8)));
    }
    for (; x < width; ++x) {
        const int lit = (static_cast<int>(plane[x]) << 8) * slope >> 16;
        const int d = lit + lifts[x] - (static_cast<int>(frame[x]) << level_bits);
        out[x] = cv::saturate_cast<std::uint8_t>(((below ? d : -d) + (1 << (level_bits - 1))) >>
                                                 level_bits);
    }
}

}  // namespace

LightCells::LightCells(cv::Size picture, int sparse_width) : picture_(picture) {
    const int cell_side = std::max(1, sparse_width / most_columns);
    step_ = std::max(1, (picture.width + sparse_width - 1) / sparse_width);
    sparse_ = cv::Size(std::max(1, (picture.width + step_ - 1) / step_),
                       std::max(1, (picture.height + step_ - 1) / step_));
    columns_ = std::clamp(sparse_.width / cell_side, 1, most_columns);
    rows_ = std::clamp(sparse_.height / cell_side, 1, most_rows);
}

void LightCells::sparse(const cv::Mat& picture, cv::Mat& small) const {
    small.create(sparse_, CV_8UC1);
    for (int y = 0; y < sparse_.height; ++y) {
        const auto* in = picture.ptr<std::uint8_t>(y * step_);
        auto* out = small.ptr<std::uint8_t>(y);
        for (int x = 0; x < sparse_.width; ++x) out[x] = in[x * step_];
    }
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
    // The usable pixels, cell by cell: their floor and their level.
    std::vector<Pixel>& pixels = pixels_;
    std::vector<int>& starts = starts_;
    pixels.clear();
    starts.clear();
    std::array<int, 256> floors{};
    for (int row = 0; row < rows_; ++row) {
        for (int column = 0; column < columns_; ++column) {
            starts.push_back(static_cast<int>(pixels.size()));
            const cv::Rect box = cell(column, row, sparse_);
            for (int y = box.y; y < box.y + box.height; ++y) {
                const auto* p = small.ptr<std::uint8_t>(y);
                const auto* f = floor_small.ptr<std::uint8_t>(y);
                const auto* u = usable_small.empty() ? nullptr : usable_small.ptr<std::uint8_t>(y);
                for (int x = box.x; x < box.x + box.width; ++x) {
                    if ((u != nullptr && u[x] == 0) || f[x] < darkest_floor) continue;
                    pixels.push_back({f[x], p[x]});
                    ++floors[f[x]];
                }
            }
        }
    }
    starts.push_back(static_cast<int>(pixels.size()));
    const int total = static_cast<int>(pixels.size());
    if (total < fewest_pixels) return light;

    // The slope from the medians of the darker and the lighter half of the
    // floor; the offset from the median of what the slope leaves.
    const double split = median_of(floors, total);
    std::array<int, 256> dark_floor{};
    std::array<int, 256> dark_level{};
    std::array<int, 256> light_floor{};
    std::array<int, 256> light_level{};
    int darker = 0;
    for (const Pixel& px : pixels) {
        if (px.floor <= split) {
            ++dark_floor[px.floor];
            ++dark_level[px.level];
            ++darker;
        } else {
            ++light_floor[px.floor];
            ++light_level[px.level];
        }
    }
    const int lighter = total - darker;
    const double span = lighter == 0 || darker == 0
                            ? 0.0
                            : median_of(light_floor, lighter) - median_of(dark_floor, darker);
    std::vector<float>& values = values_;
    if (span >= slope_span) {
        light.a = std::clamp(
            (median_of(light_level, lighter) - median_of(dark_level, darker)) / span, 0.5, 2.0);
    } else {
        values.clear();
        for (const Pixel& px : pixels) values.push_back(static_cast<float>(px.level) / px.floor);
        light.a = std::clamp(median_of(values), 0.5, 2.0);
    }
    values.clear();
    for (const Pixel& px : pixels)
        values.push_back(static_cast<float>(px.level - light.a * px.floor));
    light.b = median_of(values);

    // Each cell's offset: the median of its own median and its neighbours',
    // so that a hand over one cell does not move it.
    std::vector<double> own(static_cast<size_t>(cells()), 0.0);
    std::vector<bool> measured(own.size(), false);
    for (size_t i = 0; i < own.size(); ++i) {
        const int from = starts[i];
        const int to = starts[i + 1];
        if (to - from < fewest_pixels) continue;
        values.clear();
        for (int k = from; k < to; ++k) {
            const Pixel& px = pixels[static_cast<size_t>(k)];
            values.push_back(static_cast<float>(px.level - light.a * px.floor - light.b));
        }
        own[i] = median_of(values);
        measured[i] = true;
    }
    light.offsets.assign(own.size(), 0.0f);
    std::vector<double> around;
    for (int row = 0; row < rows_; ++row) {
        for (int column = 0; column < columns_; ++column) {
            around.clear();
            for (int r = std::max(0, row - 1); r <= std::min(rows_ - 1, row + 1); ++r) {
                for (int c = std::max(0, column - 1); c <= std::min(columns_ - 1, column + 1);
                     ++c) {
                    const size_t index = static_cast<size_t>(r * columns_ + c);
                    if (measured[index]) around.push_back(own[index]);
                }
            }
            if (around.empty()) continue;
            const auto middle = around.begin() + static_cast<std::ptrdiff_t>(around.size() / 2);
            std::nth_element(around.begin(), middle, around.end());
            light.offsets[static_cast<size_t>(row * columns_ + column)] =
                std::clamp(static_cast<float>(*middle), -largest_offset, largest_offset);
        }
    }
    return light;
}

void LightCells::apply(const cv::Mat& plane, const FrameLight& light, double offset, cv::Mat& out,
                       bool sparse) const {
    out.create(plane.size(), CV_8UC1);
    for_each_cell(sparse, light, [&](const cv::Rect& box, double shift, int) {
        plane(box).convertTo(out(box), CV_8U, light.a, shift + offset);
    });
}

void LightCells::excess_below(const cv::Mat& plane, const cv::Mat& frame, const FrameLight& light,
                              double margin, cv::Mat& out) const {
    lit_excess(plane, frame, light, -margin, true, out);
}

void LightCells::excess_above(const cv::Mat& plane, const cv::Mat& frame, const FrameLight& light,
                              double margin, cv::Mat& out) const {
    lit_excess(plane, frame, light, margin, false, out);
}

void LightCells::lit_excess(const cv::Mat& plane, const cv::Mat& frame, const FrameLight& light,
                            double offset, bool below, cv::Mat& out) const {
    out.create(plane.size(), CV_8UC1);
    const std::uint16_t slope = fixed_slope(light.a);
    // Each row of cells' lifts, pixel by pixel, so that a picture row is
    // one pass whatever cells it crosses.
    lifts_.create(rows_, plane.cols, CV_16SC1);
    for_each_cell(false, light, [&](const cv::Rect& box, double shift, int row) {
        lifts_.row(row).colRange(box.x, box.x + box.width).setTo(fixed_level(shift + offset));
    });
    for (int row = 0; row < rows_; ++row) {
        const cv::Rect band = cell(0, row, picture_);
        const auto* lifts = lifts_.ptr<std::int16_t>(row);
        for (int y = band.y; y < band.y + band.height; ++y) {
            const auto* p = plane.ptr<std::uint8_t>(y);
            const auto* f = frame.ptr<std::uint8_t>(y);
            auto* o = out.ptr<std::uint8_t>(y);
            if (below)
                excess_row<true>(p, f, lifts, plane.cols, slope, o);
            else
                excess_row<false>(p, f, lifts, plane.cols, slope, o);
        }
    }
}

void LightCells::remove(const cv::Mat& plane, const FrameLight& light, cv::Mat& out,
                        bool sparse) const {
    out.create(plane.size(), CV_8UC1);
    for_each_cell(sparse, light, [&](const cv::Rect& box, double shift, int) {
        plane(box).convertTo(out(box), CV_8U, 1.0 / light.a, -shift / light.a);
    });
}

}  // namespace velt
