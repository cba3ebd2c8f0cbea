#pragma once
// Named shapes typed as text: "NAME=x,y x,y ..." (the vertices of a polygon
// in picture pixels) or "NAME=MASK.png" (a picture whose non-zero pixels form
// the shape), one on a command line or one per line of a file. Zones of a
// study and arenas of a video are both written this way.

#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.hpp"
#include "core/geometry/polygon.hpp"

namespace velt {

// The largest coordinate of a typed vertex: beyond any video's picture, and
// small enough for the polygon filler's fixed-point arithmetic.
inline constexpr int largest_shape_coordinate = 32767;

struct ShapeText {
    std::string name;
    Polygon points;         // the polygon, when no mask is named
    std::string mask_path;  // the mask picture, when the value ends in ".png"
};

// What the shapes of a text are called in messages ("zone", "arena"), and
// whether their names are held to letters, digits, "-" and "_" (names that
// become part of a file name) or may hold any text without control
// characters and without blanks at their ends.
struct ShapeKind {
    std::string_view noun;
    bool plain_names = false;
};

// Reads "NAME=POINTS" or "NAME=MASK.png". POINTS are one or more "x,y"
// separated by blanks, each a whole number from 0 to largest_shape_coordinate.
// The error starts with "character N: ", N counting from 1 in `text`.
Result<ShapeText> parse_shape_text(std::string_view text, const ShapeKind& kind);

// Reads one shape per line of `text` (blank lines skipped, a carriage return
// at a line's end ignored). A mask path that is not absolute is taken from
// `folder`. The error starts with "line L, character N: ".
Result<std::vector<ShapeText>> parse_shape_lines(std::string_view text, const std::string& folder,
                                                 const ShapeKind& kind);

// The line "NAME=x,y x,y ..." that parse_shape_text reads back as `points`.
std::string shape_line(std::string_view name, const Polygon& points);

}  // namespace velt
