#pragma once
// The frames in which an animal's position was not seen but carried over,
// or was told from others in its region by motion alone, listed for the
// researcher beside the data file as "<video stem>.uncertain.csv":
//
//     animal,first_frame,last_frame,reason
//     2,131,137,predicted
//
// Animals count from 1 (the block number), frames from 1 (the data file's
// frame numbers), both ends included; the reasons are those of
// identity_motion.hpp.

#include <cstdint>
#include <string>
#include <vector>

#include "core/common/result.hpp"

namespace velt {

struct UncertainStretch {
    int64_t animal = 1;
    int64_t first_frame = 1;
    int64_t last_frame = 1;
    std::string reason;

    bool operator==(const UncertainStretch&) const = default;
};

// The report's path for the data file `data_path`: its name with the last
// extension (".data") replaced by ".uncertain.csv".
std::string uncertain_path(const std::string& data_path);

// The report's text: the heading line and one line per stretch, each ended
// by a line break.
std::string format_uncertain(const std::vector<UncertainStretch>& stretches);

// Reads a report back; lines that do not parse are skipped, and so are those
// that hold no stretch: an animal or a frame below 1, a last frame before
// the first or at the largest int64_t, which has no frame after it.
std::vector<UncertainStretch> parse_uncertain(const std::string& text);

// Frames covered by the stretches, counted once per animal and frame; the
// largest int64_t when there are more.
int64_t uncertain_frame_count(const std::vector<UncertainStretch>& stretches);

// "clip.avi: 12 uncertain frames in 3 stretches" (also with 0).
std::string uncertain_summary(const std::string& video_path,
                              const std::vector<UncertainStretch>& stretches);

// Writes the report beside `data_path` (atomically), heading only when no
// frame was uncertain, so the report always belongs to the track written.
Status write_uncertain(const std::string& data_path,
                       const std::vector<UncertainStretch>& stretches);

// Removes the report of an earlier run beside `data_path`, for a run that
// keeps no such list; a missing report is no error.
Status remove_uncertain(const std::string& data_path);

}  // namespace velt
