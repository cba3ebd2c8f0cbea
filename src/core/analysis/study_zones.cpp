#include "core/analysis/study_zones.hpp"

#include <cstdint>
#include <limits>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string_view>

#include "core/analysis/zone_stats.hpp"
#include "core/common/file_io.hpp"

namespace velt {

namespace {

std::string size_text(cv::Size size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

uint32_t big_endian(std::string_view bytes) {
    uint32_t value = 0;
    for (char c : bytes) value = value << 8 | static_cast<unsigned char>(c);
    return value;
}

constexpr size_t png_opening_size = 24;

// The most bytes a PNG file of `width` x `height` pixels may take: each row's
// filter byte and 8 bytes per pixel (16-bit colour with transparency), twice
// over for the worst compression and the chunks' framing, and room for the
// other chunks (colour profiles, text).
uint64_t most_png_bytes(int64_t width, int64_t height) {
    const auto raw = static_cast<uint64_t>(height) * (1 + 8 * static_cast<uint64_t>(width));
    return 2 * raw + (uint64_t{16} << 20);
}

// A PNG file opens with its signature and then the IHDR chunk: its length
// (13), its name, the width and the height as 4-byte big-endian numbers. The
// file's `size` must befit them; imdecode takes at most INT_MAX bytes.
Status check_png_opening(const std::string& path, std::string_view bytes, uint64_t size) {
    constexpr std::string_view signature("\x89PNG\r\n\x1a\n", 8);
    if (bytes.size() < png_opening_size || bytes.substr(0, 8) != signature ||
        bytes.substr(12, 4) != "IHDR") {
        return Error{path + ": cannot be read as a picture (not a PNG file)"};
    }
    const int64_t width = big_endian(bytes.substr(16, 4));
    const int64_t height = big_endian(bytes.substr(20, 4));
    if (width < 1 || height < 1 || width > largest_picture_side || height > largest_picture_side ||
        width * height > most_picture_pixels) {
        return Error{path + ": the picture is " + std::to_string(width) + "x" +
                     std::to_string(height) + " pixels; a mask may have at most " +
                     std::to_string(largest_picture_side) + " on a side and " +
                     std::to_string(most_picture_pixels) + " in all"};
    }
    if (size > most_png_bytes(width, height) ||
        size > static_cast<uint64_t>(std::numeric_limits<int>::max())) {
        return Error{path + ": the file of " + std::to_string(size) +
                     " bytes is too large for a picture of " + std::to_string(width) + "x" +
                     std::to_string(height) + " pixels"};
    }
    return {};
}

}  // namespace

Result<cv::Mat> read_zone_mask(const std::string& path) {
    // The opening is judged before the rest is read: a huge file that is no
    // picture costs a few bytes, not its size in memory.
    auto bytes =
        read_regular_file(path, png_opening_size, [&path](std::string_view opening, uint64_t size) {
            return check_png_opening(path, opening, size);
        });
    if (!bytes) return error_of(bytes);
    // A file that grew while it was read.
    if (bytes->size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        return Error{path + ": the picture file is too large"};
    }
    cv::Mat picture;
    try {
        const cv::Mat encoded(1, static_cast<int>(bytes->size()), CV_8UC1, bytes->data());
        picture = cv::imdecode(encoded, cv::IMREAD_UNCHANGED);
    } catch (const cv::Exception& e) {
        return Error{path + ": cannot be read as a picture (" + e.what() + ")"};
    }
    if (picture.empty()) return Error{path + ": cannot be read as a picture"};
    std::vector<cv::Mat> channels;
    cv::split(picture, channels);
    const bool transparency = channels.size() == 4;
    const size_t colours = transparency ? 3 : channels.size();
    cv::Mat zone(picture.size(), CV_8UC1, cv::Scalar(0));
    for (size_t c = 0; c < colours; ++c) zone |= channels[c] != 0;
    if (transparency) zone &= channels[3] != 0;
    return zone;
}

Result<std::vector<StudyZone>> load_zones(const std::vector<ZoneText>& texts) {
    std::vector<StudyZone> zones;
    for (const ZoneText& text : texts) {
        StudyZone zone{text, {}};
        if (!text.mask_path.empty()) {
            auto mask = read_zone_mask(text.mask_path);
            if (!mask) return error_of(mask);
            zone.mask = std::move(*mask);
        }
        zones.push_back(std::move(zone));
    }
    return zones;
}

Result<std::optional<cv::Size>> mask_size(const std::vector<StudyZone>& zones) {
    std::optional<cv::Size> size;
    const StudyZone* first = nullptr;
    for (const StudyZone& zone : zones) {
        if (zone.mask.empty()) continue;
        if (first && zone.mask.size() != *size) {
            return Error{"the masks " + first->text.mask_path + " (" + size_text(*size) + ") and " +
                         zone.text.mask_path + " (" + size_text(zone.mask.size()) +
                         ") differ in size"};
        }
        first = first ? first : &zone;
        size = zone.mask.size();
    }
    return size;
}

Result<std::vector<FilledZone>> fill_zones(const std::vector<StudyZone>& zones, cv::Size picture) {
    std::vector<FilledZone> filled;
    for (const StudyZone& zone : zones) {
        FilledZone f;
        if (zone.mask.empty()) {
            f.image = zone_image(picture, zone.text.points);
        } else if (zone.mask.size() != picture) {
            return Error{"the mask " + zone.text.mask_path + " is " + size_text(zone.mask.size()) +
                         " pixels, the video's picture " + size_text(picture)};
        } else {
            f.image = zone.mask;
        }
        f.pixels = cv::countNonZero(f.image);
        f.box = cv::boundingRect(f.image);
        filled.push_back(std::move(f));
    }
    return filled;
}

}  // namespace velt
