#include "core/editing/track_repair.hpp"

#include <algorithm>
#include <string>

namespace velt {

Track& bubble_sort(Track& list) {
    std::stable_sort(list.begin(), list.end(), [](const Coordinate& a, const Coordinate& b) {
        return a.Frame_N < b.Frame_N;
    });
    return list;
}

Result<Track> restore_missing(Track list) {
    if (list.empty()) return list;
    bubble_sort(list);

    const int64_t last_frame = list.back().Frame_N;
    if (last_frame > max_restored_frames) {
        return Error{"frame number " + std::to_string(last_frame) +
                     " is too large to fill the frames before it"};
    }

    Track filled;
    filled.reserve(static_cast<size_t>(std::max<int64_t>(last_frame, 0)) + list.size());
    if (list.front().Frame_N != 1) {
        filled.push_back(list.front());
        filled.back().Frame_N = 1;
    }
    for (Coordinate& record : list) {
        // One pass fills every gap: copies of the previous record, one frame apart.
        if (!filled.empty()) {
            const Coordinate previous = filled.back();
            for (int64_t frame = previous.Frame_N + 1; frame < record.Frame_N; ++frame) {
                filled.push_back(previous);
                filled.back().Frame_N = frame;
            }
        }
        filled.push_back(std::move(record));
    }
    return filled;
}

}  // namespace velt
