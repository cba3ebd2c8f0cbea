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

#include "core/common/result.hpp"
#include "core/track/coordinate.hpp"

namespace re2 {
class RE2;
}

namespace velt {

// The number in a data type counts as at most this much, so that a typed
// template cannot ask for more zeros or decimals than a line can sensibly hold.
inline constexpr int max_type_number = 100;

// Bounds on a template, far beyond any real one (the default template has 30
// characters and 4 fields, and there are only 8 keys to name). A Format past
// them is refused rather than read: building the expression of a megabyte of
// placeholders takes minutes, and RE2's work to read a line grows with the
// square of the expression's groups (about 0.2 ms a line at 64 groups, 0.7 ms
// at 128, 110 ms at 1000, against 1.5 us for the default template).
inline constexpr size_t max_template_size = 4096;
inline constexpr size_t max_template_fields = 32;
// A field is one group ({valid} two); groups in the literal text count too,
// which bounds their nesting.
inline constexpr int max_template_groups = 2 * max_template_fields;
// RE2 instructions: about one a character for literal text and fields, but a
// few characters of repetition count ("(?:.{0,1000})") can ask for thousands.
inline constexpr int max_template_program = 2 * static_cast<int>(max_template_size);
// RE2's memory for one expression and its cached automata: its default, set
// on purpose. Within the bounds above an expression needs far less, and a
// smaller budget (1 MiB) made expressions within the bounds fall back to
// RE2's search without automaton, thousands of times slower.
inline constexpr int64_t template_memory = 8 << 20;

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
    // template's literal text, say) or the template is past the bounds above
    // (the error then says "this Format is too complex to read"); such a
    // reader matches no line.
    bool ok() const;
    // Why the expression cannot be used; empty when it can.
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

// Whether lines written with `tmpl` read back: the check every template gets
// before a run writes with it. Refused: a line break (the line would split,
// or add header lines); a template past the reader's bounds or whose
// expression does not compile; lines that read as block markers; and any
// field that a few varied sample records do not get back unchanged at the
// template's own precision (an unknown or write-only key, a data type the key
// does not read, pattern syntax between fields). The message names the first
// such field. Blanks around the template are ignored, as data_format does;
// an empty template stands for the default one.
Status check_coordinate_template(std::string_view tmpl);

}  // namespace velt
