#pragma once
// The checks made before a video's arenas are tracked, so that no arena's
// data file replaces a video, another video's track or another arena's.

#include <string>
#include <vector>

#include "core/common/result.hpp"

namespace velt {

// Whether arenas named `names` can be tracked together: their data files
// differ, also on a file system that ignores case.
Status check_arena_names(const std::vector<std::string>& names);

// Why arena `name` of the video at `video_path` cannot be written; empty when
// it can. Its data file may not be the video, nor the data file of another
// video in the folder ("a.avi" with arena "b" writes "a.b.data", the data
// file of "a.b.mkv"), nor an existing data file that is not this arena's.
std::string arena_target_refusal(const std::string& video_path, const std::string& name);

}  // namespace velt
