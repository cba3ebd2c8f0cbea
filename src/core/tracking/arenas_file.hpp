#pragma once
// A file of arenas: one "NAME=x,y x,y ..." or "NAME=MASK.png" a line, in the
// syntax of the zones files, names of letters, digits, "-" and "_" (they
// become part of the arenas' data file names). velt-track --arenas reads
// it; the Arenas window writes it beside the video.

#include <string>
#include <vector>

#include "core/common/result.hpp"
#include "core/geometry/shape_texts.hpp"
#include "core/tracking/arena_run.hpp"

namespace velt {

inline constexpr ShapeKind arena_kind{"arena", true};

// The arenas of the file at `path`, their masks read; an error names the
// file and what is wrong in it.
Result<std::vector<ArenaShape>> load_arenas(const std::string& path);

// The text of an arenas file for polygons `points` named `names` (as many),
// one line each; refused when a name is not an arena's, two names share a
// data file or a polygon has fewer than three corners.
Result<std::string> arenas_text(const std::vector<std::string>& names,
                                const std::vector<Polygon>& points);

}  // namespace velt
