/*
 * Turns typed shapes into names with vertices or a mask path, and writes polygons back as text.
 * parse_shape_lines cuts a file's text into lines and hands the non-blank ones to
 * parse_shape_text, which checks the name, then either keeps the value as a mask path or lets
 * read_points walk it. The helpers share one index into the whole line, so an error can name the
 * character where reading stopped. The first error ends the parse and no partial list is returned.
 */
#include "core/geometry/shape_texts.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace velt {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_plain(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
}

std::string article(const std::string& noun) {
    return !noun.empty() && std::string_view("aeiou").find(noun.front()) != std::string_view::npos
               ? "an"
               : "a";
}

// `index` counts from 0 and the message from 1: index 4 reads "character 5".
Error at(size_t index, const std::string& reason) {
    return Error{"character " + std::to_string(index + 1) + ": " + reason};
}

// The last four characters decide, in either letter case: "a.PNG" is a mask, and so is a bare
// ".png". The file itself is not looked at.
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
        return at(i, "a whole number from 0 to " + std::to_string(largest_shape_coordinate) +
                         " was expected here");
    }
    const size_t start = i;
    int64_t number = 0;
    while (i < text.size() && is_digit(text[i])) {
        number = number * 10 + (text[i] - '0');
        // Checked after each digit, so `number` is at most 32767 before the next multiplication
        // and never passes 327679; a very long run of digits cannot overflow it.
        if (number > largest_shape_coordinate) {
            // Points at the number's first digit, not at the digit that went over the limit.
            return at(start,
                      "the coordinate is beyond " + std::to_string(largest_shape_coordinate));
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
        // After y comes a blank or the end of the text. "1,2,3" is refused at its second comma,
        // while blanks after the last point are accepted.
        if (i < text.size() && !is_blank(text[i])) {
            return at(i, "a blank was expected between two points");
        }
        while (i < text.size() && is_blank(text[i])) ++i;
    }
    return points;
}

}  // namespace

Result<ShapeText> parse_shape_text(std::string_view text, const ShapeKind& kind) {
    // The first "=" splits the text, so a name cannot contain one. In "a=b=1,2" the value is
    // "b=1,2", refused at character 3.
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
        return at(text.size(), "\"=\" was expected: write NAME=x,y x,y ... or NAME=MASK.png");
    }
    ShapeText shape;
    shape.name = std::string(text.substr(0, equals));
    const std::string noun(kind.noun);
    if (shape.name.empty()) return at(0, "the " + noun + " has no name before \"=\"");
    const std::string a_name = article(noun) + " " + noun + " name";
    for (size_t i = 0; i < shape.name.size(); ++i) {
        const char c = shape.name[i];
        if (kind.plain_names && !is_plain(c)) {
            return at(i, a_name + " may hold only letters, digits, \"-\" and \"_\"");
        }
        // std::iscntrl is undefined for a negative char, which bytes above 127 can be, hence the
        // cast.
        if (std::iscntrl(static_cast<unsigned char>(c))) {
            return at(i, a_name + " cannot hold control characters");
        }
    }
    // front() and back() need a name that is not empty, which the check above ensures.
    if (is_blank(shape.name.front()) || is_blank(shape.name.back())) {
        return at(is_blank(shape.name.front()) ? 0 : shape.name.size() - 1,
                  a_name + " cannot begin or end with a blank");
    }
    const std::string_view value = text.substr(equals + 1);
    if (names_mask(value)) {
        shape.mask_path = std::string(value);
        return shape;
    }
    // Passes the whole text with an offset, not `value`, so that error positions count from the
    // start of the line.
    auto points = read_points(text, equals + 1);
    if (!points) return error_of(points);
    shape.points = std::move(*points);
    return shape;
}

Result<std::vector<ShapeText>> parse_shape_lines(std::string_view text, const std::string& folder,
                                                 const ShapeKind& kind) {
    std::vector<ShapeText> shapes;
    size_t number = 0;
    size_t start = 0;
    // A start equal to the size is still a valid, empty last line. find gives npos on the last
    // line, which min turns into the text's end; start then becomes size + 1 and the loop stops.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        ++number;
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Also true for an empty line. The line was counted before this skip, so numbers in errors
        // match those of the file.
        if (std::all_of(line.begin(), line.end(), is_blank)) continue;
        auto shape = parse_shape_text(line, kind);
        if (!shape) return Error{"line " + std::to_string(number) + ", " + shape.error()};
        if (!shape->mask_path.empty() && std::filesystem::path(shape->mask_path).is_relative()) {
            shape->mask_path = (std::filesystem::path(folder) / shape->mask_path).string();
        }
        shapes.push_back(std::move(*shape));
    }
    return shapes;
}

std::string shape_line(std::string_view name, const Polygon& points) {
    std::string line = std::string(name) + "=";
    for (size_t i = 0; i < points.size(); ++i) {
        // The blank goes in front of each vertex but the first: "A" with (1,2) and (3,4) gives
        // "A=1,2 3,4".
        if (i > 0) line += ' ';
        line += std::to_string(points[i].x) + "," + std::to_string(points[i].y);
    }
    return line;
}

}  // namespace velt
