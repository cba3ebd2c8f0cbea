#pragma once
// The parameters of a single-animal tracking run and the checks that keep a
// run from starting with values it cannot work with.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/common/bounded_number.hpp"
#include "core/common/result.hpp"
#include "core/track/coordinate.hpp"

namespace velt {

inline constexpr double default_fraction = 0.25;
inline constexpr int64_t default_blur = 5;
inline constexpr int64_t default_buffer = 60;

struct TrackerParams {
    int64_t blur = default_blur;  // side of the square box filter, pixels
    std::string coord_template = default_template;
    double fraction = default_fraction;  // relative threshold
    int64_t buffer = default_buffer;     // frames kept by the differential tracker
};

// The box filter needs a side of at least one pixel, and at most max_blur.
Status check_blur(int64_t blur);

// The differential tracker needs at least the current frame in its buffer,
// and keeps at most max_buffer frames.
Status check_buffer(int64_t buffer);

// Lines written with a template must read back: its pattern has to compile.
Status check_template(std::string_view coord_template);

// All checks that apply to a run; `differential` adds the buffer's.
Status check_params(const TrackerParams& params, bool differential);

}  // namespace velt
