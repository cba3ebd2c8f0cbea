/*
 * Follows data-file text through the coordinate reader: the Format line becomes a template, the
 * lines between the brackets are matched against it, and those that match become track records.
 * Reading from text skips what does not match, while get_coordinates_file and check_data_lines
 * report the first such line. An optional view limits the result to the lines it shows. Repeated
 * and concurrent calls check that results follow the current text although parses may be cached,
 * and Formats beyond the template bounds must be refused before they cost time.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/common/file_io.hpp"
#include "core/track/coordinate_reader.hpp"
#include "core/track/coordinate_template.hpp"
#include "core/track/data_writer.hpp"
#include "fixtures/pipe_watch.hpp"
#include "fixtures/temp_dir.hpp"

namespace fs = std::filesystem;
using velt::Coordinate;
using velt::Track;
using velt::testing::TempDir;

namespace {

const std::string single =
    "Frames: 3\nDuration: 0.120\nVersion: v2\nFormat: {frame_n}: {x} {y} {delta, f3}\n"
    "[\n1: 10 20 0.000\n2: 11 20 1.000\n3: 10.7 20 0.000\n]";

const std::string multi =
    "Frames: 2\nDuration: 0.080\nVersion: v2-m\nFormat: {frame_n}: {x} {y} {delta, f3}\nAnimals: "
    "2\n"
    "[\n1: 1 1 0.000\n2: 2 2 1.414\n]\n[\n1: 50 60 0.000\n2: 51 60 1.000\n]";

// The positions of a track as (frame, x, y) triples, for compact comparison.
std::vector<std::array<int64_t, 3>> positions(const Track& track) {
    std::vector<std::array<int64_t, 3>> out;
    for (const Coordinate& c : track) out.push_back({c.Frame_N, c.X, c.Y});
    return out;
}

using Positions = std::vector<std::array<int64_t, 3>>;

TEST(ReadCoordinates, SingleAnimalFileGivesItsBlockInLineOrder) {
    const Track track = velt::get_coordinates(single, 1);
    ASSERT_EQ(track.size(), 3u);
    Coordinate second;
    second.X = 11;
    second.Y = 20;
    second.Frame_N = 2;
    second.Delta = 1.0;
    EXPECT_EQ(track[1], second);  // not valid, no time: the template has neither
    EXPECT_EQ(track[2].X, 10);    // 10.7 truncated
    // The animal number does not matter for a single-animal file.
    EXPECT_EQ(velt::get_coordinates(single, 2), track);
}

// Animals count from 1. Numbers without a block, here 3, 0 and -1, give an empty track and no
// error, so a caller cannot tell them from an animal whose block is empty.
TEST(ReadCoordinates, MultiAnimalFileGivesTheChosenAnimalsBlock) {
    EXPECT_EQ(positions(velt::get_coordinates(multi, 1)), (Positions{{1, 1, 1}, {2, 2, 2}}));
    EXPECT_EQ(positions(velt::get_coordinates(multi, 2)), (Positions{{1, 50, 60}, {2, 51, 60}}));
    EXPECT_EQ(velt::get_coordinates(multi, 2)[1].Delta, 1.0);
    EXPECT_TRUE(velt::get_coordinates(multi, 3).empty());
    EXPECT_TRUE(velt::get_coordinates(multi, 0).empty());
    EXPECT_TRUE(velt::get_coordinates_mul(multi, -1).empty());
    EXPECT_EQ(velt::get_coordinates_mul(multi, 2), velt::get_coordinates(multi, 2));
}

TEST(ReadCoordinates, BlockReadingSkipsWhatItCannotRead) {
    struct Case {
        std::string name;
        std::string text;
        Positions expected;
    };
    const std::string head = "Version: v2\nFormat: {frame_n}: {x} {y} {delta, f3}\n";
    // A line must match the template from end to end: the blank after "2: 2 2 0.000" drops that
    // record. A single-animal block runs to the first closer, so a second opener inside it is only
    // one more unreadable line. With carriage returns the opener is not recognised and nothing is
    // read. A template without {frame_n} leaves Frame_N at 0.
    const std::vector<Case> cases = {
        {"unreadable lines",
         head + "[\n1: 1 1 0.000\nhand edit\n2: 2 2 0.000 \n3: 3 3 0.000\n]",
         {{1, 1, 1}, {3, 3, 3}}},
        {"empty block", head + "[\n\n]", {}},
        {"no block", head + "1: 1 1 0.000", {}},
        {"after the first closer",
         head + "[\n1: 1 1 0.000\n]\n2: 2 2 0.000\n[\n3: 3 3 0.000\n]",
         {{1, 1, 1}}},
        {"second opener before a closer",
         head + "[\n1: 1 1 0.000\n[\n2: 2 2 0.000\n]",
         {{1, 1, 1}, {2, 2, 2}}},
        {"no Format line", "Version: v2\n[\n1: 1 1 0.000\n]", {}},
        {"carriage returns",
         "Version: v2\r\nFormat: {frame_n}: {x} {y} {delta, f3}\r\n[\r\n1: 1 1 0.000\r\n]",
         {}},
        {"Format with blanks around", "Format:   {x} {y}  \n[\n4 5\n]", {{0, 4, 5}}},
        {"empty text", "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(positions(velt::get_coordinates(c.text, 1)), c.expected) << c.name;
    }
}

// Unlike in a single-animal file, an opener inside a block starts the next one: the second animal
// ends where the third begins. The line with 9 stands after a closer and belongs to no block.
TEST(ReadCoordinates, MultiAnimalBlocksEndAtTheirCloserOrTheNextOpener) {
    const std::string text =
        "Version: v2-m\nFormat: {frame_n}: {x} {y} {delta, f3}\n"
        "[\n1: 1 1 0.000\n]\n9: 9 9 0.000\n[\n1: 2 2 0.000\n[\n1: 3 3 0.000\n]";
    EXPECT_EQ(positions(velt::get_coordinates_mul(text, 1)), (Positions{{1, 1, 1}}));
    EXPECT_EQ(positions(velt::get_coordinates_mul(text, 2)), (Positions{{1, 2, 2}}));
    EXPECT_EQ(positions(velt::get_coordinates_mul(text, 3)), (Positions{{1, 3, 3}}));
    const auto all = velt::read_all_blocks(text);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(positions(all[1]), (Positions{{1, 2, 2}}));
}

TEST(ReadCoordinates, FirstBlockOfAFileWhateverItsVersion) {
    TempDir dir;
    ASSERT_TRUE(velt::write_file_atomic(dir / "multi.data", multi, fs::perms(0644)));
    auto track = velt::get_coordinates_file(dir / "multi.data");
    ASSERT_TRUE(track.ok()) << track.error();
    EXPECT_EQ(positions(*track), (Positions{{1, 1, 1}, {2, 2, 2}}));

    auto missing = velt::get_coordinates_file(dir / "none.data");
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.error(), "");
}

TEST(TrackViewMode, SingleAnimalReadsEveryLineTheViewShows) {
    // For a single animal the view alone supplies the lines. Its "3: 12 21 0.000" is not in the
    // data and still becomes a record; the brackets and the stray text do not match and are
    // skipped. No view means the data text is read, whereas an empty view means an empty track.
    const std::string view = "2: 11 20 1.000\n3: 12 21 0.000\nnot a line\n[\n]";
    EXPECT_EQ(positions(velt::get_coordinates(single, 1, view)),
              (Positions{{2, 11, 20}, {3, 12, 21}}));
    // An empty view does not hide a single-animal track read from the data text.
    EXPECT_EQ(velt::get_coordinates(single, 1, std::nullopt).size(), 3u);
    EXPECT_TRUE(velt::get_coordinates(single, 1, "").empty());
}

TEST(TrackViewMode, MultiAnimalGivesTheLinesOfTheBlockThatTheViewShows) {
    // With several animals the view is a filter on the chosen block: a line counts only when it
    // stands in both.
    EXPECT_EQ(positions(velt::get_coordinates(multi, 2, "2: 51 60 1.000")),
              (Positions{{2, 51, 60}}));
    // A line of another animal's block is not part of this animal's track.
    EXPECT_TRUE(velt::get_coordinates(multi, 2, "2: 2 2 1.414").empty());
    // Lines typed into the view but not in the data are not read either.
    EXPECT_TRUE(velt::get_coordinates(multi, 2, "3: 52 60 1.000").empty());
    EXPECT_TRUE(velt::get_coordinates(multi, 1, "").empty());
    // Without a Format every empty line reads as a record, yet an empty view shows none.
    const std::string no_format = "Version: v2-m\n[\n\n]";
    EXPECT_EQ(velt::get_coordinates_mul(no_format, 1).size(), 1u);
    EXPECT_TRUE(velt::get_coordinates_mul(no_format, 1, "").empty());
    // Reading the whole data text never depends on the view.
    EXPECT_EQ(velt::get_coordinates_mul(multi, 2).size(), 2u);
}

// Lines are compared by their text, not their place: the single "1 1" in the view selects both
// equal lines of the block.
TEST(TrackViewMode, RepeatedLinesOfTheBlockAreAllRead) {
    const std::string text = "Version: v2-m\nFormat: {x} {y}\n[\n1 1\n2 2\n1 1\n]";
    EXPECT_EQ(positions(velt::get_coordinates_mul(text, 1, "1 1")),
              (Positions{{0, 1, 1}, {0, 1, 1}}));
}

TEST(ReadCoordinates, AlwaysSeesTheCurrentText) {
    std::string text = single;
    ASSERT_EQ(velt::get_coordinates(text, 1)[0].X, 10);
    // The replacement keeps the length and the string object, so a cache that went by address or
    // size would still return 10.
    text.replace(text.find("1: 10 20"), 8, "1: 99 20");
    EXPECT_EQ(velt::get_coordinates(text, 1)[0].X, 99);
    text.replace(text.find("1: 99 20"), 8, "1: 10 20");
    EXPECT_EQ(velt::get_coordinates(text, 1)[0].X, 10);
    // Texts of the same length that differ only at the end.
    std::string other = single;
    other.back() = 'x';  // the block is no longer closed; it still reads
    EXPECT_EQ(velt::get_coordinates(other, 1).size(), 3u);
    other.replace(other.find("3: 10.7"), 7, "3: 77.7");
    EXPECT_EQ(velt::get_coordinates(other, 1)[2].X, 77);
}

TEST(ReadCoordinates, ReadersOnSeveralThreadsAgree) {
    // Five texts that differ only in their x values, by k, so a cached parse handed to the wrong
    // text changes a sum.
    std::vector<std::string> texts;
    for (int k = 0; k < 5; ++k) {
        std::string text = "Version: v2\nFormat: {frame_n}: {x} {y} {delta, f3}\n[";
        for (int i = 1; i <= 500; ++i) {
            text += "\n" + std::to_string(i) + ": " + std::to_string(i % 97 + k) + " 5 0.000";
        }
        texts.push_back(text + "\n]");
    }
    std::vector<std::vector<int64_t>> sums(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < sums.size(); ++t) {
        // t is captured by value because the loop changes it while threads run. A thread appends
        // only to its own sums[t], and the outer vector is not resized meanwhile, so no lock is
        // needed.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round) {
                for (const auto& text : texts) {
                    // Adding, subtracting and adding again leaves the sum of one reading if all
                    // three agree; a reading that differs shows up in the result.
                    int64_t sum = 0;
                    // Twice in a row: one parse, then (usually) a cached one.
                    for (const auto& c : velt::get_coordinates(text, 1)) sum += c.X;
                    for (const auto& c : velt::get_coordinates(text, 1)) sum -= c.X;
                    for (const auto& c : velt::get_coordinates(text, 1)) sum += c.X;
                    sums[t].push_back(sum);
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    std::vector<int64_t> expected;
    for (int round = 0; round < 5; ++round) {
        for (int k = 0; k < 5; ++k) {
            int64_t sum = 0;
            for (int i = 1; i <= 500; ++i) sum += i % 97 + k;
            expected.push_back(sum);
        }
    }
    for (const auto& s : sums) EXPECT_EQ(s, expected);
}

}  // namespace

namespace {

std::string repeated(std::string_view unit, size_t count) {
    std::string text;
    text.reserve(unit.size() * count);
    for (size_t i = 0; i < count; ++i) text += unit;
    return text;
}

bool says_too_complex(const std::string& error) {
    return error.find("this Format is too complex to read") != std::string::npos;
}

}  // namespace

TEST(ComplexFormat, IsReportedInsteadOfRead) {
    struct Case {
        std::string what;
        std::string format;
    };
    // The cases strain different limits: length, nesting, groups, fields, repetition counts and
    // the size of the compiled pattern. Length alone is no measure, as the last Format shows with
    // 16 characters. The megabyte is 1 << 18 copies of four characters.
    const std::vector<Case> cases = {
        {"a megabyte of placeholders", repeated("{x} ", 1 << 18)},
        {"thousands of nested groups", repeated("(", 2000) + "{x}" + repeated(")", 2000)},
        {"thousands of groups side by side", repeated("(.*)", 1000)},
        {"more characters than any template", repeated("a", velt::max_template_size + 1)},
        {"more fields than any template", repeated("{x} ", velt::max_template_fields + 1)},
        {"groups in the literal text", "{x}" + repeated("(a)", velt::max_template_groups)},
        {"a repetition count past RE2's", "{x} a{1001}"},
        {"thousands of instructions from a few characters", "{x}(?:.{0,1000})"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const std::string text =
            "Frames: 2\nVersion: v2\nFormat: " + c.format + "\n[\n1: 2 3 0.000\n2: 4 5 1.000\n]";
        const fs::path path = dir / "complex.data";
        ASSERT_TRUE(velt::write_file_atomic(path, text, fs::perms(0644)));

        // Only a hang detector: each call takes milliseconds.
        const auto start = std::chrono::steady_clock::now();
        const velt::TemplateReader reader(c.format);
        const velt::Status readable = velt::check_data_format(text);
        // Returns a bare track with no room for an error, so a refused Format shows only as an
        // empty track; the other calls carry a message.
        const Track track = velt::read_first_block(text);
        const auto from_file = velt::get_coordinates_file(path);
        // The Format is checked even though an empty replacement track has no line to write with
        // it.
        const auto replaced = velt::replace_track(text, Track{}, 1);
        const auto seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start);

        EXPECT_FALSE(reader.ok()) << c.what;
        EXPECT_TRUE(says_too_complex(reader.error())) << c.what << ": " << reader.error();
        EXPECT_FALSE(readable.ok()) << c.what;
        EXPECT_TRUE(says_too_complex(readable.error())) << c.what << ": " << readable.error();
        EXPECT_TRUE(track.empty()) << c.what;
        ASSERT_FALSE(from_file.ok()) << c.what;
        EXPECT_TRUE(says_too_complex(from_file.error())) << c.what << ": " << from_file.error();
        ASSERT_FALSE(replaced.ok()) << c.what;
        EXPECT_TRUE(says_too_complex(replaced.error())) << c.what << ": " << replaced.error();
        EXPECT_LT(seconds.count(), 20.0) << c.what;
    }
}

TEST(ComplexFormat, TemplatesUpToTheBoundsAreRead) {
    // As many fields as allowed, padded with literal text to the longest template.
    std::string longest;
    for (size_t i = 0; i < velt::max_template_fields; ++i) longest += i % 2 ? " {y}" : " {x}";
    // The first four characters, a blank and {x}, make way for {frame_n}, so the number of fields
    // stays at the maximum. The blank at the end keeps the last number apart from the padding.
    longest = "{frame_n}" + longest.substr(4) + " ";
    // The subtraction is unsigned: the fields must fit within max_template_size, or it wraps to a
    // huge count.
    longest += repeated("a", velt::max_template_size - longest.size());
    ASSERT_EQ(longest.size(), velt::max_template_size);
    ASSERT_EQ(velt::find_placeholders(longest).size(), velt::max_template_fields);

    // One group is left for {x} itself: with max_template_groups literal groups, the test before
    // this one expects a refusal.
    for (const std::string& format : {std::string(velt::default_template), longest,
                                      "{x}" + repeated("(a)", velt::max_template_groups - 1)}) {
        const velt::TemplateReader reader(format);
        EXPECT_TRUE(reader.ok()) << format.substr(0, 40) << ": " << reader.error();
        EXPECT_TRUE(velt::check_data_format("Format: " + format + "\n[\n]").ok());
    }
    Coordinate c;
    c.Frame_N = 7;
    c.X = 12;
    c.Y = 345;
    // All repeats of {x} print one value, and so do those of {y}, so reading the line back is
    // unambiguous.
    const std::string line = velt::format_template(longest, c);
    const auto back = velt::TemplateReader(longest).read(line);
    ASSERT_TRUE(back.has_value()) << line.substr(0, 80);
    EXPECT_EQ(back->Frame_N, 7);
    EXPECT_EQ(back->X, 12);
    EXPECT_EQ(back->Y, 345);
}

namespace {

struct LinesCase {
    std::string name;
    std::string text;
    std::string error;  // empty: every line of the blocks reads
};

class DataLineCases : public testing::TestWithParam<LinesCase> {};

TEST_P(DataLineCases, TheFirstLineOfABlockThatDoesNotReadIsAnError) {
    const LinesCase& c = GetParam();
    const velt::Status checked = velt::check_data_lines(c.text);
    if (c.error.empty()) {
        EXPECT_TRUE(checked.ok()) << checked.error();
    } else {
        ASSERT_FALSE(checked.ok());
        EXPECT_EQ(checked.error(), c.error);
    }
}

const std::string head = "Frames: 4\nVersion: v2\nFormat: {frame_n}: {x} {y} {delta, f3}\n";
const std::string multi_head =
    "Frames: 2\nVersion: v2-m\nFormat: {frame_n}: {x} {y} {delta, f3}\nAnimals: 3\n";
// Begins with the quote that closes the quoted line, so a case adds only the line number, an
// opening quote and the line's text.
const std::string unreadable =
    "\", does not read as a coordinate line of the Format \"{frame_n}: {x} {y} {delta, f3}\"";

INSTANTIATE_TEST_SUITE_P(
    ReadCoordinates, DataLineCases,
    testing::Values(
        LinesCase{"every_line_reads", head + "[\n1: 1 1 0.000\n2: 2 2 1.414\n]", ""},
        LinesCase{"a_negative_number", head + "[\n1: 1 1 0.000\n2: -1 61 0.000\n3: 3 3 1.000\n]",
                  "line 6, \"2: -1 61 0.000" + unreadable},
        LinesCase{"a_missing_delta", head + "[\n1: 1 1 0.000\n2: 2 2\n]",
                  "line 6, \"2: 2 2" + unreadable},
        LinesCase{"a_blank_at_the_end", head + "[\n1: 1 1 0.000 \n]",
                  "line 5, \"1: 1 1 0.000 " + unreadable},
        // What the program writes itself: an empty block, blank lines,
        // several animals, invalid positions, a header of an arena's file.
        LinesCase{"an_empty_block", head + "[\n\n]", ""},
        LinesCase{"blank_lines", head + "[\n1: 1 1 0.000\n \n\t\n2: 2 2 1.000\n]", ""},
        LinesCase{"several_animals",
                  multi_head + "[\n1: 1 1 0.000\n]\n[\n\n]\n[\n1: 5 5 0.000\n2: 6 6 1.414\n]", ""},
        LinesCase{"a_bad_line_of_the_third_animal",
                  multi_head + "[\n1: 1 1 0.000\n]\n[\n\n]\n[\n1: 5 5 0.000\n2: x\n]",
                  "line 13, \"2: x" + unreadable},
        LinesCase{"all_fields",
                  "Version: v2\nFormat: {frame_n} {frame_time} {x} {y} {valid} {delta, f1}\n"
                  "[\n1 00:00:00.000 0 0 false 0.0\n2 00:00:00.040 3 4 true 5.0\n]",
                  ""},
        LinesCase{"an_arena_header",
                  head + "Video: clip.avi\nArena: A\nPicture: 96x72\n[\n1: 1 1 0.000\n]", ""},
        // Lines outside the blocks are no track's lines.
        LinesCase{"lines_outside_the_blocks", head + "note\n[\n1: 1 1 0.000\n]\nafter", ""},
        LinesCase{"a_long_line_is_cut_in_the_message", head + "[\n" + std::string(100, '7') + "\n]",
                  "line 5, \"" + std::string(80, '7') + "..." + unreadable},
        LinesCase{"an_unreadable_format", "Format: {x} (\n[\n1 (\n]",
                  velt::check_data_format("Format: {x} (").error()}),
    [](const auto& info) { return info.param.name; });

// Reading a file is strict where get_coordinates would skip the line: no partial track comes back,
// and the path is put before the message of check_data_lines.
TEST(ReadCoordinates, AFileWithALineThatDoesNotReadIsAnErrorNamingIt) {
    TempDir dir;
    const fs::path path = dir / "bad.data";
    ASSERT_TRUE(velt::write_file_atomic(path, head + "[\n1: 1 1 0.000\n2: -1 61 0.000\n]",
                                        fs::perms(0644)));
    const auto track = velt::get_coordinates_file(path);
    ASSERT_FALSE(track.ok());
    EXPECT_EQ(track.error(), path.string() + ": line 6, \"2: -1 61 0.000" + unreadable);
}

// Opening a named pipe for reading normally blocks until a writer opens it. The watch is set up
// before the call and released() is asked after it, which tells a reader that waited from one that
// refused at once. The error must name both the kind of file and its path.
TEST(ReadCoordinates, ANamedPipeIsRefusedNotWaitedOn) {
    TempDir dir;
    const fs::path path = dir / "pipe.data";
    const velt::testing::PipeWatch pipe(path, std::chrono::seconds(20));
    ASSERT_TRUE(pipe.made());
    const auto track = velt::get_coordinates_file(path);
    EXPECT_FALSE(pipe.released()) << "the reader waited for a writer";
    ASSERT_FALSE(track.ok());
    EXPECT_NE(track.error().find("named pipe"), std::string::npos) << track.error();
    EXPECT_NE(track.error().find(path.string()), std::string::npos) << track.error();
}

}  // namespace
