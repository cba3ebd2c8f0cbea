/*
 * Checks the editing window onto a track file: a header followed by bracketed blocks of lines,
 * counted from 1. A window is cut from one block by position and length and yields its text plus
 * the covered range; writing back replaces that range by the edited text and returns a new text
 * and a new range. The next write has to start from both of those, since an edit may change the
 * number of lines. Blocks that are empty or lack their closing bracket must work as well.
 */
#include "core/track/track_view.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

std::string track_lines(int count, int block = 1) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        if (i > 1) text += '\n';
        text += std::to_string(i) + ": " + std::to_string(block * 100 + i) + " 5 0.000";
    }
    return text;
}

std::string single_file(int count) {
    return "Frames: " + std::to_string(count) +
           "\nVersion: v2\nFormat: {frame_n}: {x} {y} {delta, f3}\n[\n" + track_lines(count) +
           "\n]";
}

const std::string two_animals = "Frames: 3\nVersion: v2-m\nAnimals: 2\n[\n" + track_lines(3, 1) +
                                "\n]\n[\n" + track_lines(3, 2) + "\n]";

}  // namespace

TEST(TrackView, HeaderAndBlocks) {
    // The header ends before the line feed that precedes the first "[", and without any block the
    // whole text is header.
    EXPECT_EQ(velt::header_text(two_animals), "Frames: 3\nVersion: v2-m\nAnimals: 2");
    EXPECT_EQ(velt::header_text("Frames: 3\nDuration: 1.000"), "Frames: 3\nDuration: 1.000");
    EXPECT_EQ(velt::block_lines(two_animals, 2)->at(0), "1: 201 5 0.000");
    EXPECT_EQ(velt::block_lines(two_animals, 1)->size(), 3u);
    EXPECT_FALSE(velt::block_lines(two_animals, 3).has_value());
    EXPECT_EQ(velt::block_lines("H: 1\n[\n\n]", 1)->size(),
              1u);  // the empty block's one empty line
}

TEST(TrackView, WindowLengthParsing) {
    struct Case {
        const char* typed;
        size_t expected;
    };
    // Text that is not entirely a number counts as 0, so "12x" is not read as 12.
    for (const Case& c : {Case{"200", 200}, Case{"0", 0}, Case{"-5", 0}, Case{"abc", 0},
                          Case{"", 0}, Case{"12x", 0}, Case{"7", 7}}) {
        EXPECT_EQ(velt::window_length(c.typed), c.expected) << c.typed;
    }
}

TEST(TrackView, WindowsOverA150LineBlock) {
    const std::string text = single_file(150);
    struct Case {
        long long position;
        size_t length;
        size_t first_shown;
        size_t count;
    };
    // Positions count lines from 0, while the lines number themselves from 1: position 100 shows
    // the last 50 of 150 lines and starts with "101: ". A position at the end is kept as the first
    // line, with a count of 0.
    const Case cases[] = {
        {0, 200, 0, 150},                                             // the whole block fits
        {100, 200, 100, 50}, {149, 200, 149, 1}, {150, 200, 150, 0},  // past the end shows none
        {-3, 10, 0, 10},  // a negative position counts as 0
        {5, 0, 5, 0},
    };
    for (const auto& c : cases) {
        auto window = velt::view_window(text, 1, c.position, c.length);
        EXPECT_EQ(window.block_size, 150u);
        EXPECT_EQ(window.range.first, c.first_shown) << c.position;
        EXPECT_EQ(window.range.count, c.count) << c.position;
        if (c.count) {
            EXPECT_TRUE(window.text.starts_with(std::to_string(c.first_shown + 1) + ": "))
                << window.text.substr(0, 20);
        } else {
            EXPECT_EQ(window.text, "");
        }
    }
}

TEST(TrackView, WriteBackOfUnchangedWindowKeepsText) {
    const std::string text = single_file(150);
    auto window = velt::view_window(text, 1, 100, 200);
    auto back = velt::write_back(text, window.range, window.text);
    ASSERT_TRUE(back);
    // Equal text is reported as no change, yet the range and the old block size are still filled
    // in.
    EXPECT_FALSE(back->changed);
    EXPECT_EQ(back->range.count, 50u);
    EXPECT_EQ(back->old_block_size, 150u);
}

