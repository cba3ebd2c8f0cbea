/*
 * Ties data files to the arenas of a video, through file names and header lines. The path
 * functions start from fname_to_data and alter its ending. with_arena_lines writes the Video,
 * Arena and Picture keys, which video_of_data, arena_of and header_picture look up again with
 * get_variable, so the key names must agree on both sides.
 */
#include "core/track/arena_files.hpp"

#include <charconv>
#include <filesystem>

#include "core/track/data_file.hpp"
#include "core/track/redirect.hpp"

namespace velt {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view data_ending = ".data";

// A whole number from 1 up filling `text`; none otherwise.
std::optional<int> side(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is no digit, so `end` must reach the text's
    // end: "1080p" is refused, as are an empty text, "0" and "-5".
    if (error != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
    return value;
}

}  // namespace

std::string arena_data_path(std::string_view video_path, std::string_view name) {
    std::string path = fname_to_data(video_path);
    std::string part(1, '.');
    part += name;
    // Relies on the path ending in ".data": in "clip.data" the part goes in at 9 - 5 = 4, giving
    // "clip.A.data".
    path.insert(path.size() - data_ending.size(), part);
    return path;
}

std::string arenas_file_path(std::string_view video_path) {
    std::string path = fname_to_data(video_path);
    path.replace(path.size() - data_ending.size(), data_ending.size(), ".arenas");
    return path;
}

std::string with_arena_lines(std::string_view data_text, std::string_view video_path,
                             std::string_view name, cv::Size picture) {
    // The header's length is the cut position, so kept_header has to return the beginning of
    // `data_text`.
    const size_t header = kept_header(data_text).size();
    std::string text(data_text.substr(0, header));
    text += "\nVideo: " + fs::path(video_path).filename().string();
    text += "\nArena: " + std::string(name);
    text += "\nPicture: " + std::to_string(picture.width) + "x" + std::to_string(picture.height);
    text += data_text.substr(header);
    return text;
}

std::string arena_of(std::string_view data_text) { return get_variable(data_text, "Arena"); }

Result<std::string> video_of_data(const std::string& data_path, std::string_view data_text) {
    const std::string named = get_variable(data_text, "Video");
    if (named.empty()) return video_for_data(data_path);
    const fs::path data(data_path);
    return (data.parent_path() / named).string();
}

std::optional<cv::Size> header_picture(std::string_view data_text) {
    const std::string value = get_variable(data_text, "Picture");
    const size_t x = value.find('x');
    if (x == std::string::npos) return std::nullopt;
    const auto width = side(std::string_view(value).substr(0, x));
    // Whatever follows the first "x" must be one number: "640x480x3" leaves "480x3", which side()
    // refuses.
    const auto height = side(std::string_view(value).substr(x + 1));
    if (!width || !height) return std::nullopt;
    return cv::Size(*width, *height);
}

}  // namespace velt
