#pragma once
// The time text of a frame, "hh:mm:ss.mmm".

#include <cstdint>
#include <string>

namespace velt {

// The time of the frame with 0-based index `index` in a video of `frames`
// frames lasting `duration` seconds: t = index / frames * duration, whole
// seconds and milliseconds truncated (never rounded). A frame count of 0 or
// less, or a time that is not a finite number, gives "00:00:00.000".
std::string format_time(int64_t index, int64_t frames, double duration);

}  // namespace velt
