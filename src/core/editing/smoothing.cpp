/*
 * Quiets a jittery track in two ways and measures how much path is left. Distance smoothing writes
 * records only for moves and established rests, so its output has gaps until restore_missing fills
 * them at the end. Step smoothing writes one record for each input record and needs no filling.
 * The smoothing test runs step smoothing on the raw track for each step, so no length builds on an
 * earlier result.
 */
#include "core/editing/smoothing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/common/bounded_number.hpp"
#include "core/editing/track_repair.hpp"
#include "core/track/step_length.hpp"

namespace velt {

namespace {

std::string three_decimals(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", value);
    return buffer;
}

}  // namespace

Result<Track> smoothen(const Track& track, int64_t radius, double time_limit, double duration) {
    if (auto usable = bounded_whole("Radius", radius, 0, max_smoothing_distance); !usable) {
        return error_of(usable);
    }
    if (track.empty()) return Track{};
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // along with zero and negative values.
    if (!(duration > 0.0) || !std::isfinite(duration)) {
        return Error{
            "The time limit needs the video's duration, which the data file does not "
            "hold; the track was not smoothed."};
    }
    if (track.size() == 1) return track;

    // With a limit of 5 s, a duration of 10 s and 300 records, the window is 150 records.
    const double n = static_cast<double>(track.size());
    // The number of records that `time_limit` seconds span; kept as a real
    // so that a huge limit cannot overflow an integer.
    const double window = std::trunc(time_limit / duration * n);
    const double r = static_cast<double>(radius);

    Coordinate anchor = track.front();
    bool resting = false;
    size_t last_move = 0;
    Track out;

    auto append_anchor_copy = [&](size_t i) {
        out.push_back(anchor);
        out.back().Frame_N = static_cast<int64_t>(i) + 1;
    };

    // While the position holds but the window has not run out, nothing is written: restore_missing
    // later repeats the record before the gap. With a window of 150, the rest begins at the 151st
    // record after the last move, since the comparison is strict.
    for (size_t i = 0; i < track.size(); ++i) {
        const Coordinate& p = track[i];
        if (step_length(p, anchor) > r) {
            anchor = p;
            out.push_back(p);
            last_move = i;
            resting = false;
        } else if (resting) {
            append_anchor_copy(i);
        } else if (static_cast<double>(i - last_move) > window) {
            append_anchor_copy(i);
            resting = true;
        }
    }
    // Reached with no output when no record left the radius and the window never ran out.
    if (out.empty()) return track;

    // Frames after the last recorded one stay at its position too, so the
    // result never ends before the track it replaces.
    int64_t last_frame = static_cast<int64_t>(track.size());
    for (const Coordinate& c : track) last_frame = std::max(last_frame, c.Frame_N);
    // Searches for the largest frame because a move keeps its own Frame_N while a resting copy is
    // numbered by its position, so the last element need not hold the largest.
    const int64_t last_out = std::max_element(out.begin(), out.end(), [](auto& a, auto& b) {
                                 return a.Frame_N < b.Frame_N;
                             })->Frame_N;
    if (last_out < last_frame) {
        Coordinate tail = anchor;
        tail.Frame_N = last_frame;
        out.push_back(std::move(tail));
    }
    return restore_missing(std::move(out));
}

Track smoothen2(const Track& track, double step) {
    if (track.empty()) return {};
    Track out{track.front()};
    out.reserve(track.size());
    double acc = 0.0;
    for (size_t j = 1; j < track.size(); ++j) {
        // Subtracting the step instead of resetting to zero carries the surplus over. With step 5
        // and distances of 3, the sum runs 3, 6 (move, 1 left), 4, 7 (move, 2 left). At most one
        // step is subtracted per record, so a long jump can let the next records move too.
        acc += step_length(track[j - 1], track[j]);
        if (acc > step) {
            out.push_back(track[j]);
            acc -= step;
        } else {
            out.push_back(out.back());
        }
        out.back().Frame_N = static_cast<int64_t>(j) + 1;
    }
    return out;
}

double get_coord_length(const Track& list, std::optional<double> coefficient) {
    return path_length(list) * coefficient.value_or(1.0);
}

SmoothingTest run_smoothing_test(const Track& track, double step, std::optional<double> coefficient,
                                 std::string_view units) {
    SmoothingTest test;
    test.lengths.push_back(get_coord_length(track, coefficient));
    // Steps by repeated addition, as the user reads them: S, 2S, ... 5S.
    double current = step;
    // With step 2 the five runs use 2, 4, 6, 8 and 10, which gives six lengths with the unsmoothed
    // one in front.
    for (int k = 0; k < 5; ++k) {
        test.lengths.push_back(get_coord_length(smoothen2(track, current), coefficient));
        current += step;
    }
    for (size_t i = 0; i < test.lengths.size(); ++i) {
        if (i > 0) test.text += "; ";
        test.text += three_decimals(test.lengths[i]);
    }
    test.title = "Smoothening start=" + three_decimals(step) + "; step=" + three_decimals(step) +
                 "; units=" + std::string(units);
    return test;
}

}  // namespace velt
