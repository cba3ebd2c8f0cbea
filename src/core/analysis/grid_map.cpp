#include "core/analysis/grid_map.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace velt {

namespace {

constexpr double first_text_scale = 10.0;
constexpr double text_scale_step = 0.01;
constexpr int text_font = cv::FONT_HERSHEY_PLAIN;

enum class MapKind { sectors, intersections };

// v = trunc(N ÷ largest × 255): blue for nothing, red for the largest count.
// Without a positive largest count every cell is blue.
cv::Scalar cell_colour(int64_t n, int64_t largest) {
    const double v = largest > 0
                         ? std::trunc(static_cast<double>(n) / static_cast<double>(largest) * 255.0)
                         : 0.0;
    return {255.0 - v, 0.0, v, 255.0};
}

cv::Size text_size(const std::string& text, double scale) {
    int baseline = 0;
    return cv::getTextSize(text, text_font, scale, 1, &baseline);
}

// Lowers `scale` step by step until `text` is no wider than `width`. The
// scale carries over to the next cell, so it only ever decreases. It stops
// at the smallest step, as a scale of 0 or below has no size: a text that
// does not fit even then is not drawn.
std::optional<cv::Size> fit_text(const std::string& text, int width, double& scale) {
    cv::Size size = text_size(text, scale);
    while (size.width > width && scale > 1.5 * text_scale_step) {
        scale -= text_scale_step;
        size = text_size(text, scale);
    }
    if (size.width > width) return std::nullopt;
    return size;
}

std::string cell_text(MapKind kind, int64_t n, size_t samples) {
    char buffer[64];
    if (kind == MapKind::sectors) {
        const double share =
            samples > 0 ? static_cast<double>(n) / static_cast<double>(samples) * 100.0 : 0.0;
        std::snprintf(buffer, sizeof buffer, "%.1f%%", share);
    } else {
        std::snprintf(buffer, sizeof buffer, "[%lld]", static_cast<long long>(n));
    }
    return buffer;
}

void put_label(cv::Mat& picture, const std::string& text, cv::Point origin, double scale) {
    cv::putText(picture, text, origin, text_font, scale, cv::Scalar(0, 0, 0, 255), 3);
    cv::putText(picture, text, origin, text_font, scale, cv::Scalar(255, 255, 255, 255), 1);
}

// The pixels of a label relative to its origin. OpenCV draws text in fixed
// point from the integer origin, so a label away from the picture's edges
// looks the same wherever it is put: a grid of thousands of cells draws each
// different label once and copies its pixels, which is many times faster
// than drawing the thick strokes again.
struct Stamp {
    std::vector<cv::Point> black;
    std::vector<cv::Point> white;  // set after the black ones
    cv::Rect bounds;               // empty when the label must be drawn in place
};

Stamp make_stamp(const std::string& text, double scale) {
    const cv::Size size = text_size(text, scale);
    constexpr int margin = 16;
    const cv::Point origin(margin, 2 * size.height + margin);
    cv::Mat scratch =
        cv::Mat::zeros(3 * size.height + 2 * margin, size.width + 2 * margin, CV_8UC1);
    cv::putText(scratch, text, origin, text_font, scale, cv::Scalar(1), 3);
    cv::putText(scratch, text, origin, text_font, scale, cv::Scalar(2), 1);

    Stamp stamp;
    cv::Rect bounds;
    for (int y = 0; y < scratch.rows; ++y) {
        const uchar* row = scratch.ptr<uchar>(y);
        for (int x = 0; x < scratch.cols; ++x) {
            if (row[x] == 0) continue;
            // A stroke that reaches the scratch's edge may have been cut.
            if (x == 0 || y == 0 || x == scratch.cols - 1 || y == scratch.rows - 1) return {};
            const cv::Point offset = cv::Point(x, y) - origin;
            (row[x] == 1 ? stamp.black : stamp.white).push_back(offset);
            bounds |= cv::Rect(offset, cv::Size(1, 1));
        }
    }
    stamp.bounds = bounds;
    return stamp;
}

class Labels {
public:
    void put(cv::Mat& picture, const std::string& text, cv::Point origin, double scale) {
        const Stamp& stamp = stamp_of(text, scale);
        // A pixel of room on every side: no stroke of the label was cut.
        const cv::Rect inner(1, 1, picture.cols - 2, picture.rows - 2);
        const cv::Rect placed = stamp.bounds + origin;
        if (stamp.bounds.empty() || (placed & inner) != placed) {
            put_label(picture, text, origin, scale);
            return;
        }
        for (cv::Point p : stamp.black) picture.at<cv::Vec4b>(origin + p) = {0, 0, 0, 255};
        for (cv::Point p : stamp.white) picture.at<cv::Vec4b>(origin + p) = {255, 255, 255, 255};
    }

private:
    const Stamp& stamp_of(const std::string& text, double scale) {
        if (scale != scale_) {
            stamps_.clear();
            scale_ = scale;
        }
        auto found = stamps_.find(text);
        if (found == stamps_.end()) found = stamps_.emplace(text, make_stamp(text, scale)).first;
        return found->second;
    }

