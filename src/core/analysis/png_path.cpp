/*
 * Makes saved pictures end in ".png" and encodes images as PNG in memory, so that encoding
 * failures are returned before any file is touched.
 */
#include "core/analysis/png_path.hpp"

#include <opencv2/imgcodecs.hpp>
#include <string_view>
#include <vector>

#include "core/common/file_io.hpp"

namespace velt {

std::string png_path(std::string path) {
    if (!path.ends_with(".png")) path += ".png";
    return path;
}

Status write_png(const std::filesystem::path& path, const cv::Mat& image) {
    if (image.empty()) return Error{"cannot save " + path.string() + ": the picture is empty"};
    std::vector<uchar> bytes;
    bool encoded = false;
    // OpenCV can report failure by throwing or by returning false; both become an Error, so no
    // cv::Exception leaves here.
    try {
        encoded = cv::imencode(".png", image, bytes);
    } catch (const cv::Exception& e) {
        return Error{"cannot encode " + path.string() + " as PNG: " + e.what()};
    }
    if (!encoded) return Error{"cannot encode " + path.string() + " as PNG"};
    const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return write_file_atomic(path, content, std::filesystem::perms(0666));
}

}  // namespace velt
