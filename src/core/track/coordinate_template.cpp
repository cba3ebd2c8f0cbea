#include "core/track/coordinate_template.hpp"

#include <re2/re2.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "core/common/number_text.hpp"
#include "core/common/text_lines.hpp"

namespace velt {

namespace {

const RE2& placeholder_expression() {
    static const RE2 expression(R"(\{(?P<key>[A-Za-z_]+)(?:, *(?P<type>[A-Za-z0-9_]+)?)?\})");
    return expression;
}

// The pattern group that reads each key back; empty for keys outside the table.
std::string_view key_group(std::string_view key) {
    if (key == "x") return R"((?P<x>[0-9\.]+))";
    if (key == "y") return R"((?P<y>[0-9\.]+))";
    if (key == "frame_n") return R"((?P<frame_n>[0-9]+))";
    if (key == "delta") return R"((?P<delta>[0-9\.]+))";
    if (key == "valid") return R"((?P<valid>(true|false)))";
    if (key == "frame_time") return R"((?P<frame_time>\d+:\d\d:[0-9\.]+))";
    if (key == "dx") return R"((?P<dx>[0-9\.]+))";
    if (key == "dy") return R"((?P<dy>[0-9\.]+))";
    return {};
}

void replace_first(std::string& text, std::string_view what, std::string_view with) {
    const size_t at = text.find(what);
    if (at != std::string::npos) text.replace(at, what.size(), with);
}

// The number after a data type's letter: a run of digits, capped; none when
// the rest is empty, 0 when it is not a number.
std::optional<int> type_number(std::string_view rest) {
    if (rest.empty()) return std::nullopt;
    if (!std::all_of(rest.begin(), rest.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
        return 0;
    }
    int number = 0;
    for (char ch : rest) {
        number = std::min(max_type_number, number * 10 + (ch - '0'));
    }
    return number;
}

std::string real_text(double value, int decimals) {
    const int size = std::snprintf(nullptr, 0, "%.*f", decimals, value);
    std::string text(static_cast<size_t>(size), '\0');
    std::snprintf(text.data(), text.size() + 1, "%.*f", decimals, value);
    return text;
}

// "iN": the format "%d" gets "0" characters in front until it is `width`
// characters long, so the count of zeros depends on N alone.
std::string padded_integer(int64_t value, int width) {
    const size_t zeros = static_cast<size_t>(std::max(0, width - 2));
    return std::string(zeros, '0') + std::to_string(value);
}

// The text of a number field under a data type. `integer` is the value as an
// integer (delta truncated), `real` as a real; `width_offset` is 1 for x and
// y, whose "iN" pads to N - 1 characters, and 0 for frame_n and delta.
std::optional<std::string> number_text(const std::string& type, int64_t integer, double real,
                                       bool plain_is_real, int width_offset) {
    if (type.empty()) return plain_is_real ? real_text(real, 6) : std::to_string(integer);
    const std::optional<int> number = type_number(std::string_view(type).substr(1));
    if (type[0] == 'i') return padded_integer(integer, number.value_or(0) - width_offset);
    if (type[0] == 'f') return real_text(real, number.value_or(6));
    return std::string();
}

// The replacement of one placeholder, or none when it stays as it stands.
std::optional<std::string> replacement(const Placeholder& p, const Coordinate& c) {
    if (p.key == "x") return number_text(p.type, c.X, static_cast<double>(c.X), false, 1);
    if (p.key == "y") return number_text(p.type, c.Y, static_cast<double>(c.Y), false, 1);
    if (p.key == "frame_n") {
        return number_text(p.type, c.Frame_N, static_cast<double>(c.Frame_N), false, 0);
    }
    if (p.key == "delta") return number_text(p.type, truncate_to_int64(c.Delta), c.Delta, true, 0);
    if (p.key == "valid") return std::string(c.Is_Valid ? "true" : "false");
    if (p.key == "frame_time") return c.Frame_Time;
    return std::nullopt;
}

std::string too_complex(const std::string& why) {
    return "this Format is too complex to read (" + why + ")";
}

}  // namespace

std::vector<Placeholder> find_placeholders(std::string_view tmpl) {
    const RE2& expression = placeholder_expression();
    const std::map<std::string, int>& names = expression.NamedCapturingGroups();
    const int key = names.at("key");
    const int type = names.at("type");
    std::vector<re2::StringPiece> groups(static_cast<size_t>(expression.NumberOfCapturingGroups()) +
                                         1);

    std::vector<Placeholder> found;
    size_t position = 0;
    while (position < tmpl.size() &&
           expression.Match(tmpl, position, tmpl.size(), RE2::UNANCHORED, groups.data(),
                            static_cast<int>(groups.size()))) {
        found.push_back({std::string(groups[0].data(), groups[0].size()),
                         std::string(groups[key].data(), groups[key].size()),
                         std::string(groups[type].data(), groups[type].size())});
        position = static_cast<size_t>(groups[0].data() - tmpl.data()) + groups[0].size();
    }
    return found;
}

TemplateWriter::TemplateWriter(std::string_view tmpl)
    : template_(tmpl), placeholders_(find_placeholders(tmpl)) {}

std::string TemplateWriter::format(const Coordinate& c) const {
    std::string line = template_;
    for (const Placeholder& p : placeholders_) {
        if (const auto text = replacement(p, c)) replace_first(line, p.text, *text);
    }
    return line;
}

std::string format_template(std::string_view tmpl, const Coordinate& c) {
    return TemplateWriter(tmpl).format(c);
}

std::string template_pattern(std::string_view tmpl) {
    std::string body(tmpl);
    for (const Placeholder& p : find_placeholders(tmpl))
        replace_first(body, p.text, key_group(p.key));
    return "^" + body + "$";
}

TemplateReader::TemplateReader(std::string_view tmpl) {
    // Checked in order of cost, so that no step ever sees a template that is
    // too large for it.
    if (tmpl.size() > max_template_size) {
        error_ = too_complex(std::to_string(tmpl.size()) + " characters; at most " +
                             std::to_string(max_template_size) + " are read");
        return;
    }
    if (const size_t fields = find_placeholders(tmpl).size(); fields > max_template_fields) {
        error_ = too_complex(std::to_string(fields) + " fields; at most " +
                             std::to_string(max_template_fields) + " are read");
        return;
    }
    pattern_ = template_pattern(tmpl);
    RE2::Options options;
    options.set_log_errors(false);
    options.set_max_mem(template_memory);
    auto expression = std::make_shared<const RE2>(pattern_, options);
    if (!expression->ok()) {
        const bool too_large = expression->error_code() == RE2::ErrorPatternTooLarge ||
                               expression->error_code() == RE2::ErrorRepeatSize;
        error_ = too_large ? too_complex(expression->error()) : expression->error();
        return;
    }
    if (const int groups = expression->NumberOfCapturingGroups(); groups > max_template_groups) {
        error_ = too_complex(std::to_string(groups) + " groups; at most " +
                             std::to_string(max_template_groups) + " are read");
        return;
    }
    if (const int size = expression->ProgramSize(); size > max_template_program) {
        error_ =
            too_complex("an expression of " + std::to_string(size) + " instructions; at most " +
                        std::to_string(max_template_program) + " are read");
        return;
    }
    group_fields_.assign(static_cast<size_t>(expression->NumberOfCapturingGroups()) + 1,
                         Field::none);
    for (const auto& [number, name] : expression->CapturingGroupNames()) {
        Field field = Field::none;
        if (name == "x") field = Field::x;
        if (name == "y") field = Field::y;
        if (name == "frame_n") field = Field::frame_n;
        if (name == "dx") field = Field::dx;
        if (name == "dy") field = Field::dy;
        if (name == "delta") field = Field::delta;
        if (name == "valid") field = Field::valid;
        if (name == "frame_time") field = Field::frame_time;
        group_fields_[static_cast<size_t>(number)] = field;
    }
    expression_ = std::move(expression);
}

bool TemplateReader::ok() const { return expression_ != nullptr; }

std::optional<Coordinate> TemplateReader::read(std::string_view line) const {
    if (!expression_) return std::nullopt;
    // Up to a dozen groups stay on the stack; a longer template allocates.
    constexpr size_t inline_groups = 12;
    re2::StringPiece stack_groups[inline_groups];
    std::vector<re2::StringPiece> heap_groups;
    re2::StringPiece* groups = stack_groups;
    if (group_fields_.size() > inline_groups) {
        heap_groups.resize(group_fields_.size());
        groups = heap_groups.data();
    }
    const int count = static_cast<int>(group_fields_.size());
    if (!expression_->Match(line, 0, line.size(), RE2::UNANCHORED, groups, count))
        return std::nullopt;

    // When a name stands twice ("{x}-{x}"), the later group gives the value;
    // a group that took no part in the match gives empty text.
    std::optional<std::string_view> texts[field_count];
    for (size_t i = 1; i < group_fields_.size(); ++i) {
        if (group_fields_[i] == Field::none) continue;
        texts[static_cast<size_t>(group_fields_[i])] =
            std::string_view(groups[i].data() ? groups[i].data() : "", groups[i].size());
    }
    auto integer = [&](Field field) {
        const auto& text = texts[static_cast<size_t>(field)];
        return text ? truncate_to_int64(real_or_zero(*text)) : 0;
    };
    Coordinate c;
    c.X = integer(Field::x);
    c.Y = integer(Field::y);
    c.Frame_N = integer(Field::frame_n);
    c.Dx = integer(Field::dx);
    c.Dy = integer(Field::dy);
    if (const auto& delta = texts[static_cast<size_t>(Field::delta)])
        c.Delta = real_or_zero(*delta);
    if (const auto& valid = texts[static_cast<size_t>(Field::valid)]) c.Is_Valid = *valid == "true";
    if (const auto& time = texts[static_cast<size_t>(Field::frame_time)]) c.Frame_Time = *time;
    return c;
}

namespace {

// Records that tell a field read back from one read wrongly: numbers of one
// and of several digits (so that a field cannot borrow digits from the next
// one unseen), zero, both validity values, deltas with more decimals than any
// type keeps, a tie and a whole number, and times of one and three hour digits.
std::vector<Coordinate> sample_records() {
    auto record = [](int64_t x, int64_t y, int64_t n, double delta, bool valid, const char* time) {
        Coordinate c;
        c.X = x;
        c.Y = y;
        c.Frame_N = n;
        c.Delta = delta;
        c.Is_Valid = valid;
        c.Frame_Time = time;
        return c;
    };
    return {
        record(312, 208, 17, 1.41421356, true, "00:00:00.680"),
        record(0, 0, 1, 0.0, false, "00:00:00.000"),
        record(7, 1079, 108000, 25.125, true, "01:00:00.000"),
        record(1919, 5, 9, 3.0, false, "100:59:59.999"),
        record(45, 6789, 2, 0.0625, true, "00:01:05.040"),
    };
}

// The template as a message shows it: quoted, line breaks spelled out, and
// cut short when it is too long to read in a message.
std::string shown(std::string_view tmpl) {
    constexpr size_t longest_shown = 120;
    std::string text;
    for (const char ch : tmpl.substr(0, longest_shown)) {
        text += ch == '\n' ? "\\n" : ch == '\r' ? "\\r" : std::string(1, ch);
    }
    if (tmpl.size() > longest_shown) text += "...";
    return "The template \"" + text + "\"";
}

std::string unreadable(std::string_view tmpl, const std::string& why) {
    return shown(tmpl) + " cannot be read back: " + why;
}

std::string unchanged_error(std::string_view tmpl, const Placeholder& p, const std::string& why) {
    return unreadable(tmpl, p.text + " does not come back unchanged (" + why + ")");
}

// The text the placeholder writes for `c`: its replacement, or the
// placeholder itself where it stays in the line.
std::string written_text(const Placeholder& p, const Coordinate& c) {
    return replacement(p, c).value_or(p.text);
}

// Why the placeholder's own text cannot be read by its key's group, or
// nothing when it can.
std::optional<std::string> unreadable_field(const Placeholder& p, const Coordinate& c) {
    const std::string_view group = key_group(p.key);
    if (group.empty()) return p.key + " is not a key the program reads";
    const std::string text = written_text(p, c);
    const RE2 expression(group);
    if (!RE2::FullMatch(text, expression)) {
        return "it writes \"" + text + "\", which cannot be read as " + p.key;
    }
    return std::nullopt;
}

}  // namespace

Status check_coordinate_template(std::string_view tmpl) {
    if (tmpl.find_first_of("\r\n") != std::string_view::npos) {
        return Error{
            shown(tmpl) +
            " cannot hold a line break: each coordinate line is one line of the data file"};
    }
    const std::string_view used = trim_blanks(tmpl);
    const TemplateReader reader(used);
    if (!reader.ok()) return Error{unreadable(tmpl, reader.error())};

    const TemplateWriter writer(used);
    const std::vector<Placeholder> placeholders = find_placeholders(used);
    for (const Coordinate& sample : sample_records()) {
        const std::string line = writer.format(sample);
        if (is_block_opener(line) || is_block_closer(line)) {
            return Error{
                unreadable(tmpl, "its line \"" + line + "\" would open or close a block of lines")};
        }
        for (const Placeholder& p : placeholders) {
            if (const auto why = unreadable_field(p, sample)) {
                return Error{unchanged_error(tmpl, p, *why)};
            }
        }
        const std::optional<Coordinate> back = reader.read(line);
        if (!back) {
            const std::string why = "the line \"" + line + "\" does not match the template";
            if (placeholders.empty()) return Error{unreadable(tmpl, why)};
            return Error{unchanged_error(tmpl, placeholders.front(), why)};
        }
        for (const Placeholder& p : placeholders) {
            const std::string written = written_text(p, sample);
            const std::string read = written_text(p, *back);
            if (read != written) {
                return Error{unchanged_error(
                    tmpl, p,
                    "the line \"" + line + "\" gives \"" + read + "\", not \"" + written + "\"")};
            }
        }
    }
    return {};
}

}  // namespace velt
