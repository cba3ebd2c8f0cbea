#include "core/editing/time_removal.hpp"

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <string>
#include <utility>

#include "core/editing/track_repair.hpp"
#include "core/vid/picture_channels.hpp"

namespace velt {

Result<Track> remove_time_range(const Track& list, size_t start, size_t end) {
    if (list.empty()) return Track{};
    end = std::min(end, list.size());
    start = std::min(start, end);
    const auto start_at = list.begin() + static_cast<std::ptrdiff_t>(start);
    const auto end_at = list.begin() + static_cast<std::ptrdiff_t>(end);

    Track kept;
    kept.reserve(list.size() - (end - start) + 1);
    kept.insert(kept.end(), list.begin(), start_at);
    kept.insert(kept.end(), end_at, list.end());
    const Coordinate& last = list.back();
    if (kept.empty() || kept.back().Frame_N != last.Frame_N) kept.push_back(last);
    return restore_missing(std::move(kept));
}

Track repeat_over_range(Track list, size_t start, size_t end) {
    end = std::min(end, list.size());
    start = std::min(start, end);
    if (start == end) return list;
    // The same position that remove_time_range gives each removed frame.
    const Coordinate fill = start > 0           ? list[start - 1]
                            : end < list.size() ? list[end]
                                                : list.back();
    const size_t last = list.size() - 1;
    for (size_t i = start; i < end && i < last; ++i) {
        const int64_t frame = list[i].Frame_N;
        list[i] = fill;
        list[i].Frame_N = frame;
    }
    return list;
}

Result<std::vector<Track>> remove_animal_time_range(std::vector<Track> tracks, int64_t animal,
                                                    size_t start, size_t end) {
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
