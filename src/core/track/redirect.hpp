#pragma once
// A data file chosen where its video was meant: find the video beside it.

#include <string>

#include "core/common/result.hpp"

namespace velt {

// True when the chosen path names a data file rather than a video.
bool is_data_path(const std::string& path);

// The video beside the data file `data_path`: of the entries in its folder
// named like it with any extension, in name order, the first one, or the
// second when the first is a data file. Names are compared literally, so
// "*", "?" or "[" in a path are ordinary characters.
Result<std::string> video_for_data(const std::string& data_path);

}  // namespace velt
