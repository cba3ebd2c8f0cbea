#include "core/editing/edit_merge.hpp"

#include <utility>

#include "core/editing/track_repair.hpp"

namespace velt {

Result<Track> merge_edited(Track all, Track edited) {
    if (edited.empty()) return all;
    bubble_sort(edited);
    bubble_sort(all);
    const int64_t first = edited.front().Frame_N;
    const int64_t last = edited.back().Frame_N;

    Track merged;
    merged.reserve(all.size() + edited.size());
    bool inserted = false;
    for (Coordinate& record : all) {
        if (record.Frame_N < first || record.Frame_N > last) {
            merged.push_back(std::move(record));
        } else if (!inserted) {
            merged.insert(merged.end(), std::make_move_iterator(edited.begin()),
                          std::make_move_iterator(edited.end()));
            inserted = true;
        }
    }
    return restore_missing(std::move(merged));
}

}  // namespace velt
