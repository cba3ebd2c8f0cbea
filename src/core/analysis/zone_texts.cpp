/*
 * Reads zones through the general shape parsers, passing zone_kind as the kind of shape, and
 * checks their names for use in one table.
 */
#include "core/analysis/zone_texts.hpp"

#include <set>

namespace velt {

Result<ZoneText> parse_zone_text(std::string_view text) {
    return parse_shape_text(text, zone_kind);
}

Result<std::vector<ZoneText>> parse_zone_lines(std::string_view text, const std::string& folder) {
    return parse_shape_lines(text, folder, zone_kind);
}

// Stops at the first name in list order that is reserved or repeated. Names are compared exactly,
// so "Arena" passes.
Status check_zone_names(const std::vector<ZoneText>& zones) {
    std::set<std::string> seen;
    for (const ZoneText& zone : zones) {
        if (zone.name == "arena" || zone.name.starts_with("cell_")) {
            return Error{"the zone name \"" + zone.name +
                         "\" is kept for the table's own rows (\"arena\", \"cell_R_C\")"};
        }
        if (!seen.insert(zone.name).second) {
            return Error{"two zones are named \"" + zone.name + "\""};
        }
    }
    return {};
}

}  // namespace velt
