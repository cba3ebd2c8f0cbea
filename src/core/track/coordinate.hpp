#pragma once
// One tracked position; a track is a list of them, one per video frame.

#include <cstdint>
#include <string>
#include <vector>

namespace velt {

struct Coordinate {
    int64_t X = 0;
    int64_t Y = 0;
    int64_t Frame_N = 0;     // counted from 1
    std::string Frame_Time;  // as made by format_time, e.g. 00:01:05.040
    bool Is_Valid = false;   // false when the tracker kept the previous position
    int64_t Dx = 0;
    int64_t Dy = 0;
    double Delta = 0.0;  // pixels from the previous frame's position

    bool operator==(const Coordinate&) const = default;
};

using Track = std::vector<Coordinate>;

// The template used wherever no other is given, and always for multi-animal files.
inline constexpr const char* default_template = "{frame_n}: {x} {y} {delta, f3}";

}  // namespace velt
