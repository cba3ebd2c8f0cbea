/*
 * Scales a frame index to seconds and splits them into hours, minutes, seconds and milliseconds.
 */
#include "core/track/format_time.hpp"

#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "core/common/number_text.hpp"

namespace velt {

std::string format_time(int64_t index, int64_t frames, double duration) {
    double t = 0.0;
    if (frames > 0) t = static_cast<double>(index) / static_cast<double>(frames) * duration;
    if (!std::isfinite(t)) t = 0.0;
    const int64_t seconds = truncate_to_int64(t);
    // For t = 3725.5, seconds is 3725 and millis 500, which prints as "01:02:05.500".
    const int64_t millis = truncate_to_int64((t - static_cast<double>(seconds)) * 1000.0);
    char text[96];
    std::snprintf(text, sizeof text, "%02" PRId64 ":%02" PRId64 ":%02" PRId64 ".%03" PRId64,
                  seconds / 3600, seconds / 60 % 60, seconds % 60, millis);
    return text;
}

}  // namespace velt
