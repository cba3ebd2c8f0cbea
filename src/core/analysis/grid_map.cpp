#include "core/analysis/grid_map.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <string>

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

Result<cv::Mat> draw_map(const cv::Mat& background, const std::vector<Sect>& cells, MapKind kind,
                         size_t samples) {
    if (background.empty() || background.type() != CV_8UC1) {
        return Error{"The background for the map is not an 8-bit grey picture."};
    }
    cv::Mat drawn;
    cv::cvtColor(background, drawn, cv::COLOR_GRAY2BGRA);
    cv::resize(drawn, drawn, cv::Size(), 2, 2, cv::INTER_NEAREST);
    const cv::Mat plain = drawn.clone();

    int64_t largest = std::numeric_limits<int64_t>::min();
    for (const Sect& cell : cells) largest = std::max(largest, cell.N);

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
        cv::putText(drawn, text, {x, y}, text_font, scale, cv::Scalar(0, 0, 0, 255), 3);
        cv::putText(drawn, text, {x, y}, text_font, scale, cv::Scalar(255, 255, 255, 255), 1);
    }
    return blend_third(drawn, plain);
}

}  // namespace

cv::Mat blend_third(const cv::Mat& drawn, const cv::Mat& plain) {
    CV_Assert(drawn.type() == CV_8UC4 && plain.type() == CV_8UC4 && drawn.size() == plain.size());
    cv::Mat blended(drawn.size(), CV_8UC4);
    const size_t row_bytes = static_cast<size_t>(drawn.cols) * 4;
    for (int y = 0; y < drawn.rows; ++y) {
        const uchar* b1 = drawn.ptr<uchar>(y);
        const uchar* b2 = plain.ptr<uchar>(y);
        uchar* out = blended.ptr<uchar>(y);
        for (size_t i = 0; i < row_bytes; ++i) {
            const float value =
                static_cast<float>(b1[i]) * 0.33333334f + static_cast<float>(b2[i]) * 0.6666666f;
            out[i] = static_cast<uchar>(std::min(255.0f, value));
        }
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
    if (!cells) return Error{cells.error()};
    return draw_sector_map(background, sample_counts(*cells, track), track.size());
}

Result<cv::Mat> intersection_map(const cv::Mat& background, const Track& track, GridSize grid,
                                 int64_t minimum) {
    auto cells = cell_grid(background.size(), grid);
    if (!cells) return Error{cells.error()};
    return draw_intersection_map(background, crossing_counts(*cells, track, minimum));
}

}  // namespace velt
