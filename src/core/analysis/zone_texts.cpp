#include "core/analysis/zone_texts.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

namespace velt {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

Error at(size_t index, const std::string& reason) {
    return Error{"character " + std::to_string(index + 1) + ": " + reason};
}

bool names_mask(std::string_view value) {
    if (value.size() < 4) return false;
    std::string ending(value.substr(value.size() - 4));
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ending == ".png";
}

// Reads the whole number at `text[i]` into `value`, moving `i` past it.
Status read_coordinate(std::string_view text, size_t& i, int& value) {
    if (i >= text.size() || !is_digit(text[i])) {
        return at(i, "a whole number from 0 to " + std::to_string(largest_zone_coordinate) +
                         " was expected here");
    }
    const size_t start = i;
    int64_t number = 0;
    while (i < text.size() && is_digit(text[i])) {
        number = number * 10 + (text[i] - '0');
        if (number > largest_zone_coordinate) {
            return at(start, "the coordinate is beyond " + std::to_string(largest_zone_coordinate));
        }
        ++i;
    }
    value = static_cast<int>(number);
    return {};
}

// The vertices in `text` from index `i` to its end.
Result<Polygon> read_points(std::string_view text, size_t i) {
    Polygon points;
    while (i < text.size() && is_blank(text[i])) ++i;
    if (i == text.size()) return at(i, "no point was given: write x,y x,y ...");
    while (i < text.size()) {
        cv::Point point;
        if (auto read = read_coordinate(text, i, point.x); !read) return error_of(read);
        if (i >= text.size() || text[i] != ',') {
            return at(i, "\",\" was expected between x and y");
        }
        ++i;
        if (auto read = read_coordinate(text, i, point.y); !read) return error_of(read);
        points.push_back(point);
        if (i < text.size() && !is_blank(text[i])) {
            return at(i, "a blank was expected between two points");
        }
        while (i < text.size() && is_blank(text[i])) ++i;
    }
    return points;
}

}  // namespace

Result<ZoneText> parse_zone_text(std::string_view text) {
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
        return at(text.size(), "\"=\" was expected: write NAME=x,y x,y ... or NAME=MASK.png");
    }
    ZoneText zone;
    zone.name = std::string(text.substr(0, equals));
    if (zone.name.empty()) return at(0, "the zone has no name before \"=\"");
    for (size_t i = 0; i < zone.name.size(); ++i) {
        if (std::iscntrl(static_cast<unsigned char>(zone.name[i]))) {
            return at(i, "a zone name cannot hold control characters");
        }
    }
    if (is_blank(zone.name.front()) || is_blank(zone.name.back())) {
        return at(is_blank(zone.name.front()) ? 0 : zone.name.size() - 1,
                  "a zone name cannot begin or end with a blank");
    }
    const std::string_view value = text.substr(equals + 1);
    if (names_mask(value)) {
        zone.mask_path = std::string(value);
        return zone;
    }
    auto points = read_points(text, equals + 1);
    if (!points) return error_of(points);
    zone.points = std::move(*points);
    return zone;
}

Result<std::vector<ZoneText>> parse_zone_lines(std::string_view text, const std::string& folder) {
    std::vector<ZoneText> zones;
    size_t number = 0;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        ++number;
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (std::all_of(line.begin(), line.end(), is_blank)) continue;
        auto zone = parse_zone_text(line);
        if (!zone) return Error{"line " + std::to_string(number) + ", " + zone.error()};
        if (!zone->mask_path.empty() && std::filesystem::path(zone->mask_path).is_relative()) {
            zone->mask_path = (std::filesystem::path(folder) / zone->mask_path).string();
        }
        zones.push_back(std::move(*zone));
    }
    return zones;
}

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
