/*
 * Turns lists of stretches into the report's text and back, and writes or deletes the report next
 * to the data file. Writing and removing both derive the path through uncertain_path, so a later
 * run finds the list an earlier one left. Formatting checks nothing, while parsing drops each line
 * it cannot use without reporting it. Nothing is kept between calls.
 */
#include "core/tracking/uncertain_report.hpp"

#include <charconv>
#include <filesystem>
#include <limits>
#include <sstream>
#include <system_error>

#include "core/common/file_io.hpp"

namespace velt {

namespace {

constexpr const char* heading = "animal,first_frame,last_frame,reason";

// from_chars takes no leading blanks or plus sign and reports overflow; requiring it to stop at
// the end also refuses "12x" and, with its own error, an empty field.
bool parse_number(const std::string& text, int64_t& value) {
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && at == end;
}

// Readers take the frame after a stretch as its end, so the last frame
// must have one after it.
bool is_stretch(const UncertainStretch& s) {
    return s.animal >= 1 && s.first_frame >= 1 && s.first_frame <= s.last_frame &&
           s.last_frame < std::numeric_limits<int64_t>::max();
}

}  // namespace

std::string uncertain_path(const std::string& data_path) {
    std::filesystem::path path(data_path);
    path.replace_extension(".uncertain.csv");
    return path.string();
}

std::string format_uncertain(const std::vector<UncertainStretch>& stretches) {
    std::string text = std::string(heading) + "\n";
    for (const UncertainStretch& s : stretches) {
        text += std::to_string(s.animal) + "," + std::to_string(s.first_frame) + "," +
                std::to_string(s.last_frame) + "," + s.reason + "\n";
    }
    return text;
}

std::vector<UncertainStretch> parse_uncertain(const std::string& text) {
    std::vector<UncertainStretch> stretches;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // A file saved with Windows line ends would otherwise leave the carriage return in the
        // reason.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream fields(line);
        std::string animal, first, last, reason;
        // The reason is read to the end of the line, so it may contain commas. An empty one makes
        // getline fail, so "2,131,137," is skipped.
        if (!std::getline(fields, animal, ',') || !std::getline(fields, first, ',') ||
            !std::getline(fields, last, ',') || !std::getline(fields, reason)) {
            continue;
        }
        UncertainStretch s;
        s.reason = reason;
        // The heading is dropped here too, since "animal" is no number.
        if (parse_number(animal, s.animal) && parse_number(first, s.first_frame) &&
            parse_number(last, s.last_frame) && is_stretch(s)) {
            stretches.push_back(std::move(s));
        }
    }
    return stretches;
}

int64_t uncertain_frame_count(const std::vector<UncertainStretch>& stretches) {
    constexpr int64_t largest = std::numeric_limits<int64_t>::max();
    int64_t frames = 0;
    for (const UncertainStretch& s : stretches) {
        // Both ends count: 131 to 137 gives 7 frames.
        const int64_t length = s.last_frame - s.first_frame + 1;
        // Comparing with the room left avoids computing a sum that would overflow.
        frames = length > largest - frames ? largest : frames + length;
    }
    return frames;
}

std::string uncertain_summary(const std::string& video_path,
                              const std::vector<UncertainStretch>& stretches) {
    const std::string name = std::filesystem::path(video_path).filename().string();
    const int64_t frames = uncertain_frame_count(stretches);
    return name + ": " + std::to_string(frames) +
           (frames == 1 ? " uncertain frame in " : " uncertain frames in ") +
           std::to_string(stretches.size()) + (stretches.size() == 1 ? " stretch" : " stretches");
}

Status write_uncertain(const std::string& data_path,
                       const std::vector<UncertainStretch>& stretches) {
    return write_file_atomic(uncertain_path(data_path), format_uncertain(stretches),
                             std::filesystem::perms(0644));
}

Status remove_uncertain(const std::string& data_path) {
    // A missing report has a status other than regular file, so it returns success before the
    // removal.
    std::error_code error;
    // Only a list an earlier run wrote is stale: a folder, a pipe or a link
    // of that name is someone else's and stays.
    if (!std::filesystem::is_regular_file(
            std::filesystem::symlink_status(uncertain_path(data_path), error)))
        return {};
    std::filesystem::remove(uncertain_path(data_path), error);
    if (error)
        return Error{"Could not remove " + uncertain_path(data_path) + ": " + error.message()};
    return {};
}

}  // namespace velt
