/*
 * Checks the template language that turns a record into a text line and back. Writing replaces
 * placeholders by field values; reading turns the same template into an RE2 expression, collects
 * its named groups and converts them to fields. The two directions treat unknown keys, types and
 * literal text differently, so some templates write lines they cannot read, and the template check
 * at the end has to refuse those. The helper that formats a frame's time is tested here as well.
 */
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/track/coordinate_template.hpp"
#include "core/track/format_time.hpp"
#include "core/track/sub_match_map.hpp"

using velt::Coordinate;

namespace {

// Leaves Dx and Dy alone; the cases that need them set go through fields().
Coordinate record(int64_t x, int64_t y, int64_t n, double delta, bool valid = true,
                  std::string time = "00:00:01.040") {
    Coordinate c;
    c.X = x;
    c.Y = y;
    c.Frame_N = n;
    c.Delta = delta;
    c.Is_Valid = valid;
    c.Frame_Time = std::move(time);
    return c;
}

// One template, the record put into it and the exact line expected.
struct FormatCase {
    std::string tmpl;
    Coordinate c;
    std::string line;
};

TEST(FormatTemplate, WritesEachPlaceholderByItsKeyAndType) {
    // An "i" type adds a fixed run of zeros and does not pad to a width: the run is the number
    // less 2 for frame_n and delta, and less 3 for x and y. So i5 turns frame 7 into "0007" and
    // 123 into "000123", but x 7 into "007". Small numbers, as in i2 for x, add nothing. An "f"
    // type alone gives six decimals, while "fx", whose number is unreadable, gives none. Types
    // have no effect on valid and frame_time.
    const std::vector<FormatCase> cases = {
        {velt::default_template, record(312, 208, 17, 1.41421), "17: 312 208 1.414"},
        {"{frame_n}: {x} {y} {valid} {frame_time}", record(1, 2, 3, 0, false, "00:00:01.040"),
         "3: 1 2 false 00:00:01.040"},
        {"{valid, f3}|{frame_time, i9}", record(0, 0, 0, 0, true, "01:00:00.000"),
         "true|01:00:00.000"},
        {"{x}-{x}", record(5, 0, 0, 0), "5-5"},
        {"{x, d3}|{y}", record(5, 6, 0, 0), "|6"},  // unknown type: the placeholder goes
        {"{X} {x}", record(5, 6, 0, 0), "{X} 5"},   // unknown key: it stays
        {"{dx} {dy, f2} {y}", record(5, 6, 0, 0), "{dx} {dy, f2} 6"},
        {"{frame_n, i5}", record(0, 0, 7, 0), "0007"},
        {"{frame_n, i5}", record(0, 0, 123, 0), "000123"},
        {"{x, i5}", record(7, 0, 0, 0), "007"},
        {"{x, i5}", record(123, 0, 0, 0), "00123"},
        {"{y, i4}", record(0, 4, 0, 0), "04"},
        {"{y, i3}", record(0, 4, 0, 0), "4"},
        {"{x, i2}", record(9, 0, 0, 0), "9"},
        {"{delta, i4}", record(0, 0, 0, 2.9), "002"},
        {"{x, i}", record(42, 0, 0, 0), "42"},
        {"{x, ix}", record(42, 0, 0, 0), "42"},
        {"{x, f2}", record(12, 0, 0, 0), "12.00"},
        {"{frame_n, f}", record(0, 0, 3, 0), "3.000000"},
        {"{delta, f3}", record(0, 0, 0, 1.41421), "1.414"},
        {"{delta}", record(0, 0, 0, 1.5), "1.500000"},
        {"{delta, fx}", record(0, 0, 0, 1.7), "2"},
        {"{delta, f0}", record(0, 0, 0, 2.5), "2"},  // ties go to the even neighbour
        {"{delta, f0}", record(0, 0, 0, 3.5), "4"},
        {"{delta, f2}", record(0, 0, 0, 0.125), "0.12"},
        {"{delta, f2}", record(0, 0, 0, 0.375), "0.38"},
        {"{x,f1}:{y,   i3}", record(1, 2, 0, 0), "1.0:2"},  // blanks after the comma are optional
        {"{x, }", record(8, 0, 0, 0), "8"},                 // an empty type is no type
        {"{x2} {x i5} {x}", record(8, 0, 0, 0), "{x2} {x i5} 8"},  // no comma, no type
        {"{x}", record(-5, 0, 0, 0), "-5"},
        {"no placeholders", record(1, 1, 1, 1), "no placeholders"},
        {"", record(1, 1, 1, 1), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(velt::format_template(c.tmpl, c.c), c.line) << "template " << c.tmpl;
    }
}

TEST(FormatTemplate, LargeTypeNumbersAreBounded) {
    // The number in this type is too large for 64 bits, so it has to be capped without
    // overflowing. After the cap the usual rule holds: the number less 2 zeros, then the 7.
    const std::string zeros =
        velt::format_template("{frame_n, i99999999999999999999}", record(0, 0, 7, 0));
    EXPECT_EQ(zeros, std::string(velt::max_type_number - 2, '0') + "7");
    const std::string decimals = velt::format_template("{delta, f1000000}", record(0, 0, 0, 0.5));
    // The 5 is itself one of the decimals, which leaves one fewer zero than the cap.
    EXPECT_EQ(decimals, "0.5" + std::string(velt::max_type_number - 1, '0'));
}

TEST(TemplatePattern, BuildsTheReadingExpression) {
    EXPECT_EQ(velt::template_pattern(velt::default_template),
              R"(^(?P<frame_n>[0-9]+): (?P<x>[0-9\.]+) (?P<y>[0-9\.]+) (?P<delta>[0-9\.]+)$)");
    // The reading side drops an unknown key such as {X}, though writing keeps it as text, and it
    // ignores the type, so d3 still yields a group for x although writing leaves that placeholder
    // out.
    EXPECT_EQ(velt::template_pattern("{X} {x, d3}"), R"(^ (?P<x>[0-9\.]+)$)");
    EXPECT_EQ(velt::template_pattern("{valid}"), R"(^(?P<valid>(true|false))$)");
    EXPECT_EQ(velt::template_pattern(""), "^$");
}

struct ReadCase {
    std::string tmpl;
    std::string line;
    // When false, the record in c is not looked at.
    bool matches;
    Coordinate c;
};

// The defaults match what a read leaves in fields the template does not name: invalid, no time,
// and zero for Dx and Dy.
Coordinate fields(int64_t x, int64_t y, int64_t n, double delta, bool valid = false,
                  std::string time = {}, int64_t dx = 0, int64_t dy = 0) {
    Coordinate c = record(x, y, n, delta, valid, std::move(time));
    c.Dx = dx;
    c.Dy = dy;
    return c;
}

TEST(TemplateReader, ReadsLinesIntoRecords) {
    const std::string def = velt::default_template;
    // Numbers are captured as runs of digits and dots, then converted, so "1.2.3" matches the
    // expression but converts to 0. A fraction is cut off for whole-number fields, and a value too
    // large for 64 bits becomes the largest one. In "{x}|{y}" the anchors split over the two
    // alternatives: "^" with x matches the start of "12 and more", the rest of the line is not
    // examined, and y stays 0. Unlike writing, reading does know dx and dy.
    const std::vector<ReadCase> cases = {
        {def, "2: 11 20 1.000", true, fields(11, 20, 2, 1.0)},
        {def, "3: 10.7 20 0.000", true, fields(10, 20, 3, 0.0)},  // truncated, not rounded
        {def, "3: 1.2.3 . 0.25", true, fields(0, 0, 3, 0.25)},    // not a number: 0
        {def, "4: 10 20 0.000 ", false, {}},                      // trailing blank
        {def, "4: -10 20 0.000", false, {}},                      // no minus sign
        {def, "", false, {}},
        {"{x}.{y}", "5;6", true, fields(5, 6, 0, 0)},  // "." is any character
        {"{x}-{x}", "5-7", true, fields(7, 0, 0, 0)},  // the later group gives the value
        {"{valid} {frame_time}", "true 01:02:03.456", true,
         fields(0, 0, 0, 0, true, "01:02:03.456")},
        {"{valid}", "maybe", false, {}},
        {"{dx} {dy}", "3.9 4", true, fields(0, 0, 0, 0, false, {}, 3, 4)},
        {"{x, i5} {y, f2}", "007 12.00", true, fields(7, 12, 0, 0)},
        {"{frame_n}", "99999999999999999999999999", true,
         fields(0, 0, std::numeric_limits<int64_t>::max(), 0)},
        {"", "", true, {}},
        {"", "x", false, {}},
        {"{x}|{y}", "12 and more", true, fields(12, 0, 0, 0)},  // literal text is expression syntax
    };
    for (const auto& c : cases) {
        const velt::TemplateReader reader(c.tmpl);
        ASSERT_TRUE(reader.ok()) << c.tmpl << ": " << reader.error();
        const auto read = reader.read(c.line);
        // Must stop the test on a mismatch, since the record is only compared when there is one.
        ASSERT_EQ(read.has_value(), c.matches) << c.tmpl << " / " << c.line;
        if (read) {
            EXPECT_EQ(*read, c.c) << c.tmpl << " / " << c.line;
        }
    }
}

TEST(TemplateReader, ABrokenTemplateReadsNothingAndSaysWhy) {
    for (const std::string tmpl : {"({x}", "[{x}", "{x}{y}(?P<"}) {
        const velt::TemplateReader reader(tmpl);
        EXPECT_FALSE(reader.ok()) << tmpl;
        EXPECT_NE(reader.error(), "") << tmpl;
        // Reading with a broken template has to stay a plain "no match", even for "(5", the text
        // its literal part seems to describe.
        EXPECT_FALSE(reader.read("5").has_value()) << tmpl;
        EXPECT_FALSE(reader.read("(5").has_value()) << tmpl;
    }
}

TEST(TemplateReader, LinesReadBackAsWritten) {
    // Types may change how a value looks but not what it reads back as: x as "312.00" is cut to
    // 312 again, and the leading zeros of i6 and i4 vanish in the conversion. The last template
    // names x twice, which works because both groups hold the same value.
    const std::vector<std::string> templates = {
        velt::default_template,
        "{frame_n}: {x} {y} {valid} {frame_time} {delta}",
        "{frame_n, i6};{x, f2};{y, i4};{delta, f5}",
        "frame {frame_n} at {x}, {y} moved {delta, f3} valid={valid}",
        "{x}-{x} {y}",
    };
    // The deltas have at most three decimals, so the f3 templates lose nothing.
    const std::vector<Coordinate> records = {
        record(312, 208, 17, 1.414, true, "00:00:00.680"),
        record(0, 0, 1, 0.0, false, "00:00:00.000"),
        record(1919, 1079, 108000, 25.125, true, "01:00:00.000"),
    };
    for (const auto& tmpl : templates) {
        const velt::TemplateWriter writer(tmpl);
        const velt::TemplateReader reader(tmpl);
        for (const auto& c : records) {
            const std::string line = writer.format(c);
            const auto back = reader.read(line);
            ASSERT_TRUE(back.has_value()) << tmpl << " / " << line;
            EXPECT_EQ(back->X, c.X) << line;
            EXPECT_EQ(back->Y, c.Y) << line;
            // The last template has only x and y; the fields it does not write cannot come back,
            // so they are compared only when named.
            if (tmpl.find("frame_n") != std::string::npos) {
                EXPECT_EQ(back->Frame_N, c.Frame_N) << line;
            }
            if (tmpl.find("delta") != std::string::npos) {
                EXPECT_DOUBLE_EQ(back->Delta, c.Delta) << line;
            }
            if (tmpl.find("valid") != std::string::npos) {
                EXPECT_EQ(back->Is_Valid, c.Is_Valid) << line;
            }
            if (tmpl.find("time") != std::string::npos) {
                EXPECT_EQ(back->Frame_Time, c.Frame_Time) << line;
            }
        }
    }
}

TEST(TemplateReader, ADxTemplateCannotReadItsOwnLines) {
    const std::string tmpl = "{x} {dx}";
    const std::string line = velt::format_template(tmpl, record(4, 0, 0, 0));
    EXPECT_EQ(line, "4 {dx}");
    // The line holds the literal text "{dx}", while the expression expects digits and dots in that
    // place.
    EXPECT_FALSE(velt::TemplateReader(tmpl).read(line).has_value());
}

TEST(SubMatchMap, StoresEveryGroupUnderItsName) {
    const RE2 expression(R"((?P<a>\d+)-(\w+)-(?P<a>\d+)(?P<opt>x)?(z)?)");
    ASSERT_TRUE(expression.ok());
    // The search is not anchored, so the match may start after "at ". The map has one entry per
    // name, and a later group replaces an earlier one: "a" ends as "34", not "12". Groups without
    // a name share the empty key, and a group that took no part stores empty text.
    const auto groups = velt::reSubMatchMap(expression, "at 12-ab-34 end");
    const std::map<std::string, std::string> expected = {{"a", "34"}, {"", ""}, {"opt", ""}};
    EXPECT_EQ(groups, expected);  // the unnamed "z" group, which took no part, overwrote "ab"

    EXPECT_TRUE(velt::reSubMatchMap(expression, "no digits").empty());
    const RE2 unnamed("(b)(c)");
    EXPECT_EQ(velt::reSubMatchMap(unnamed, "abcd"),
              (std::map<std::string, std::string>{{"", "c"}}));
}

struct TimeCase {
    int64_t index;
    int64_t frames;
    double duration;
    std::string text;
};

TEST(FormatTime, TruncatesAfterRealArithmetic) {
    // The time is the index's share of the duration: 1500 of 3000 frames in 120 s is 60 s. For 23
    // of 1500 in 60 s the exact result is 0.92, but double arithmetic lands just below it and
    // cutting to milliseconds gives 919. Hours are not wrapped at 24 or held to two digits, and an
    // infinite duration gives zero time.
    const std::vector<TimeCase> cases = {
        {1500, 3000, 120.0, "00:01:00.000"},
        {1, 25, 1.0, "00:00:00.040"},
        {3661500, 3661500, 3661.5, "01:01:01.500"},
        {23, 1500, 60.0, "00:00:00.919"},  // 0.91999... is not rounded up
        {0, 100, 4.0, "00:00:00.000"},
        {360000, 1, 1.0, "100:00:00.000"},
        {5, 0, 10.0, "00:00:00.000"},  // no frames: no time
        {5, 10, std::numeric_limits<double>::infinity(), "00:00:00.000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(velt::format_time(c.index, c.frames, c.duration), c.text)
            << c.index << " / " << c.frames << " x " << c.duration;
    }
}

}  // namespace

namespace {

struct RefusedTemplate {
    std::string tmpl;
    std::string named;  // what the message must hold: the first field that fails, or the reason
};

TEST(CheckTemplate, RefusesTemplatesWhoseLinesDoNotReadBack) {
    // Literal text is written as it stands but read as an expression. In "{x}.{y}" the dot matches
    // any character and x also accepts dots, so "312.208" reads as x 312.2, cut to a correct 312,
    // and y 8: y is the field named. In "{x}{y}" x swallows y's leading digits and fails first.
    // When the line does not match at all, as with the brackets of "({x}) {y}", the first field is
    // named; "a+b" has no field and gets its own message. The type f1 fails for frame_n because
    // its group accepts digits only.
    const std::vector<RefusedTemplate> cases = {
        {"{x}\n{y}", "line break"},
        {"{frame_n}: {x} {y}\r", "line break"},
        {"\n", "line break"},
        {"{z} {x} {y}", "{z} does not come back unchanged"},
        {"{X} {x}", "{X} does not come back unchanged"},
        {"{frame_n}: {dx} {y}", "{dx} does not come back unchanged"},
        {"{x} {y} {dy, f2}", "{dy, f2} does not come back unchanged"},
        {"{x, d3} {y}", "{x, d3} does not come back unchanged"},
        {"{frame_n, f1}: {x} {y}", "{frame_n, f1} does not come back unchanged"},
        {"{x}.*{y}", "{y} does not come back unchanged"},
        {"{x}|{y}", "{y} does not come back unchanged"},
        {"{x}.{y}", "{y} does not come back unchanged"},
        {"{x}{y}", "{x} does not come back unchanged"},
        {"({x}) {y}", "{x} does not come back unchanged"},
        {"{x} {y}?", "{x} does not come back unchanged"},
        {"x+ {x}", "{x} does not come back unchanged"},
        {"a+b", "does not match the template"},
        {"]", "would open or close a block"},
        {"{x} ({y}", "cannot be read back"},
        {"{x} " + std::string(velt::max_template_size, 'a'), "this Format is too complex to read"},
    };
    for (const auto& c : cases) {
        const velt::Status status = velt::check_coordinate_template(c.tmpl);
        ASSERT_FALSE(status.ok()) << c.tmpl;
        EXPECT_NE(status.error().find(c.named), std::string::npos)
            << c.tmpl << "\nsays: " << status.error();
        // The message shows the template, line breaks spelled out, long ones cut short.
        std::string shown = c.tmpl.substr(0, 100);
        for (const auto& [from, to] : {std::pair{"\n", "\\n"}, std::pair{"\r", "\\r"}}) {
            // The cut to 100 characters comes before this replacement, so a spelled-out break can
            // make the shown text longer than 100 but is never cut in half.
            for (size_t at = shown.find(from); at != std::string::npos; at = shown.find(from, at)) {
                shown.replace(at, 1, to);
                at += 2;
            }
        }
        EXPECT_TRUE(status.error().starts_with("The template \"" + shown)) << status.error();
        // Keeps the message short even for the template that exceeds the size limit.
        EXPECT_LT(status.error().size(), 400u) << status.error();
    }
}

TEST(CheckTemplate, AcceptsTemplatesThatReadBack) {
    // A template need not name every field, and only the fields it names have to come back. The
    // type i3 on delta is accepted although it writes no decimals.
    const std::vector<std::string> templates = {
        velt::default_template,
        "{frame_n}: {x} {y} {valid} {frame_time} {delta}",
        "{frame_n, i6};{x, f2};{y, i4};{delta, f5}",
        "frame {frame_n} at {x}, {y} moved {delta, f3} valid={valid}",
        "{x}-{x} {y}",
        "{frame_n} {x} {y} {valid}",
        "{frame_n} {x} {y} {valid} {delta, f3}",
        "{frame_n} {x} {y} {valid} {delta}",
        "{frame_n};{x};{y};{valid};{frame_time}",
        "{frame_n} {frame_time}",
        "{frame_n} {x}",
        "{x};{y}",
        "{x},{y}",
        "{x}",
        "  {x} {y}  ",  // blanks around it are not part of the written Format
        "{x, f} {y, f0} {delta, i3} {valid, f3} {frame_time, i9}",
        "",  // stands for the default template
    };
    for (const auto& tmpl : templates) {
        const velt::Status status = velt::check_coordinate_template(tmpl);
        EXPECT_TRUE(status.ok()) << tmpl << ": " << status.error();
    }
}

}  // namespace
