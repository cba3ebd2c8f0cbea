/*
 * Checks how a track is put into frame order and how absent frames are filled in. The records
 * carry a tag in X, so after a call the frame numbers show which positions were produced and the
 * tags show which source record stands at each. The expected fill runs from frame 1 to the highest
 * frame present, keeps duplicates in their input order, and gives an error instead of a track once
 * a frame number passes the limit.
 */
#include "core/editing/track_repair.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/tracks.hpp"

using velt::testing::frames_of;

namespace {

using velt::Coordinate;
using velt::Track;

// A record tagged by its X, so that copies can be traced to their source.
Coordinate record(int64_t frame, int64_t tag) {
    Coordinate c;
    c.X = tag;
    // The other fields vary with the tag too, so comparing whole records notices a field that was
    // not carried over. The time text is only ever compared, so tag 30 giving "00:00:030" does no
    // harm.
    c.Y = tag * 2;
    c.Frame_N = frame;
    c.Frame_Time = "00:00:0" + std::to_string(tag);
    c.Is_Valid = tag % 2 == 0;
    c.Dx = tag + 1;
    c.Dy = tag + 3;
    c.Delta = tag * 0.5;
    return c;
}

std::vector<int64_t> tags_of(const Track& track) {
    std::vector<int64_t> tags;
    for (const auto& c : track) tags.push_back(c.X);
    return tags;
}

}  // namespace

TEST(TrackRepair, BubbleSortIsStableAndReordersTheCallersList) {
    Track list{record(2, 10), record(1, 11), record(2, 12), record(1, 13)};
    Track& sorted = velt::bubble_sort(list);
    // The result must be the caller's own object: the sort works in place and hands back a
    // reference, not a copy.
    EXPECT_EQ(&sorted, &list);
    EXPECT_EQ(frames_of(list), (std::vector<int64_t>{1, 1, 2, 2}));
    EXPECT_EQ(tags_of(list), (std::vector<int64_t>{11, 13, 10, 12}));
}

TEST(TrackRepair, RestoreMissingCopiesTheRecordBeforeEachGap) {
    const Track input{record(3, 30), record(5, 50), record(5, 51), record(6, 60)};
    auto restored = velt::restore_missing(input);
    ASSERT_TRUE(restored.ok()) << restored.error();
    EXPECT_EQ(frames_of(*restored), (std::vector<int64_t>{1, 2, 3, 4, 5, 5, 6}));
    // Frames 1 and 2 have no earlier record, so they take the first one, tag 30; frame 4 repeats
    // frame 3.
    EXPECT_EQ(tags_of(*restored), (std::vector<int64_t>{30, 30, 30, 30, 50, 51, 60}));
    // A filled frame repeats every field of its source except the frame number.
    for (size_t i : {0u, 1u, 3u}) {
        Coordinate expected = input[0];
        expected.Frame_N = (*restored)[i].Frame_N;
        EXPECT_EQ((*restored)[i], expected) << "index " << i;
    }
}

struct RestoreCase {
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    std::string name;
    Track input;
    std::vector<int64_t> frames;
    std::vector<int64_t> tags;
};

class RestoreMissingCases : public testing::TestWithParam<RestoreCase> {};

TEST_P(RestoreMissingCases, SortsAndFillsFromFrameOne) {
    const auto& c = GetParam();
    auto restored = velt::restore_missing(c.input);
    ASSERT_TRUE(restored.ok()) << restored.error();
    EXPECT_EQ(frames_of(*restored), c.frames);
    EXPECT_EQ(tags_of(*restored), c.tags);
}

INSTANTIATE_TEST_SUITE_P(
    TrackRepair, RestoreMissingCases,
    testing::Values(
        RestoreCase{"empty", {}, {}, {}},
        RestoreCase{"complete", {record(1, 1), record(2, 2), record(3, 3)}, {1, 2, 3}, {1, 2, 3}},
        RestoreCase{"unsorted_with_gaps",
                    {record(6, 6), record(2, 2), record(4, 4)},
                    {1, 2, 3, 4, 5, 6},
                    {2, 2, 2, 4, 4, 6}},
        RestoreCase{"single_late_record", {record(4, 9)}, {1, 2, 3, 4}, {9, 9, 9, 9}},
        RestoreCase{"duplicates_keep_their_order",
                    {record(2, 7), record(1, 5), record(2, 3)},
                    {1, 2, 2},
                    {5, 7, 3}}),
    [](const auto& info) { return info.param.name; });

TEST(TrackRepair, RestoreMissingRefusesFrameNumbersBeyondTheLimit) {
    // Two records are enough to reach the limit, because the length of the result follows the
    // highest frame number, not the input size.
    const Track input{record(1, 1), record(velt::max_restored_frames + 1, 2)};
    auto restored = velt::restore_missing(input);
    ASSERT_FALSE(restored.ok());
    EXPECT_NE(restored.error().find(std::to_string(velt::max_restored_frames + 1)),
              std::string::npos);
}
