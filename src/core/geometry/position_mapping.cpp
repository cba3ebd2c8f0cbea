/*
 * Scales a pointer position to a picture pixel, with one lambda serving both axes.
 */
#include "core/geometry/position_mapping.hpp"

#include <algorithm>
#include <cmath>

namespace velt {

cv::Point map_position(float x, float y, float widget_width, float widget_height, int image_width,
                       int image_height) {
    auto map = [](float position, float extent, int pixels) {
        const float v = position / extent * static_cast<float>(pixels);
        // A zero extent gives NaN (0/0) or infinity (5/0); neither can be cast to int.
        if (!std::isfinite(v)) return 0;
        return static_cast<int>(std::clamp(std::trunc(v), -2.0e9f, 2.0e9f));
    };
    return {map(x, widget_width, image_width), map(y, widget_height, image_height)};
}

}  // namespace velt
