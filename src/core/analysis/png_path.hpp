#pragma once
// Naming and writing of saved PNG pictures.

#include <filesystem>
#include <opencv2/core.hpp>
#include <string>

#include "core/common/result.hpp"

namespace velt {

// `path` with ".png" appended unless it already ends in ".png"; the test is
// case-sensitive, so "track.PNG" becomes "track.PNG.png".
std::string png_path(std::string path);

// Encodes `image` (8-bit grey, BGR or BGRA) as PNG and writes it to `path`
// with the permission bits 0666 less the process's umask. Fails, writing
// nothing, when the picture cannot be encoded or the file cannot be written.
Status write_png(const std::filesystem::path& path, const cv::Mat& image);

}  // namespace velt
