/*
 * Refuses parameters a run cannot work with, before any video is touched. Each check returns an
 * empty status or an error worded for the user. `check_params` chains those of a single-animal run
 * and stops at the first failure, so one problem is reported at a time.
 */
#include "core/tracking/tracking_params.hpp"

#include "core/track/coordinate_template.hpp"

namespace velt {

Status check_blur(int64_t blur) {
    if (auto usable = bounded_whole("Blur radius", blur, 1, max_blur); !usable) {
        return error_of(usable);
    }
    return {};
}

Status check_fraction(double fraction) {
    // The hint follows every refused threshold, whether 25 was entered for 25 % or the value is
    // negative.
    if (auto usable = bounded_real("Threshold", fraction, 0, 1); !usable) {
        // A threshold meant as a percentage is the usual slip.
        return Error{usable.error() + " (0.25 for 25 %)"};
    }
    return {};
}

Status check_buffer(int64_t buffer) {
    if (auto usable = bounded_whole("Buffer size", buffer, 1, max_buffer); !usable) {
        return error_of(usable);
    }
    return {};
}

Status check_animals(int64_t animals) {
    // Both ends are allowed: 1 and `max_animals` pass, 0 does not.
    if (animals < 1 || animals > max_animals) {
        return Error{"The animal count must be a whole number from 1 to " +
                     std::to_string(max_animals) + "; " + std::to_string(animals) +
                     " cannot be used."};
    }
    return {};
}

Status check_template(std::string_view coord_template) {
    return check_coordinate_template(coord_template);
}

Status check_params(const TrackerParams& params, bool differential) {
    if (auto blur = check_blur(params.blur); !blur) return blur;
    if (auto fraction = check_fraction(params.fraction); !fraction) return fraction;
    // The buffer is looked at only for a differential run, so an unusable value does not stop a
    // run that ignores it.
    if (differential) {
        if (auto buffer = check_buffer(params.buffer); !buffer) return buffer;
    }
    return check_template(params.coord_template);
}

}  // namespace velt
