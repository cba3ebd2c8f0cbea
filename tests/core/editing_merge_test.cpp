/*
 * Checks how edited coordinate lines go back into a track, and how faulty lines in an edited view
 * are found. merge_edited() takes the whole track and the edited records, and the cases trace each
 * result to its source through the tag stored in X. find_unreadable_line() and
 * find_misplaced_lines() take the data text, whose Format line says how a coordinate line reads,
 * along with the text of the view, and report the first line or pair at fault.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/editing/edit_merge.hpp"
#include "fixtures/tracks.hpp"

using velt::testing::frames_of;

namespace {

using velt::Coordinate;
using velt::Track;

// A record tagged by its X, so that the source of each result can be traced.
Coordinate record(int64_t frame, int64_t tag) {
    Coordinate c;
    c.X = tag;
    c.Y = tag + 1000;
    c.Frame_N = frame;
    c.Frame_Time = "t" + std::to_string(tag);
    c.Is_Valid = tag % 2 == 0;
    c.Dx = tag * 3;
    c.Dy = -tag;
    // Half the tag, not the real step: neighbouring tags lie 1.414 apart, while record(4, 4)
    // carries 2.0. A Delta that was worked out again can thus be told from one that was kept.
    c.Delta = tag * 0.5;
    return c;
}

// Frames 1 to n, each tagged with its own frame number.
Track frames_one_to(int64_t n) {
    Track track;
    for (int64_t f = 1; f <= n; ++f) track.push_back(record(f, f));
    return track;
}

Track without_frame(Track track, int64_t frame) {
    std::erase_if(track, [&](const Coordinate& c) { return c.Frame_N == frame; });
    return track;
}

Track with_record(Track track, int64_t frame, int64_t tag) {
    for (Coordinate& c : track) {
        if (c.Frame_N == frame) c = record(frame, tag);
    }
    return track;
}

// from and count are positions, not frame numbers, and from + count must not pass the end of the
// track.
Track slice(const Track& track, size_t from, size_t count) {
    return Track(track.begin() + static_cast<std::ptrdiff_t>(from),
                 track.begin() + static_cast<std::ptrdiff_t>(from + count));
}

std::vector<int64_t> tags_of(const Track& track) {
    std::vector<int64_t> tags;
    for (const Coordinate& c : track) tags.push_back(c.X);
    return tags;
}

// frames and tags run in parallel: position i of the result must carry frames[i] and come from the
// record tagged tags[i].
struct MergeCase {
    std::string name;
    Track all;
    Track edited;
    std::vector<int64_t> frames;
    std::vector<int64_t> tags;
};

class MergeCases : public testing::TestWithParam<MergeCase> {};

TEST_P(MergeCases, EditedRecordsReplaceTheirRange) {
    const MergeCase& c = GetParam();
    auto merged = velt::merge_edited(c.all, c.edited);
    ASSERT_TRUE(merged.ok()) << merged.error();
    EXPECT_EQ(frames_of(*merged), c.frames);
    EXPECT_EQ(tags_of(*merged), c.tags);
}

// Serves as tags too, since frames_one_to() tags each record with its own frame.
const std::vector<int64_t> one_to_ten{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// The edited records replace the frames from their lowest to their highest. With 3 and 7 edited,
// frames 3 to 7 leave the track, 33 and 77 go in, and 4 to 6 are filled with copies of 33, giving
// 33 33 33 33 77. Frames missing before the first record copy that record, so a track starting at
// 3 begins with tags 3 3 3. With no edits the track comes back as it was, not even sorted.
INSTANTIATE_TEST_SUITE_P(
    EditMerge, MergeCases,
    testing::Values(
        // The track view's write-back has already put the typed line into the track.
        MergeCase{"one_changed_line",
                  with_record(frames_one_to(10), 4, 444),
                  slice(with_record(frames_one_to(10), 4, 444), 0, 10),
                  one_to_ten,
                  {1, 2, 3, 444, 5, 6, 7, 8, 9, 10}},
        MergeCase{"a_deleted_line_takes_the_frame_before",
                  without_frame(frames_one_to(10), 5),
                  without_frame(frames_one_to(10), 5),
                  one_to_ten,
                  {1, 2, 3, 4, 4, 6, 7, 8, 9, 10}},
        MergeCase{"lines_beyond_the_last_frame_are_not_used",
                  frames_one_to(10),
                  {record(11, 111), record(12, 112)},
                  one_to_ten,
                  one_to_ten},
        MergeCase{"a_window_in_the_middle_replaces_only_its_frames",
                  frames_one_to(10),
                  {record(6, 66), record(4, 44), record(5, 55)},
                  one_to_ten,
                  {1, 2, 3, 44, 55, 66, 7, 8, 9, 10}},
        MergeCase{"the_edited_range_drops_the_records_it_spans",
                  frames_one_to(10),
                  {record(3, 33), record(7, 77)},
                  one_to_ten,
                  {1, 2, 33, 33, 33, 33, 77, 8, 9, 10}},
        MergeCase{"an_unsorted_track_is_ordered_first",
                  {record(3, 3), record(1, 1), record(2, 2)},
                  {record(2, 22)},
                  {1, 2, 3},
                  {1, 22, 3}},
        MergeCase{"frames_missing_before_the_first_are_filled",
                  {record(3, 3), record(4, 4)},
                  {record(4, 44)},
                  {1, 2, 3, 4},
                  {3, 3, 3, 44}},
        MergeCase{"no_edited_lines_leave_the_track_as_it_is",
                  {record(2, 2), record(1, 1)},
                  {},
                  {2, 1},
                  {2, 1}}),
    [](const auto& info) { return info.param.name; });

double distance(const Coordinate& a, const Coordinate& b) {
    return std::hypot(static_cast<double>(a.X - b.X), static_cast<double>(a.Y - b.Y));
}

// A filled frame repeats the record before it, which it has not moved
// from; the record after it steps from that position.
TEST(EditMerge, FilledFramesRepeatTheRecordBeforeWithoutAStep) {
    const Track all = without_frame(frames_one_to(10), 5);
    // Positions 2 to 5 of the track without frame 5 are frames 3, 4, 6 and 7, so the gap lies
    // inside the edited range.
    auto merged = velt::merge_edited(all, slice(all, 2, 4));
    ASSERT_TRUE(merged.ok()) << merged.error();
    Coordinate expected = record(4, 4);
    expected.Frame_N = 5;
    expected.Delta = 0.0;
    EXPECT_EQ((*merged)[4], expected);
    expected = record(6, 6);
    // Frame 6 steps from (4, 1004) to (6, 1006), which is 2.828, in place of the 3.0 it was given.
    EXPECT_DOUBLE_EQ((*merged)[5].Delta, distance(record(4, 4), record(6, 6)));
    // Taken from the result, so that the comparison below checks the other fields without a
    // rounding difference in Delta.
    expected.Delta = (*merged)[5].Delta;
    EXPECT_EQ((*merged)[5], expected);
    // Records beside no filled frame keep the Delta they had.
    EXPECT_EQ((*merged)[3], record(4, 4));
    EXPECT_EQ((*merged)[6], record(7, 7));

    // Frames before the first: copies of it, and it steps from them by nothing.
    auto from_three = velt::merge_edited({record(3, 3), record(4, 4)}, {record(4, 44)});
    ASSERT_TRUE(from_three.ok()) << from_three.error();
    // Frame 3 loses its Delta of 1.5 as well, because the copies before it stand on the same spot.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ((*from_three)[i].Delta, 0.0) << "position " << i;
    EXPECT_EQ((*from_three)[3], record(4, 44));
}

TEST(EditMerge, FailsWhenTheFramesCannotBeFilled) {
    // The edits span frames 2 to 20,000,000, and the merge has to report an error instead of
    // filling the space between.
    auto merged = velt::merge_edited(frames_one_to(3), {record(2, 2), record(20'000'000, 9)});
    EXPECT_FALSE(merged.ok());
}

const std::string data_text =
    "Frames: 6\nVersion: v2\nFormat: {frame_n}: {x} {y} {delta, f3}\n[\n1: 1 1 0.000\n]";

struct ViewCase {
    std::string name;
    std::string view;
    std::optional<std::string> line_before;  // the track's lines around the view
    std::optional<std::string> line_after;
    // The two lines named (numbers in the view, 0 outside it); no after_text
    // for none found.
    size_t before_number = 0;
    std::string before_text;
    size_t after_number = 0;
    std::string after_text;
};

class MisplacedLineCases : public testing::TestWithParam<ViewCase> {};

TEST_P(MisplacedLineCases, TheFirstPairOutOfOrderIsNamed) {
    const ViewCase& c = GetParam();
    const auto found = velt::find_misplaced_lines(data_text, c.view, c.line_before, c.line_after);
    if (c.after_text.empty()) {
        EXPECT_FALSE(found.has_value()) << found->after.text;
        return;
    }
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->before.number, c.before_number);
    EXPECT_EQ(found->before.text, c.before_text);
    EXPECT_EQ(found->before.in_view, c.before_number > 0);
    EXPECT_EQ(found->after.number, c.after_number);
    EXPECT_EQ(found->after.text, c.after_text);
    EXPECT_EQ(found->after.in_view, c.after_number > 0);
    // stoll stops at the colon, so "5: 300 300 4.123" gives frame 5.
    EXPECT_EQ(found->before.frame, std::stoll(c.before_text));
    EXPECT_EQ(found->after.frame, std::stoll(c.after_text));
}

// Stands for a view with no track line on that side.
const std::optional<std::string> none;

struct UnreadableCase {
    std::string name;
    std::string view;
    size_t number;  // 0: every line reads
    std::string text;
};

class UnreadableLineCases : public testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableLineCases, TheFirstLineThatDoesNotReadIsNamed) {
    const UnreadableCase& c = GetParam();
    const auto found = velt::find_unreadable_line(data_text, c.view);
    if (c.number == 0) {
        EXPECT_FALSE(found.has_value()) << found->text;
        return;
    }
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->number, c.number);
    // Compared whole, so a trailing blank that made the line unreadable must still be there.
    EXPECT_EQ(found->text, c.text);
    EXPECT_TRUE(found->in_view);
}

INSTANTIATE_TEST_SUITE_P(
    EditMerge, UnreadableLineCases,
    testing::Values(
        UnreadableCase{"every_line_reads", "261: 392 281 5.000\n262: 395 285 5.000", 0, ""},
        UnreadableCase{"a_line_without_its_delta", "261: 392 281 5.000\n262: 395 285", 2,
                       "262: 395 285"},
        UnreadableCase{"a_letter_for_a_digit", "260: 389 277 1.414\n261: 392 28l 5.000\n", 2,
                       "261: 392 28l 5.000"},
        UnreadableCase{"a_negative_number", "27: -1 61 0.000", 1, "27: -1 61 0.000"},
        UnreadableCase{"a_blank_after_the_line", "1: 1 1 0.000 \n2: 2 2 1.000", 1, "1: 1 1 0.000 "},
        // Blank lines and block markers are no coordinate lines.
        UnreadableCase{"blank_lines_and_markers", "\n1: 1 1 0.000\n  \n[\n]\n2: 2 2 1.000\n", 0,
                       ""},
        UnreadableCase{"an_empty_view", "", 0, ""}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    EditMerge, MisplacedLineCases,
    testing::Values(
        ViewCase{"frames_in_order", "1: 1 1 0.000\n2: 2 2 1.000\n3: 3 3 1.000", "0: 0 0 0.000",
                 "4: 4 4 0.000", 0, "", 0, ""},
        ViewCase{"a_deleted_line_leaves_a_gap", "1: 1 1 0.000\n2: 2 2 1.000\n4: 4 4 1.000", none,
                 none, 0, "", 0, ""},
        ViewCase{"a_typed_frame_ahead_of_its_place",
                 "1: 1 1 0.000\n2: 2 2 1.000\n5: 300 300 4.123\n4: 4 4 1.000\n5: 5 5 1.000", none,
                 none, 3, "5: 300 300 4.123", 4, "4: 4 4 1.000"},
        ViewCase{"a_repeated_frame", "1: 1 1 0.000\n2: 2 2 1.000\n2: 9 9 1.000", none, none, 2,
                 "2: 2 2 1.000", 3, "2: 9 9 1.000"},
        // Lines the template does not match are skipped, yet counted.
        ViewCase{"unreadable_lines_are_passed_over", "7: 1 1 0.000\nnot a line\n\n6: 2 2 1.000",
                 none, none, 1, "7: 1 1 0.000", 4, "6: 2 2 1.000"},
        ViewCase{"no_readable_line", "not a line\n]", "9: 0 0 0.000", "3: 0 0 0.000", 0, "", 0, ""},
        ViewCase{"past_the_line_after_the_view", "4: 1 1 0.000\n9: 2 2 1.000", "3: 0 0 0.000",
                 "5: 0 0 0.000", 2, "9: 2 2 1.000", 0, "5: 0 0 0.000"},
        ViewCase{"back_to_the_line_before_the_view", "3: 1 1 0.000\n4: 2 2 1.000", "3: 0 0 0.000",
                 "5: 0 0 0.000", 0, "3: 0 0 0.000", 1, "3: 1 1 0.000"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
