/*
 * Turns arenas file text into shapes and drawn polygons back into such text. Both directions use
 * the same line syntax, through arena_kind, and the same check on names. Either one gives up at
 * the first error, so a caller gets all the arenas or none.
 */
#include "core/tracking/arenas_file.hpp"

#include <filesystem>

#include "core/analysis/study_zones.hpp"
#include "core/common/file_io.hpp"
#include "core/tracking/arena_targets.hpp"

namespace velt {

Result<std::vector<ArenaShape>> load_arenas(const std::string& path) {
    // Puts the file's path before every reason, since the inner errors need not name it.
    const auto named = [&path](const std::string& why) { return Error{path + ": " + why}; };
    auto text = read_regular_file(path);
    if (!text) return named(text.error());
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    auto lines = parse_shape_lines(*text, folder.string(), arena_kind);
    if (!lines) return named(lines.error());
    if (lines->empty()) return named("no arena is given in it");
    std::vector<ArenaShape> arenas;
    std::vector<std::string> names;
    for (const ShapeText& line : *lines) {
        ArenaShape arena{line.name, line.points, {}};
        // Without a mask path the mask stays empty, which marks the arena as a polygon. A mask
        // that cannot be read fails the whole load.
        if (!line.mask_path.empty()) {
            auto mask = read_zone_mask(line.mask_path);
            if (!mask) return named(mask.error());
            arena.mask = std::move(*mask);
        }
        names.push_back(line.name);
        arenas.push_back(std::move(arena));
    }
    if (auto distinct = check_arena_names(names); !distinct) return named(distinct.error());
    return arenas;
}

Result<std::string> arenas_text(const std::vector<std::string>& names,
                                const std::vector<Polygon>& points) {
    // The loop below indexes points by the count of names, so unequal lengths must stop here.
    if (names.size() != points.size()) return Error{"every arena needs a name"};
    if (names.empty()) return Error{"no arena is drawn"};
    std::string text;
    for (size_t k = 0; k < names.size(); ++k) {
        if (points[k].size() < 3) {
            return Error{"arena " + names[k] + " has fewer than three corners"};
        }
        const std::string line = shape_line(names[k], points[k]);
        // The line must read back as it was written.
        if (auto read = parse_shape_text(line, arena_kind); !read) {
            // This is where a name the syntax does not accept is refused.
            return Error{"arena \"" + names[k] + "\": " + read.error()};
        }
        text += line + "\n";
    }
    // Each line can be valid alone while two names still clash, so the names are compared as a
    // set.
    if (auto distinct = check_arena_names(names); !distinct) return error_of(distinct);
    return text;
}

}  // namespace velt
