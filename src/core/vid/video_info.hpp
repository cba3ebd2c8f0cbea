#pragma once
// What a video's container says about it.

#include <string>

#include "core/common/result.hpp"

namespace velt {

// The number of frames the container announces (CAP_PROP_FRAME_COUNT), 0
// when it announces none. Fails when the video cannot be opened.
Result<int> announced_frame_count(const std::string& path);

}  // namespace velt