    double scale_ = 0.0;
    std::unordered_map<std::string, Stamp> stamps_;
};

// b1 × 0.33333334 + b2 × 0.6666666 in single precision, truncated, for every
// pair of bytes: [b1 × 256 + b2].
const std::array<uchar, 256 * 256>& third_table() {
    static const auto table = [] {
        std::array<uchar, 256 * 256> t{};
        for (int b1 = 0; b1 < 256; ++b1) {
            for (int b2 = 0; b2 < 256; ++b2) {
                const float value = static_cast<float>(b1) * 0.33333334f;
                const float rest = static_cast<float>(b2) * 0.6666666f;
                t[static_cast<size_t>(b1 * 256 + b2)] =
                    static_cast<uchar>(std::min(255.0f, value + rest));
            }
        }
        return t;
    }();
    return table;
}

// The grey picture at twice its size as opaque BGRA, each pixel 2 x 2.
cv::Mat doubled_bgra(const cv::Mat& grey) {
    cv::Mat doubled(grey.rows * 2, grey.cols * 2, CV_8UC4);
    for (int y = 0; y < grey.rows; ++y) {
        const uchar* g = grey.ptr<uchar>(y);
        cv::Vec4b* top = doubled.ptr<cv::Vec4b>(2 * y);
        for (int x = 0; x < grey.cols; ++x) {
            top[2 * x] = top[2 * x + 1] = cv::Vec4b(g[x], g[x], g[x], 255);
        }
        doubled.row(2 * y).copyTo(doubled.row(2 * y + 1));
    }
    return doubled;
}

// blend_third of `drawn` over the doubled BGRA of `grey`, in place.
void blend_over_grey(cv::Mat& drawn, const cv::Mat& grey) {
    const auto& table = third_table();
    for (int y = 0; y < drawn.rows; ++y) {
        const uchar* g = grey.ptr<uchar>(y / 2);
        uchar* b = drawn.ptr<uchar>(y);
        for (int x = 0; x < drawn.cols; ++x, b += 4) {
            const size_t plain = g[x / 2];
            b[0] = table[b[0] * 256u + plain];
            b[1] = table[b[1] * 256u + plain];
            b[2] = table[b[2] * 256u + plain];
            b[3] = table[b[3] * 256u + 255u];
        }
    }
}

Result<cv::Mat> draw_map(const cv::Mat& background, const std::vector<Sect>& cells, MapKind kind,
                         size_t samples) {
    if (background.empty() || background.type() != CV_8UC1) {
        return Error{"The background for the map is not an 8-bit grey picture."};
    }
    cv::Mat drawn = doubled_bgra(background);

    int64_t largest = std::numeric_limits<int64_t>::min();
    for (const Sect& cell : cells) largest = std::max(largest, cell.N);

    Labels labels;
    double scale = first_text_scale;
    for (const Sect& cell : cells) {
        if (kind == MapKind::intersections && cell.N < 0) continue;
        const int x0 = 2 * cell.Box[0];
        const int y0 = 2 * cell.Box[1];
        const int x1 = 2 * cell.Box[2];
        const int y1 = 2 * cell.Box[3];
        const std::vector<std::vector<cv::Point>> rectangle = {
            {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
        cv::fillPoly(drawn, rectangle, cell_colour(cell.N, largest));

        const std::string text = cell_text(kind, cell.N, samples);
        const auto size = fit_text(text, x1 - x0, scale);
        if (!size) continue;
        const int x = x0 + (x1 - x0) / 2 - size->width / 2;
        const int middle = y0 + (y1 - y0) / 2;
        const int y = kind == MapKind::sectors ? middle - size->height / 2 : middle;
        labels.put(drawn, text, {x, y}, scale);
    }
    blend_over_grey(drawn, background);
    return drawn;
}

}  // namespace

cv::Mat blend_third(const cv::Mat& drawn, const cv::Mat& plain) {
    CV_Assert(drawn.type() == CV_8UC4 && plain.type() == CV_8UC4 && drawn.size() == plain.size());
    const auto& table = third_table();
    cv::Mat blended(drawn.size(), CV_8UC4);
    const size_t row_bytes = static_cast<size_t>(drawn.cols) * 4;
    for (int y = 0; y < drawn.rows; ++y) {
        const uchar* b1 = drawn.ptr<uchar>(y);
        const uchar* b2 = plain.ptr<uchar>(y);
        uchar* out = blended.ptr<uchar>(y);
        for (size_t i = 0; i < row_bytes; ++i) out[i] = table[b1[i] * 256u + b2[i]];
    }
    return blended;
}

Result<cv::Mat> draw_sector_map(const cv::Mat& background, const std::vector<Sect>& cells,
                                size_t samples) {
    return draw_map(background, cells, MapKind::sectors, samples);
}

Result<cv::Mat> draw_intersection_map(const cv::Mat& background, const std::vector<Sect>& cells) {
    return draw_map(background, cells, MapKind::intersections, 0);
}

Result<cv::Mat> sector_map(const cv::Mat& background, const Track& track, GridSize grid) {
    auto cells = cell_grid(background.size(), grid);
    if (!cells) return error_of(cells);
    return draw_sector_map(background, sample_counts(*cells, track), track.size());
}

Result<cv::Mat> intersection_map(const cv::Mat& background, const Track& track, GridSize grid,
                                 int64_t minimum) {
    auto cells = cell_grid(background.size(), grid);
    if (!cells) return error_of(cells);
    return draw_intersection_map(background, crossing_counts(*cells, track, minimum));
}

}  // namespace velt
