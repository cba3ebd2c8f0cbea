/*
 * Puts a track in frame order, fills its missing frames with copies of the record before, and
 * measures Delta again where positions changed. Both filling functions share restore, which can
 * also note which records it added; the measuring variant passes those notes to
 * measure_changed_steps.
 */
#include "core/editing/track_repair.hpp"

#include <algorithm>
#include <string>

#include "core/track/step_length.hpp"

namespace velt {

Track& bubble_sort(Track& list) {
    std::stable_sort(list.begin(), list.end(), [](const Coordinate& a, const Coordinate& b) {
        return a.Frame_N < b.Frame_N;
    });
    return list;
}

namespace {

// restore_missing; `filled`, when given, marks the records it added.
Result<Track> restore(Track list, std::vector<bool>* filled) {
    if (list.empty()) return list;
    bubble_sort(list);

    // After the sort the last record holds the largest frame number, so this one check limits how
    // many frames are filled up to it.
    const int64_t last_frame = list.back().Frame_N;
    if (last_frame > max_restored_frames) {
        return Error{"frame number " + std::to_string(last_frame) +
                     " is too large to fill the frames before it"};
    }

    Track result;
    // A negative last frame counts as 0, since casting it to size_t would ask for an enormous
    // reservation.
    const size_t expected = static_cast<size_t>(std::max<int64_t>(last_frame, 0)) + list.size();
    result.reserve(expected);
    if (filled) filled->reserve(expected);
    auto add = [&](Coordinate record, bool copy) {
        result.push_back(std::move(record));
        if (filled) filled->push_back(copy);
    };
    if (list.front().Frame_N != 1) {
        Coordinate first = list.front();
        first.Frame_N = 1;
        add(std::move(first), true);
    }
    // Frames 3 and 6 become 1, 2, 3, 4, 5, 6, with 1, 2, 4 and 5 marked as copies. A repeated
    // frame number leaves no gap, so both records stay.
    for (Coordinate& record : list) {
        // One pass fills every gap: copies of the previous record, one frame apart.
        if (!result.empty()) {
            // Taken by value because add appends to the same vector, and a reference into it would
            // dangle if the storage grew.
            const Coordinate previous = result.back();
            for (int64_t frame = previous.Frame_N + 1; frame < record.Frame_N; ++frame) {
                Coordinate copy = previous;
                copy.Frame_N = frame;
                add(std::move(copy), true);
            }
        }
        add(std::move(record), false);
    }
    return result;
}

}  // namespace

Result<Track> restore_missing(Track list) { return restore(std::move(list), nullptr); }

void measure_step(Track& track, size_t index) {
    if (index >= track.size()) return;
    track[index].Delta = index == 0 ? 0.0 : step_length(track[index - 1], track[index]);
}

void measure_changed_steps(Track& track, const std::vector<bool>& changed) {
    for (size_t i = 0; i < track.size(); ++i) {
        // `changed` may be shorter than the track; records beyond its end count as unchanged.
        // Measuring reads positions and writes only Delta, so one measurement does not affect the
        // next.
        const bool after_changed = i > 0 && i - 1 < changed.size() && changed[i - 1];
        if ((i < changed.size() && changed[i]) || after_changed) measure_step(track, i);
    }
}

Result<Track> restore_missing_measured(Track list) {
    std::vector<bool> filled;
    // The marks line up with the result by position because restore appends to both together.
    auto result = restore(std::move(list), &filled);
    if (result) measure_changed_steps(*result, filled);
    return result;
}

}  // namespace velt
