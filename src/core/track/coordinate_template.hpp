#pragma once
// Coordinate line templates such as "{frame_n}: {x} {y} {delta, f3}": text
// with placeholders "{key}" or "{key, type}". Writing replaces each
// placeholder by a field of the record; reading turns the template into a
// regular expression whose named groups give the fields back.
//
// Keys: x, y, frame_n, delta, valid, frame_time (written and read), dx, dy
// (read only: written, the placeholder stays as it stands). Types, for x, y,
// frame_n and delta only: "iN" integer with literal zeros in front, "fN" real
// with N decimals (ties to even), "f" six decimals; any other type removes
// the placeholder from the line. A key outside the table stays in the line.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/track/coordinate.hpp"

namespace re2 {
class RE2;
}

namespace velt {

// The number in a data type counts as at most this much, so that a typed
// template cannot ask for more zeros or decimals than a line can sensibly hold.
inline constexpr int max_type_number = 100;

// One placeholder found in a template.
struct Placeholder {
    std::string text;  // exactly as it stands in the template
    std::string key;
    std::string type;  // empty when absent
};

// The placeholders of `tmpl`, left to right, without overlap. The data type
// needs the comma: "{x2}" and "{x i5}" are not placeholders.
std::vector<Placeholder> find_placeholders(std::string_view tmpl);

// Writes lines with one template; parse once, format many records.
class TemplateWriter {
public:
    explicit TemplateWriter(std::string_view tmpl);

    // The line for one record. Each placeholder replaces the first occurrence
    // of its text that is still in the line, so "{x}-{x}" gives "5-5".
    std::string format(const Coordinate& c) const;

private:
    std::string template_;
    std::vector<Placeholder> placeholders_;
};

// The line for one record (see TemplateWriter).
std::string format_template(std::string_view tmpl, const Coordinate& c);

// The expression text that reads lines written with `tmpl`: each placeholder
// becomes its key's named group (data types ignored, unknown keys vanish),
// the literal text stays as expression syntax, and the whole is "^...$".
std::string template_pattern(std::string_view tmpl);

// Reads lines back into records through the template's expression.
class TemplateReader {
public:
    explicit TemplateReader(std::string_view tmpl);

    // False when the expression does not compile (an unclosed bracket in the
    // template's literal text, say); such a reader matches no line.
    bool ok() const;
    // Why the expression does not compile; empty when it does.
    const std::string& error() const { return error_; }
    const std::string& pattern() const { return pattern_; }

    // The record of `line`, or none when the line does not match. Numbers are
    // read as reals and truncated toward zero; a group text that is not a
    // number gives 0; a field without a group keeps its zero value.
    std::optional<Coordinate> read(std::string_view line) const;

private:
    enum class Field { none, x, y, frame_n, dx, dy, delta, valid, frame_time };
    static constexpr size_t field_count = 9;

    std::string pattern_;
    std::string error_;
    std::shared_ptr<const re2::RE2> expression_;
    std::vector<Field> group_fields_;  // by group number; 0 is the whole match
};

}  // namespace velt
