/*
 * Cuts a track into equal shares by sample count, measures the path inside each share and presents
 * the lengths as a picture or as text. activity_graph checks its arguments first, then passes the
 * parts to activity_lines and draws the resulting segments on a white picture. The list and CSV
 * functions work on bare lengths, such as part_lengths extracts, and need no track or picture.
 */
#include "core/analysis/activity.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <opencv2/imgproc.hpp>
#include <utility>

#include "core/analysis/zone_stats.hpp"
#include "core/common/bounded_number.hpp"
#include "core/common/file_io.hpp"
#include "core/track/leading_frames.hpp"
#include "core/track/step_length.hpp"

namespace velt {

namespace {

// The height of a length on the graph, from 0 to 1. Without a positive
// finite largest length (no movement, or a factor of 0 or below) every part
// lies at 0 rather than dividing by it.
double level(double length, double largest) {
    if (!(largest > 0.0) || !std::isfinite(largest)) return 0.0;
    const double v = length / largest;
    // The comparison is false for NaN as well as for a negative quotient, so both become 0 before
    // the callers turn the level into pixels.
    return v >= 0.0 ? v : 0.0;
}

int truncated(double value) { return static_cast<int>(std::trunc(value)); }

Result<cv::Mat> white_picture(cv::Size size) {
    // Both handlers are empty so that either way of running out of memory falls through to the one
    // message below.
    try {
        return cv::Mat(size, CV_8UC4, cv::Scalar(255, 255, 255, 255));
    } catch (const cv::Exception&) {
    } catch (const std::bad_alloc&) {
    }
    return Error{"There is not enough memory for a graph of " + std::to_string(size.width) + " x " +
                 std::to_string(size.height) + " pixels."};
}

std::string with_decimal_comma(std::string text) {
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

}  // namespace

std::vector<ActivityPart> activity_parts(const Track& track, int64_t parts, double factor,
                                         size_t measured_from) {
    std::vector<ActivityPart> result;
    if (parts <= 0 || track.empty()) return result;
    const size_t n = track.size();
    const double count = static_cast<double>(parts);
    // With 10 samples and 4 parts the step is 2.5. Part 0 spans 0 to 2.5 and holds samples 0 to 2,
    // part 1 spans 2.5 to 5 and holds 2 to 4, part 2 begins at 5. Sample 2 is shared, while the
    // step from 4 to 5 counts in neither part.
    const double step = static_cast<double>(n) / count;
    result.reserve(static_cast<size_t>(parts));
    for (int64_t k = 0; k < parts; ++k) {
        ActivityPart part;
        part.start = static_cast<double>(k) * step;
        part.end = step * static_cast<double>(k + 1);
        // The cap keeps the index inside the track should rounding lift a start to n. With more
        // parts than samples, neighbouring parts can hold the same single sample.
        part.first = std::min(static_cast<size_t>(part.start), n - 1);
        part.last = part.first;
        while (part.last + 1 < n && static_cast<double>(part.last + 1) < part.end) ++part.last;
        // Starting the span at measured_from drops the step into that sample. For samples 5 to 7
        // and measured_from 6, only the step from 6 to 7 counts; a part that ends before
        // measured_from keeps length 0.
        const size_t from = std::max(part.first, measured_from);
        if (from <= part.last) {
            part.length =
                path_length(std::span(track).subspan(from, part.last - from + 1)) * factor;
        }
        result.push_back(part);
    }
    return result;
}

std::vector<double> part_lengths(const std::vector<ActivityPart>& parts) {
    std::vector<double> lengths;
    lengths.reserve(parts.size());
    for (const ActivityPart& part : parts) lengths.push_back(part.length);
    return lengths;
}

std::vector<ActivityLine> activity_lines(const std::vector<ActivityPart>& parts, size_t samples,
                                         cv::Size size) {
    std::vector<ActivityLine> lines;
    // A segment joins two neighbouring parts, so a single part draws nothing. Zero samples would
    // make the divisions by n below meaningless.
    if (parts.size() < 2 || samples == 0) return lines;
    double largest = 0.0;
    for (const ActivityPart& part : parts) largest = std::max(largest, part.length);
    const double n = static_cast<double>(samples);
    const double width = size.width;
    const double height = size.height;
    lines.reserve(parts.size() - 1);
    for (size_t k = 1; k < parts.size(); ++k) {
        const double before = level(parts[k - 1].length, largest);
        const double now = level(parts[k].length, largest);
        ActivityLine line;
        // Part k starts where part k - 1 ends, so each segment begins at the point where the
        // previous one stopped. With 10 samples, 4 parts and a width of 200, the first segment
        // runs from x = 50 to x = 100. Picture rows count downwards, hence the subtraction from
        // the height.
        line.from = {truncated(parts[k].start / n * width),
                     size.height - truncated(before * height)};
        line.to = {truncated(parts[k].end / n * width), size.height - truncated(now * height)};
        // A level of 0.25 at the left end gives blue 191 and red 63.
        line.colour = {std::trunc(255.0 - before * 255.0), 0.0, std::trunc(before * 255.0), 255.0};
        lines.push_back(line);
    }
    return lines;
}

// The first failing check decides the message: width, height, number of parts, then the empty
// track.
Status check_activity(const Track& track, int64_t width, int64_t height, int64_t parts) {
    if (auto usable = bounded_whole("Width", width, 1, max_picture_side); !usable) {
        return error_of(usable);
    }
    if (auto usable = bounded_whole("Height", height, 1, max_picture_side); !usable) {
        return error_of(usable);
    }
    // No parts is a white graph and an empty table, as it always was; only
    // a number of parts too large to list is refused.
    if (parts > max_parts) return Error{whole_bound_message("Parts", 1, max_parts)};
    if (track.empty()) return Error{"The track is empty: there is no activity to show."};
    return {};
}

Result<ActivityGraph> activity_graph(const Track& track, int64_t width, int64_t height,
                                     int64_t parts, double factor) {
    if (Status checked = check_activity(track, width, height, parts); !checked) {
        return error_of(checked);
    }
    // Narrowing to int relies on check_activity having bounded both sides just before.
    const cv::Size size(static_cast<int>(width), static_cast<int>(height));
    auto picture = white_picture(size);
    if (!picture) return error_of(picture);
    ActivityGraph graph;
    graph.picture = std::move(*picture);
    // The parts stay equal shares of the whole video; only the jump from where
    // the tracker started to where it first found the animal goes unmeasured.
    graph.parts = activity_parts(track, parts, factor, leading_unfound(track));
    graph.lines = activity_lines(graph.parts, track.size(), size);
    for (const ActivityLine& line : graph.lines) {
        cv::line(graph.picture, line.from, line.to, line.colour, 2);
    }
    return graph;
}

// The numbers keep their decimal points here, since the comma separates the items; no lengths give
// "[]".
std::string activity_list_text(const std::vector<double>& lengths) {
    std::string text = "[";
    for (size_t k = 0; k < lengths.size(); ++k) {
        if (k > 0) text += ", ";
        text += fixed3(lengths[k]);
    }
    return text + "]";
}

std::string activity_csv_text(const std::vector<double>& lengths, std::string_view unit,
                              double duration) {
    std::string text = "s;";
    for (char c : unit) {
        if (c != '\r') text += c;
    }
    const double parts = static_cast<double>(lengths.size());
    for (size_t k = 0; k < lengths.size(); ++k) {
        // Each row carries the time at which its part starts: 4 parts over 60 seconds give 0, 15,
        // 30 and 45. Without lengths the loop is skipped, so the zero divisor is not used.
        const double time = static_cast<double>(k) / parts * duration;
        text += '\n';
        text += with_decimal_comma(fixed3(time));
        text += ';';
        text += with_decimal_comma(fixed3(lengths[k]));
    }
    return text;
}

std::string activity_csv_path(std::string picked) {
    // "graph.png" becomes "graph.csv", and so does "graph.csv.png", because the second test sees
    // the shortened name. The match is case-sensitive: "graph.PNG" becomes "graph.PNG.csv".
    if (picked.size() > 3 && picked.ends_with(".png")) picked.resize(picked.size() - 4);
    if (!picked.ends_with(".csv")) picked += ".csv";
    return picked;
}

Status write_activity_csv(const std::string& picked, const std::vector<double>& lengths,
                          std::string_view unit, double duration) {
    return write_output_file(activity_csv_path(picked), activity_csv_text(lengths, unit, duration),
                             std::filesystem::perms(0644));
}

}  // namespace velt
