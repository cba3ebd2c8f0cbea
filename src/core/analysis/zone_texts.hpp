#pragma once
// Zones typed as text: "NAME=x,y x,y ..." (the vertices of a polygon in
// picture pixels) or "NAME=MASK.png" (a picture whose non-zero pixels form
// the zone), one on a command line or one per line of a file.

#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.hpp"
#include "core/geometry/polygon.hpp"

namespace velt {

// The largest coordinate of a typed vertex: beyond any video's picture, and
// small enough for the polygon filler's fixed-point arithmetic.
inline constexpr int largest_zone_coordinate = 32767;

struct ZoneText {
    std::string name;
    Polygon points;         // the polygon, when no mask is named
    std::string mask_path;  // the mask picture, when the value ends in ".png"
};

// Reads "NAME=POINTS" or "NAME=MASK.png". POINTS are one or more "x,y"
// separated by blanks, each a whole number from 0 to largest_zone_coordinate.
// A name is not empty, has no control characters and no blanks at its ends.
// The error starts with "character N: ", N counting from 1 in `text`.
Result<ZoneText> parse_zone_text(std::string_view text);

// Reads one zone per line of `text` (blank lines skipped, a carriage return
// at a line's end ignored). A mask path that is not absolute is taken from
// `folder`. The error starts with "line L, character N: ".
Result<std::vector<ZoneText>> parse_zone_lines(std::string_view text, const std::string& folder);

// Whether `zones` can stand side by side in one table: their names differ
// and none is "arena" or begins with "cell_", which name the whole picture
// and the grid's cells.
Status check_zone_names(const std::vector<ZoneText>& zones);

}  // namespace velt
