#pragma once
// The activity of a track: the track cut into equal parts by sample count,
// the distance travelled within each part, a line graph of those distances
// and their CSV table.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <opencv2/core.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.hpp"
#include "core/track/coordinate.hpp"
#include "core/track/step_length.hpp"

namespace velt {

// One part of a track of N samples cut into P parts. With step = N ÷ P in
// double precision, part k spans start = k × step to end = step × (k + 1)
// and holds the samples from trunc(start) up to, not including, the first
// index at or beyond end (and N). Each holds at least one sample; where a
// boundary falls between two indices, the sample before it belongs to both
// parts it touches.
struct ActivityPart {
    double start = 0.0;
    double end = 0.0;
    size_t first = 0;     // index of the first sample
    size_t last = 0;      // index of the last sample
    double length = 0.0;  // the steps between the part's samples, in pixels times the factor

    bool operator==(const ActivityPart&) const = default;
};

// The parts of `track`; `parts` of 0 or below give none, and so does an
// empty track. The step from one part's last sample to the next part's first
// counts in neither part, and no step into a sample at or before index
// `measured_from` counts at all.
std::vector<ActivityPart> activity_parts(const Track& track, int64_t parts, double factor = 1.0,
                                         size_t measured_from = 0);

// The lengths of `parts`, in order.
std::vector<double> part_lengths(const std::vector<ActivityPart>& parts);

// One segment of the graph, from the end of part k - 1 to the end of part k.
struct ActivityLine {
    cv::Point from;
    cv::Point to;
    cv::Scalar colour;  // B, G, R, A

    bool operator==(const ActivityLine&) const = default;
};

// The segments of the graph of `parts` (of a track of `samples` samples) on
// a picture of `size`: x runs over the whole width with the sample index,
// y from the bottom (no movement) to the top (the largest length), and each
// segment is coloured by the level at its left end, blue low, red high. When
// no part has a positive length, the line lies along the bottom, all blue.
std::vector<ActivityLine> activity_lines(const std::vector<ActivityPart>& parts, size_t samples,
                                         cv::Size size);

struct ActivityGraph {
    std::vector<ActivityPart> parts;
    std::vector<ActivityLine> lines;
    cv::Mat picture;  // CV_8UC4, opaque white with the lines drawn 2 pixels wide
};

// Checks what the graph needs: a width and a height from 1 to
// max_picture_side, no more than max_parts parts, and a track with at least
// one sample.
Status check_activity(const Track& track, int64_t width, int64_t height, int64_t parts);

// The parts of `track` and their graph on a `width` x `height` picture. The
// parts cover the whole track, but lengths are measured from its first found
// record (see leading_unfound): the leading records add no movement.
Result<ActivityGraph> activity_graph(const Track& track, int64_t width, int64_t height,
                                     int64_t parts, double factor);

// The lengths as a list: each "%.3f", joined by ", ", between "[" and "]".
std::string activity_list_text(const std::vector<double>& lengths);

// The CSV table: "s;" and the unit without its carriage returns, then for
// each part k of P the time k ÷ P × `duration` and its length, both "%.3f",
// separated by ";" with decimal commas. Lines are joined by line feeds, with
// none after the last.
std::string activity_csv_text(const std::vector<double>& lengths, std::string_view unit,
                              double duration);

// Where the CSV of a name picked in the save dialog goes: a final ".png" is
// dropped, and ".csv" is appended unless the name then ends in it.
std::string activity_csv_path(std::string picked);

// Writes the CSV whole at activity_csv_path(`picked`) with the permission
// bits 0644. The picked file itself is never touched: picking an existing
// picture "graph.png" writes "graph.csv" and leaves the picture as it was.
// A name the user picked that is a device or a pipe is written into, never
// replaced.
Status write_activity_csv(const std::string& picked, const std::vector<double>& lengths,
                          std::string_view unit, double duration);

}  // namespace velt
