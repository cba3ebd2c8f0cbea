#pragma once
// Zones of a study, filled on the picture of each video: typed polygons,
// filled as the Polygon window fills them, and mask pictures.

#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis/zone_texts.hpp"
#include "core/common/result.hpp"

namespace velt {

// A zone with its mask read: `mask` is empty for a polygon.
struct StudyZone {
    ZoneText text;
    cv::Mat mask;  // CV_8UC1, 255 in the zone and 0 elsewhere
};

// The largest picture a study measures on: a side and a number of pixels.
inline constexpr int64_t largest_picture_side = 32767;
inline constexpr int64_t most_picture_pixels = int64_t{1} << 26;

// The mask picture at `path` as a zone: a pixel is in it when any of its
// colour channels is not zero and, in a picture with transparency, it is not
// fully transparent. The file must be a regular file holding a PNG picture;
// its size is read from the PNG header and held to largest_picture_side and
// most_picture_pixels, and the file's length to what such a picture can
// take, before the rest of the file is read.
Result<cv::Mat> read_zone_mask(const std::string& path);

// Reads the masks that `texts` name.
Result<std::vector<StudyZone>> load_zones(const std::vector<ZoneText>& texts);

// The one size of all mask zones; none without masks, an error when two differ.
Result<std::optional<cv::Size>> mask_size(const std::vector<StudyZone>& zones);

// A zone on a picture: its image (as zone_image makes it), how many pixels
// it has and the smallest rectangle that holds them.
struct FilledZone {
    cv::Mat image;
    int64_t pixels = 0;
    cv::Rect box;
};

// Every zone on a picture of `picture`; fails when a mask has another size.
Result<std::vector<FilledZone>> fill_zones(const std::vector<StudyZone>& zones, cv::Size picture);

}  // namespace velt
