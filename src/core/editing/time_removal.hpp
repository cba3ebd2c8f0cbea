#pragma once
// Correcting a track by time: a range of consecutive records is removed and
// its frames are filled again by repeating the last position before it, so
// that the animal is taken to have stayed there and the track keeps its
// length.

#include <cstdint>
#include <opencv2/core.hpp>
#include <utility>
#include <vector>

#include "core/common/result.hpp"
#include "core/track/coordinate.hpp"

namespace velt {

// `list` with the positions start to end - 1 (0-based, both records shown
// as the selection's ends included; a range reaching past the end is cut
// there) replaced by repeat_over_range, then every frame from 1 to the last
// filled by restore_missing_measured. An empty list gives an empty track.
// Fails as restore_missing does.
Result<Track> remove_time_range(const Track& list, size_t start, size_t end);

// `list` with the records at positions start to end - 1 (cut at its end)
// taking the position of the record before the range (of the first record
// after it when the range starts at the first record, of the last record
// when it covers them all); a range reaching the end moves the last record
// too. Every other field of a record stays its own, but the Delta of each
// moved record and of the record after the range is measured again from
// the record before it (measure_changed_steps). No record is added or
// dropped: a block of a multi-animal file has lines only for the frames in
// which its animal was found, and a removal must not invent the others.
Track repeat_over_range(Track list, size_t start, size_t end);

// The positions [first, second) of the records of `list` (ordered by frame)
// whose frame numbers lie from `first_frame` to `last_frame`, both included;
// first == second when none do. Any frame number, the largest included, is
// safe: no frame after the last is computed.
std::pair<size_t, size_t> frame_range_positions(const Track& list, int64_t first_frame,
                                                int64_t last_frame);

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
