#pragma once
// The data files of a video's arenas: "<video stem>.<NAME>.data" beside the
// video, the usual data file whose header ends with three more lines,
//     Video: clip.avi        (the video's file name, in the same folder)
//     Arena: A               (the arena's name)
//     Picture: 1920x1080     (the video's picture, width x height)
// after the usual keys, so that every reader of the usual keys reads them as
// before, and the kept header of every writer carries them along.

#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/result.hpp"

namespace velt {

// The data file of arena `name` of the video at `video_path`: its own data
// file (fname_to_data) with ".<name>" before ".data".
std::string arena_data_path(std::string_view video_path, std::string_view name);

// The arenas file the program keeps beside a video: "<video stem>.arenas".
std::string arenas_file_path(std::string_view video_path);

// `data_text` with the arena's three lines at the end of its header.
std::string with_arena_lines(std::string_view data_text, std::string_view video_path,
                             std::string_view name, cv::Size picture);

// The arena a data text belongs to: empty for a video's own data file.
std::string arena_of(std::string_view data_text);

// The video the data file at `data_path` (holding `data_text`) belongs to:
// the one its header names, in the data file's folder, or else the video
// beside it (video_for_data).
Result<std::string> video_of_data(const std::string& data_path, std::string_view data_text);

// The picture size a data text's header gives; none without a readable one.
std::optional<cv::Size> header_picture(std::string_view data_text);

}  // namespace velt
