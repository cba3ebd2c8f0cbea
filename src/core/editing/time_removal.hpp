#pragma once
// Correcting a track by time: a range of consecutive records is removed and
// its frames are filled again by repeating the last position before it, so
// that the animal is taken to have stayed there and the track keeps its
// length.

#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

#include "core/common/result.hpp"
#include "core/track/coordinate.hpp"

namespace velt {

// `list` without the records at positions start to end - 1 (0-based; a
// range reaching past the end is cut there), the frames filled again by
// restore_missing: with copies of the record before the range, or of the
// first record after it when the range starts at the first record. The last
// record is always kept, so a range reaching the end keeps the final
// position. An empty list gives an empty track. Fails as restore_missing does.
Result<Track> remove_time_range(const Track& list, size_t start, size_t end);

// `list` with the records at positions start to end - 1 (cut at its end)
// taking the position and every other field but Frame_N of the record before
// the range (of the first record after it when the range starts at the
// first record, of the last record when it covers them all); the last record
// keeps its own, as in remove_time_range. No record is added or dropped: a
// block of a multi-animal file has lines only for the frames in which its
// animal was found, and a removal must not invent the others.
Track repeat_over_range(Track list, size_t start, size_t end);

// The tracks of a multi-animal file after removing positions start to
// end - 1 from the track of animal `animal` (from 1) by repeat_over_range;
// the other tracks stay as they are. Fails when there is no such animal.
Result<std::vector<Track>> remove_animal_time_range(std::vector<Track> tracks, int64_t animal,
                                                    size_t start, size_t end);

// What the time-based editor shows: `background` (grey, BGR or BGRA) as a
// BGR picture with the records at positions start to end - 1 of `list` (cut
// at its end) joined one to the next by lines 1 pixel wide, the i-th of the
// m - 1 lines in (B, G, R) = (255 - r, 0, r) with r = i / m * 255 truncated:
// blue at the start of the selection, turning towards red.
cv::Mat draw_time_selection(const cv::Mat& background, const Track& list, size_t start, size_t end);

}  // namespace velt