TEST(TrackView, InsertingAndTypingLeavesOneCopyOfEachLine) {
    const std::string text = single_file(4);
    auto window = velt::view_window(text, 1, 1, 2);  // lines 2 and 3
    // The user inserts a line, then types on: every change is written back in turn.
    auto first = velt::write_back(text, window.range, "2: 102 5 0.000\n9\n3: 103 5 0.000");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->range.count, 3u);
    auto second =
        velt::write_back(first->text, first->range, "2: 102 5 0.000\n9: 9 9 0.000\n3: 103 5 0.000");
    ASSERT_TRUE(second);
    EXPECT_EQ(*velt::block_lines(second->text, 1),
              (std::vector<std::string_view>{"1: 101 5 0.000", "2: 102 5 0.000", "9: 9 9 0.000",
                                             "3: 103 5 0.000", "4: 104 5 0.000"}));
    // The header is left alone: it still says 4 although the block now holds five lines.
    EXPECT_TRUE(second->text.starts_with("Frames: 4\nVersion: v2\n"));
    EXPECT_TRUE(second->text.ends_with("\n]"));
}

TEST(TrackView, WriteBackTouchesOnlyItsBlock) {
    auto window = velt::view_window(two_animals, 2, 0, 1);
    auto back = velt::write_back(two_animals, window.range, "1: 999 9 0.000");
    ASSERT_TRUE(back);
    EXPECT_EQ(*velt::block_lines(back->text, 1), *velt::block_lines(two_animals, 1));
    EXPECT_EQ(velt::block_lines(back->text, 2)->at(0), "1: 999 9 0.000");
    EXPECT_EQ(velt::block_lines(back->text, 2)->size(), 3u);
    // There is no third block, so there is nothing to return.
    EXPECT_FALSE(velt::write_back(two_animals, {3, 0, 1}, "x"));
    // Clearing the view removes the covered lines only.
    auto cleared = velt::write_back(two_animals, {1, 1, 1}, "");
    EXPECT_EQ(velt::block_lines(cleared->text, 1)->size(), 2u);
}

TEST(TrackView, WriteIntoBracketsWithoutLines) {
    // Brackets with nothing between them hold no line at all, unlike "[\n\n]", which holds an
    // empty one. The new line therefore needs a line feed of its own before the "]".
    auto back = velt::write_back("H: 1\n[\n]", {1, 0, 0}, "1: 2 3 0.000");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text, "H: 1\n[\n1: 2 3 0.000\n]");
}

TEST(TrackView, WriteBackIntoAnUnclosedOrEmptyLastBlock) {
    struct Case {
        std::string text;
        velt::CoveredRange range;
        std::string view;
        std::string expected;  // the new text; empty when nothing changed
    };
    // An unchanged result carries an empty text, which is why one empty string stands for both the
    // text and the flag. Clearing a block that has no lines counts as unchanged. A start beyond
    // the block, such as 7 where there are no lines, moves back to its end. The count of -1 is the
    // largest size_t, so adding it to the start of 1 would wrap round to 0; it has to be limited
    // by the lines that remain.
    const std::vector<Case> cases = {
        // The last line is the opener: its lines start after a line feed of their own.
        {"H: 1\n[", {1, 0, 0}, "1: 2 3 0.000", "H: 1\n[\n1: 2 3 0.000"},
        {"[", {1, 0, 0}, "1: 2 3 0.000\n2: 4 5 1.000", "[\n1: 2 3 0.000\n2: 4 5 1.000"},
        {"H: 1\n[", {1, 0, 0}, "", ""},
        {"H: 1\n[", {1, 7, 3}, "1: 2 3 0.000", "H: 1\n[\n1: 2 3 0.000"},
        {"H: 1\n[\n1: 0 0 0.000\n]\n[",
         {2, 0, 0},
         "9: 9 9 0.000",
         "H: 1\n[\n1: 0 0 0.000\n]\n[\n9: 9 9 0.000"},
        // An opener followed by a final line feed holds one empty line.
        {"H: 1\n[\n", {1, 0, 1}, "1: 2 3 0.000", "H: 1\n[\n1: 2 3 0.000"},
        // A covered count beyond every line only reaches the end of the block.
        {"[\n1: 0 0 0.000\n2: 1 1 1.000\n]",
         {1, 1, static_cast<size_t>(-1)},
         "5: 5 5 0.000",
         "[\n1: 0 0 0.000\n5: 5 5 0.000\n]"},
    };
    for (const auto& c : cases) {
        std::optional<velt::WriteBack> back;
        // A position outside a string makes some std::string calls throw, so a range that was not
        // limited first shows up here with the text that caused it.
        ASSERT_NO_THROW(back = velt::write_back(c.text, c.range, c.view)) << c.text;
        ASSERT_TRUE(back) << c.text;
        EXPECT_EQ(back->text, c.expected) << c.text << "\nview: " << c.view;
        EXPECT_EQ(back->changed, !c.expected.empty()) << c.text;
    }
}
