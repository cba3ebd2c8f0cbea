#pragma once
// The pictures of a study report: each track over its video's background,
// each track's occupancy as a heat map on one colour scale for the whole
// study, that scale, and a chart per zone of the values of every file in
// every time bin. All are drawn with OpenCV at a small size, so a page of a
// thousand trials stays light.

#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "core/analysis/study_zones.hpp"
#include "core/analysis/zone_stats.hpp"
#include "core/track/coordinate.hpp"

namespace velt {

// The long side of every picture of a track, in pixels: small videos are
// enlarged to it and large ones reduced.
inline constexpr int report_picture_side = 240;
// The side of a heat map's cells, in pixels of the picture.
inline constexpr int report_cell_side = 6;

// How a track's picture maps the video's pixels.
struct ReportCanvas {
    cv::Mat grey;  // the background at the picture's size (CV_8UC1)
    double scale = 1.0;
    std::vector<std::vector<cv::Point>> outlines;  // of the zones, in picture pixels
};

// The canvas for a video picture of `picture` pixels: `background` (grey,
// that size) reduced or enlarged, or a plain grey field without one, with
// the outlines of `zones` (filled on that picture).
ReportCanvas report_canvas(const cv::Mat& background, cv::Size picture,
                           const std::vector<FilledZone>& zones);

// The track (from its first found record) over the canvas in the track
// image's colours, blue at its start to red at its end, the zones in yellow.
cv::Mat track_picture(const ReportCanvas& canvas, const Track& track);

// Seconds in each cell of report_cell_side pixels of the canvas (CV_64FC1),
// each found sample counting the time of a frame; samples outside the
// picture are in no cell.
cv::Mat occupancy(const ReportCanvas& canvas, const Track& track, const TrackTiming& timing);

// The colour of `seconds` on the study's scale up to `most` seconds: the
// square root of the share, so that the short stays of a walk still show
// beside a long rest.
cv::Vec3b heat_colour(double seconds, double most);

// The occupancy over the canvas: cells with time in the scale's colours,
// the others showing the background, the zones in white.
cv::Mat heat_picture(const ReportCanvas& canvas, const cv::Mat& seconds, double most);

// The scale from 0 to `most` seconds, with its marks.
cv::Mat heat_scale(double most);

// A chart of one measure: one column per bin (labelled by `bins`), a dot
// per file (`values[file][bin]`, NaN for none) and a bar at their mean.
cv::Mat bin_chart(const std::string& title, const std::vector<std::string>& bins,
                  const std::vector<std::vector<double>>& values);

}  // namespace velt
