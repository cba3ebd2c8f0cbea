#include "core/analysis/study_zones.hpp"

#include <limits>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "core/analysis/zone_stats.hpp"
#include "core/common/file_io.hpp"

namespace velt {

namespace {

std::string size_text(cv::Size size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

}  // namespace

Result<cv::Mat> read_zone_mask(const std::string& path) {
    // Read first, so that a missing file gives the system's reason.
    auto bytes = read_file(path);
    if (!bytes) return Error{bytes.error()};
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
    cv::Mat zone = cv::Mat::zeros(picture.size(), CV_8UC1);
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
            if (!mask) return Error{mask.error()};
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
