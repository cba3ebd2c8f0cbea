#pragma once
// Zone statistics: how long, how far and from when the animal was inside a
// polygonal zone drawn over the background, and how much of the zone its
// drawn path covers; and the same time and distance figures for the whole
// track. A sample stands for one frame.

#include <cstddef>
#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/geometry/polygon.hpp"
#include "core/track/calibration.hpp"
#include "core/track/coordinate.hpp"

namespace velt {

// The zone as the user sees it: a CV_8UC1 picture of `size`, 0 outside and
// non-zero where `polygon` fills `points` (two vertices give a one-pixel
// line). A polygon without vertices fills nothing.
cv::Mat zone_image(cv::Size size, const Polygon& points);

// Whether (x, y) lies in the zone of `zone` (a zone_image); a point outside
// the picture lies in no zone.
bool in_zone(const cv::Mat& zone, int64_t x, int64_t y);

// What a walk along the track finds inside a zone.
struct ZoneWalk {
    int64_t count = 0;            // samples inside
    double distance = 0;          // pixels, from each sample inside to the next one inside
    std::optional<size_t> first;  // index of the first sample inside

    bool operator==(const ZoneWalk&) const = default;
};

// Walks `track` in order and keeps the samples inside `zone`: after an exit
// and a re-entry the distance between the last sample inside and the first
// one inside again counts as a straight line.
ZoneWalk walk_zone(const cv::Mat& zone, const Track& track);

// The share of the zone's pixels, in percent, that the whole track touches
// when drawn as one-pixel lines between consecutive samples over a picture
// of the zone's size. A zone without pixels gives not-a-number.
double area_painted(const cv::Mat& zone, const Track& track);

// Draws the path through `samples` into `painted` (CV_8UC1) as area_painted
// draws it, in `value`: drawing the same samples again in 0 clears exactly
// what was drawn. Every pixel drawn lies in the bounding box of the samples.
void paint_path(cv::Mat& painted, std::span<const Coordinate> samples, uchar value);

// The pixels of `zone` within `within`, and those of them that are non-zero
// in `painted` (a picture of the zone's size).
struct CoveredPixels {
    int64_t zone = 0;
    int64_t covered = 0;
};
CoveredPixels count_covered(const cv::Mat& zone, const cv::Mat& painted, cv::Rect within);

// The header values that turn sample counts into seconds; blanks and
// carriage returns around them are ignored and a value that does not parse
// counts as 0.
struct TrackTiming {
    int64_t frames = 0;     // "Frames"
    double duration = 0.0;  // "Duration", seconds
};
TrackTiming track_timing(std::string_view data_text);

// Seconds from the start of the video to sample `index`:
// Duration × (index ÷ Frames), so 0 frames give infinity or not-a-number.
double seconds_at(const TrackTiming& timing, double index);

// `value` with three decimals; not-a-number as "NaN", infinities as "+Inf"
// and "-Inf", so that the sign of a NaN never shows.
std::string fixed3(double value);

// The "Stats" message of a zone:
// "Seconds: %.3f\nUnits (%s): %.3f\nEntrance (s): %s\nPath coverage: %.3f%",
// the entrance being "none" when no sample was inside.
std::string zone_stats_text(const ZoneWalk& walk, const TrackTiming& timing,
                            const Calibration& unit, double coverage);

// The "Stats" message of the zone `points` drawn on a picture of `size`, for
// `track` with the header and calibration of `data_text`. The records before
// the first found one (see leading_unfound) are left out of the walk and the
// coverage; the entrance still counts frames from the start of the track.
std::string zone_stats(const Polygon& points, cv::Size size, const Track& track,
                       std::string_view data_text);

// The "Stats" message of the whole track:
// "Seconds: %.3f\nUnits (%s): %.3f\nEntrance (s): %s", every sample counting
// as inside from the first found record on, which is the entrance; the
// entrance is "none" for a track without any found record.
std::string track_stats(const Track& track, std::string_view data_text);

}  // namespace velt
