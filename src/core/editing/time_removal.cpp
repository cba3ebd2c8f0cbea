/*
 * Takes a stretch of records out of a track by overwriting their positions, and draws such a
 * stretch for the editor. Frame numbers become positions through frame_range_positions, and the
 * other functions work on these half-open ranges. Both removals go through repeat_over_range; only
 * the single-track one then fills missing frames.
 */
#include "core/editing/time_removal.hpp"

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <string>
#include <utility>
#include <vector>

#include "core/editing/track_repair.hpp"
#include "core/vid/picture_channels.hpp"

namespace velt {

Result<Track> remove_time_range(const Track& list, size_t start, size_t end) {
    if (list.empty()) return Track{};
    return restore_missing_measured(repeat_over_range(list, start, end));
}

Track repeat_over_range(Track list, size_t start, size_t end) {
    // Cutting the end first and then the start to it turns a reversed or far-off range into an
    // empty one: for 10 records, 12 to 20 becomes 10 to 10.
    end = std::min(end, list.size());
    start = std::min(start, end);
    if (start == end) return list;
    // The animal is taken to have stayed where it was last seen before the
    // range, or, for a range from the first record, where it is first seen after.
    const Coordinate& fill = start > 0           ? list[start - 1]
                             : end < list.size() ? list[end]
                                                 : list.back();
    const int64_t x = fill.X;
    const int64_t y = fill.Y;
    std::vector<bool> changed(list.size(), false);
    for (size_t i = start; i < end; ++i) {
        // Compared before the overwrite. A record already at the fill position stays unmarked, so
        // its Delta is measured again only if the record before it changed.
        changed[i] = list[i].X != x || list[i].Y != y;
        list[i].X = x;
        list[i].Y = y;
    }
    measure_changed_steps(list, changed);
    return list;
}

std::pair<size_t, size_t> frame_range_positions(const Track& list, int64_t first_frame,
                                                int64_t last_frame) {
    const auto from =
        std::lower_bound(list.begin(), list.end(), first_frame,
                         [](const Coordinate& c, int64_t frame) { return c.Frame_N < frame; });
    // Searching from the first result keeps the second from falling before it, even when
    // last_frame is below first_frame. For frames 1, 2, 4, 7 and the range 3 to 5 the result is
    // {2, 3}, the record of frame 4 alone.
    const auto to =
        std::upper_bound(from, list.end(), last_frame,
                         [](int64_t frame, const Coordinate& c) { return frame < c.Frame_N; });
    return {static_cast<size_t>(from - list.begin()), static_cast<size_t>(to - list.begin())};
}

Result<std::vector<Track>> remove_animal_time_range(std::vector<Track> tracks, int64_t animal,
                                                    size_t start, size_t end) {
    // Checked while still signed: animal 0 would otherwise turn into a huge index after the
    // subtraction and the cast.
    if (animal < 1 || animal > static_cast<int64_t>(tracks.size())) {
        return Error{"the data has no track of animal " + std::to_string(animal)};
    }
    Track& chosen = tracks[static_cast<size_t>(animal - 1)];
    chosen = repeat_over_range(std::move(chosen), start, end);
    return tracks;
}

cv::Mat draw_time_selection(const cv::Mat& background, const Track& list, size_t start,
                            size_t end) {
    auto converted = as_bgr(background);
    cv::Mat picture = converted ? *converted : background.clone();
    if (picture.empty()) return picture;
    end = std::min(end, list.size());
    if (start >= end) return picture;
    const size_t m = end - start;
    // A single record gives no line. With m = 4 the three lines get r = 0, 63 and 127, so the last
    // one stays short of full red.
    for (size_t i = 0; i + 1 < m; ++i) {
        const int r = static_cast<int>(static_cast<double>(i) / static_cast<double>(m) * 255.0);
        const Coordinate& from = list[start + i];
        const Coordinate& to = list[start + i + 1];
        cv::line(picture, cv::Point(static_cast<int>(from.X), static_cast<int>(from.Y)),
                 cv::Point(static_cast<int>(to.X), static_cast<int>(to.Y)),
                 cv::Scalar(255 - r, 0, r), 1);
    }
    return picture;
}

}  // namespace velt
