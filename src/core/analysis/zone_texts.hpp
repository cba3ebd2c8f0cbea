#pragma once
// Zones typed as text: "NAME=x,y x,y ..." (the vertices of a polygon in
// picture pixels) or "NAME=MASK.png" (a picture whose non-zero pixels form
// the zone), one on a command line or one per line of a file. The syntax is
// that of every named shape (shape_texts.hpp).

#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.hpp"
#include "core/geometry/shape_texts.hpp"

namespace velt {

inline constexpr int largest_zone_coordinate = largest_shape_coordinate;

using ZoneText = ShapeText;

// A zone name is not empty, has no control characters and no blanks at its ends.
inline constexpr ShapeKind zone_kind{"zone", false};

// parse_shape_text for a zone.
Result<ZoneText> parse_zone_text(std::string_view text);

// parse_shape_lines for zones.
Result<std::vector<ZoneText>> parse_zone_lines(std::string_view text, const std::string& folder);

// Whether `zones` can stand side by side in one table: their names differ
// and none is "arena" or begins with "cell_", which name the whole picture
// and the grid's cells.
Status check_zone_names(const std::vector<ZoneText>& zones);

}  // namespace velt
