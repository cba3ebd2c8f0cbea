/*
 * Measures a track against a zone picture and formats the figures as message text. The zone is a
 * byte mask that walk_zone samples for time and distance, while area_painted draws the path on a
 * second mask of the same size and counts the overlap. Sample counts and indexes become seconds
 * only at the end, through the timing read from the data file's header. zone_stats and track_stats
 * both leave the leading unfound records out of the measuring, yet keep the entrance on the time
 * scale of the whole track.
 */
#include "core/analysis/zone_stats.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <opencv2/imgproc.hpp>

#include "core/common/number_text.hpp"
#include "core/common/text_lines.hpp"
#include "core/geometry/picked_geometry.hpp"
#include "core/track/data_file.hpp"
#include "core/track/leading_frames.hpp"
#include "core/track/step_length.hpp"

namespace velt {

namespace {

// Coordinates come from text files; clamp instead of wrapping around
// (cv::saturate_cast<int> of a double does not saturate: it rounds to INT_MIN).
int drawn_coordinate(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

cv::Point drawn_point(const Coordinate& c) {
    return {drawn_coordinate(c.X), drawn_coordinate(c.Y)};
}

std::string stats_text(double seconds, const Calibration& unit, double distance,
                       const std::string& entrance) {
    return "Seconds: " + fixed3(seconds) + "\nUnits (" + unit.unit +
           "): " + fixed3(distance * unit.factor) + "\nEntrance (s): " + entrance;
}

}  // namespace

cv::Mat zone_image(cv::Size size, const Polygon& points) {
    cv::Mat zone(size, CV_8UC1, cv::Scalar(0));
    polygon(zone, {points});
    return zone;
}

bool in_zone(const cv::Mat& zone, int64_t x, int64_t y) {
    // The bounds are checked on the 64-bit values, before the casts to int below could change them
    // and before at() reads the pixel.
    if (x < 0 || y < 0 || x >= zone.cols || y >= zone.rows) return false;
    return zone.at<uchar>(static_cast<int>(y), static_cast<int>(x)) != 0;
}

// prev is the last sample inside, not the previous sample of the track, so an excursion adds one
// straight step. With samples 0, 1 and 4 inside, the distance is step 0 to 1 plus step 1 to 4, the
// count 3 and first 0.
ZoneWalk walk_zone(const cv::Mat& zone, const Track& track) {
    ZoneWalk walk;
    const Coordinate* prev = nullptr;
    for (size_t i = 0; i < track.size(); ++i) {
        const Coordinate& sample = track[i];
        if (!in_zone(zone, sample.X, sample.Y)) continue;
        if (prev) {
            walk.distance += step_length(*prev, sample);
        } else {
            walk.first = i;
        }
        ++walk.count;
        prev = &sample;
    }
    return walk;
}

double area_painted(const cv::Mat& zone, const Track& track) {
    cv::Mat painted(zone.size(), CV_8UC1, cv::Scalar(0));
    paint_path(painted, track, 255);
    const CoveredPixels pixels = count_covered(zone, painted, cv::Rect({0, 0}, zone.size()));
    // The division is done in double, so a zone without pixels gives 0 ÷ 0, not-a-number, instead
    // of an integer division by zero.
    return 100.0 * static_cast<double>(pixels.covered) / static_cast<double>(pixels.zone);
}

void paint_path(cv::Mat& painted, std::span<const Coordinate> samples, uchar value) {
    // Writing i + 1 < size() keeps an empty track from wrapping around, as size() - 1 would. A
    // single sample has no segment and draws nothing.
    for (size_t i = 0; i + 1 < samples.size(); ++i) {
        cv::line(painted, drawn_point(samples[i]), drawn_point(samples[i + 1]), cv::Scalar(value),
                 1);
    }
}

CoveredPixels count_covered(const cv::Mat& zone, const cv::Mat& painted, cv::Rect within) {
    // Cropping to the picture first lets callers pass a box that sticks out of it, since taking a
    // view beyond a matrix's borders throws. The same box then cuts `painted`, which must
    // therefore have the zone's size.
    within &= cv::Rect({0, 0}, zone.size());
    if (within.empty()) return {};
    const cv::Mat in_zone = zone(within);
    // Non-zero exactly where both are.
    cv::Mat both;
    cv::min(in_zone, painted(within), both);
    return {cv::countNonZero(in_zone), cv::countNonZero(both)};
}

TrackTiming track_timing(std::string_view data_text) {
    // A file saved with carriage returns keeps them at the end of its values.
    TrackTiming timing;
    timing.frames = parse_integer(trim_blanks(get_variable(data_text, "Frames"))).value_or(0);
    timing.duration = real_or_zero(trim_blanks(get_variable(data_text, "Duration")));
    return timing;
}

double seconds_at(const TrackTiming& timing, double index) {
    // The index is divided as a double: with 300 frames in 10 seconds, index 150 gives 5 seconds.
    return timing.duration * (index / static_cast<double>(timing.frames));
}

std::string fixed3(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
    // The first call only measures: 1.5 needs 5 characters for "1.500". The second call gets one
    // byte more for the terminator, which lands on the string's own.
    const int size = std::snprintf(nullptr, 0, "%.3f", value);
    std::string text(static_cast<size_t>(size), '\0');
    std::snprintf(text.data(), text.size() + 1, "%.3f", value);
    return text;
}

std::string zone_stats_text(const ZoneWalk& walk, const TrackTiming& timing,
                            const Calibration& unit, double coverage) {
    const std::string entrance =
        walk.first ? fixed3(seconds_at(timing, static_cast<double>(*walk.first))) : "none";
    return stats_text(seconds_at(timing, static_cast<double>(walk.count)), unit, walk.distance,
                      entrance) +
           "\nPath coverage: " + fixed3(coverage) + "%";
}

std::string zone_stats(const Polygon& points, cv::Size size, const Track& track,
                       std::string_view data_text) {
    const cv::Mat zone = zone_image(size, points);
    const size_t leading = leading_unfound(track);
    const Track found = without_leading_unfound(track);
    ZoneWalk walk = walk_zone(zone, found);
    // The entrance stays a time in the video: indexes of the whole track.
    if (walk.first) *walk.first += leading;
    return zone_stats_text(walk, track_timing(data_text), calibration(data_text),
                           area_painted(zone, found));
}

std::string track_stats(const Track& track, std::string_view data_text) {
    const TrackTiming timing = track_timing(data_text);
    const size_t leading = leading_unfound(track);
    const std::span<const Coordinate> found = std::span(track).subspan(leading);
    double distance = 0.0;
    for (size_t i = 0; i + 1 < found.size(); ++i) distance += step_length(found[i], found[i + 1]);
    // The first found sample has index `leading` in the whole track, so the entrance is the time
    // that passed before it.
    const std::string entrance =
        found.empty() ? "none" : fixed3(seconds_at(timing, static_cast<double>(leading)));
    return stats_text(seconds_at(timing, static_cast<double>(found.size())), calibration(data_text),
                      distance, entrance);
}

}  // namespace velt
