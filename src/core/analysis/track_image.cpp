/*
 * Draws tracks as coloured lines over a background picture, at its own size or enlarged and
 * reduced again for smoother edges. Both ways turn the background into BGR first, drop the leading
 * unfound records and leave the lines to draw_ramp. Since the records are dropped before drawing,
 * the colours spread over the found part alone.
 */
#include "core/analysis/track_image.hpp"

#include <cmath>
#include <opencv2/imgproc.hpp>

#include "core/track/leading_frames.hpp"
#include "core/vid/picture_channels.hpp"

namespace velt {

namespace {

cv::Point scaled_point(const Coordinate& c, int scale) {
    // Coordinates come from text files; saturate instead of wrapping around.
    return {cv::saturate_cast<int>(static_cast<double>(c.X) * scale),
            cv::saturate_cast<int>(static_cast<double>(c.Y) * scale)};
}

}  // namespace

// For 4 entries the three segments get (255, 0, 0), (191, 0, 63) and (127, 0, 127). The last
// segment is count - 2, so pure red is approached on long tracks but not reached. `count` must not
// be 0.
cv::Scalar ramp_colour(size_t segment, size_t count) {
    const double x = static_cast<double>(segment) / static_cast<double>(count) * 255.0;
    return {std::trunc(255.0 - x), 0.0, std::trunc(x)};
}

void draw_ramp(cv::Mat& image, const Track& track, int scale, int thickness) {
    const size_t n = track.size();
    // Written as i + 1 < n because n - 1 would wrap around for an empty track.
    for (size_t i = 0; i + 1 < n; ++i) {
        cv::line(image, scaled_point(track[i], scale), scaled_point(track[i + 1], scale),
                 ramp_colour(i, n), thickness);
    }
}

Result<cv::Mat> background_to_bgr(const cv::Mat& background) {
    if (background.empty()) return Error{"there is no background picture to draw on"};
    if (background.type() != CV_8UC1 && background.type() != CV_8UC3)
        return Error{"the background picture is neither 8-bit grey nor 8-bit colour"};
    return as_bgr(background);
}

Result<cv::Mat> draw_track(const cv::Mat& background, const Track& track) {
    return draw_tracks(background, {track});
}

Result<cv::Mat> draw_tracks(const cv::Mat& background, const std::vector<Track>& tracks) {
    auto image = background_to_bgr(background);
    if (!image) return image;
    // No line from the picture's corner to where the animal was first found.
    for (const Track& track : tracks) draw_ramp(*image, without_leading_unfound(track));
    return image;
}

Result<cv::Mat> draw_track_big(const cv::Mat& background, const Track& track) {
    constexpr int factor = 4;
    // Tested before the enlargement, as cv::resize throws on an empty picture and the check in
    // background_to_bgr would come too late.
    if (background.empty()) return Error{"there is no background picture to draw on"};
    // Drawing on the enlarged picture and reducing it smooths the line's edges.
    cv::Mat big;
    cv::resize(background, big, cv::Size(), factor, factor, cv::INTER_LINEAR);
    auto image = background_to_bgr(big);
    if (!image) return image;
    draw_ramp(*image, without_leading_unfound(track), factor, 2);
    cv::Mat result;
    // Given the background's size and not a factor, so the result matches it exactly.
    cv::resize(*image, result, background.size(), 0, 0, cv::INTER_LINEAR);
    return result;
}

}  // namespace velt
