#pragma once
// The track image: a track drawn over its video's background as a polyline
// whose colour runs from blue at the start to red at the end.

#include <cstddef>
#include <opencv2/core.hpp>
#include <vector>

#include "core/common/result.hpp"
#include "core/track/coordinate.hpp"

namespace velt {

// Colour (B, G, R) of segment `segment` (from entry i to i + 1) of a track of
// `count` entries: x = i / count * 255, colour (trunc(255 - x), 0, trunc(x)).
// The first segment is pure blue; the ramp depends on `count`.
cv::Scalar ramp_colour(size_t segment, size_t count);

// Draws `track` onto the 3-channel `image`, one line per segment in its ramp
// colour, with every coordinate multiplied by `scale`. Fewer than two entries
// draw nothing.
void draw_ramp(cv::Mat& image, const Track& track, int scale = 1, int thickness = 1);

// The background (8-bit grey or BGR) as a new BGR picture with `track` drawn
// over it, thickness 1, from its first found record on (see leading_unfound):
// the ramp runs over the drawn records. Fails on an empty or otherwise
// unusable background.
Result<cv::Mat> draw_track(const cv::Mat& background, const Track& track);

// The higher-quality drawing for saving: the background enlarged 4 times, the
// track drawn at 4 times its coordinates with thickness 2, and the picture
// reduced back to the background's own size. Leading records are left out as
// in draw_track.
Result<cv::Mat> draw_track_big(const cv::Mat& background, const Track& track);

// Every track of `tracks` over the background, in order, each with its own
// ramp and without its leading records.
Result<cv::Mat> draw_tracks(const cv::Mat& background, const std::vector<Track>& tracks);

// The background as a new BGR picture; fails on an empty background or one
// that is neither 8-bit grey nor 8-bit BGR.
Result<cv::Mat> background_to_bgr(const cv::Mat& background);

}  // namespace velt
