#pragma once
// The parameters of a single-animal tracking run and the checks that keep a
// run from starting with values it cannot work with.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/common/bounded_number.hpp"
#include "core/common/result.hpp"
#include "core/track/coordinate.hpp"
#include "core/vid/background.hpp"

namespace velt {

inline constexpr double default_fraction = 0.25;
inline constexpr int64_t default_blur = 5;
inline constexpr int64_t default_buffer = 60;

// The multi-animal tracker's own defaults: a wider blur, which also widens the
// square blanked around each animal found, and every peak above 0 counted.
inline constexpr double default_multi_fraction = 0.0;
inline constexpr int64_t default_multi_blur = 6;
inline constexpr int64_t default_animals = 2;

// How the multi-animal tracker hands the frame's finds to its animals:
// `nearest`, each strongest point to the animal last seen nearest to it;
// `motion`, regions of the difference to the positions the animals' motion
// predicts, one each (identity_motion.hpp).
enum class IdentityRule { nearest, motion };

struct TrackerParams {
    int64_t blur = default_blur;  // side of the square box filter, pixels
    std::string coord_template = default_template;
    double fraction = default_fraction;             // relative threshold
    int64_t buffer = default_buffer;                // frames kept by the differential tracker
    int64_t animals = 1;                            // animals followed by the multi-animal tracker
    IdentityRule identity = IdentityRule::nearest;  // multi-animal tracker only
    // The frames the background is estimated from, where a run estimates it
    // itself (velt-track); the GUI's runs take the current video's background.
    BackgroundChoice background;
};

// The box filter needs a side of at least one pixel, and at most max_blur.
Status check_blur(int64_t blur);

// The threshold is a share of the largest difference so far, from 0 to 1:
// above 1 no frame could ever count as found.
Status check_fraction(double fraction);

// The differential tracker needs at least the current frame in its buffer,
// and keeps at most max_buffer frames.
Status check_buffer(int64_t buffer);

// The multi-animal tracker follows at least one animal.
Status check_animals(int64_t animals);

// Lines written with a template must read back: its pattern has to compile.
Status check_template(std::string_view coord_template);

// All checks that apply to a run; `differential` adds the buffer's.
Status check_params(const TrackerParams& params, bool differential);

}  // namespace velt
