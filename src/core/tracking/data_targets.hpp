#pragma once
// Where tracking runs write: the data file beside each video. These checks
// keep a run from writing over a video, or over the track another video of
// the same batch has just written.

#include <span>
#include <string>
#include <vector>

#include "core/common/result.hpp"

namespace velt {

// Whether `a` and `b` name one file: equal once made absolute, resolved
// through the links of the part that exists and lexically normal, or the
// same existing file reached by two names (hard links, a folder that ignores
// case).
bool same_file(const std::string& a, const std::string& b);

// Refuses a video whose data file is the video itself (a video named
// "clip.data"): its track would replace it.
Status check_own_data_file(const std::string& video_path);

// Refuses a video whose uncertain list (uncertain_report.hpp) would be the
// video itself or its data file, reached through a link or another name:
// writing the list would replace it.
Status check_uncertain_target(const std::string& video_path);

// Every file a run on `video` may write or delete, so that all of them can
// be kept before it: the data file of each arena of `arena_names`, or without
// arenas the video's data file and, with `uncertain_list`, its list of
// uncertain frames (written by a run by motion, removed by one by nearest).
std::vector<std::string> run_output_paths(const std::string& video,
                                          std::span<const std::string> arena_names,
                                          bool uncertain_list);

// For each of `videos` as given to one batch, in order: empty when it may be
// tracked, otherwise why not. A video is refused when its data file is the
// video itself, when its data file is another video of the batch, or when an
// earlier video that may be tracked writes the same data file ("a.avi" and
// "a.mkv" both write "a.data": the first is tracked, the second is refused
// with "its data file would replace the track of a.avi"). With
// `uncertain_lists` (runs by motion) each video's uncertain list counts as
// a file it writes too: it may be no video of the batch, no data file of
// the batch and no earlier video's list.
std::vector<std::string> data_file_refusals(std::span<const std::string> videos,
                                            bool uncertain_lists = false);

}  // namespace velt
