/*
 * Checks how many records at 0, 0 precede the first found position, and that cutting them off
 * makes the track start at the right frame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/track/leading_frames.hpp"

namespace {

using velt::Coordinate;
using velt::Track;

Track track_of(const std::vector<std::pair<int64_t, int64_t>>& positions) {
    Track track;
    // Frames are numbered from 1, so the first record left after cutting n has Frame_N n + 1.
    int64_t frame = 1;
    for (const auto& [x, y] : positions) {
        Coordinate c;
        c.X = x;
        c.Y = y;
        c.Frame_N = frame++;
        track.push_back(c);
    }
    return track;
}

struct LeadingCase {
    const char* name;
    std::vector<std::pair<int64_t, int64_t>> positions;
    size_t leading;
};

class LeadingUnfound : public ::testing::TestWithParam<LeadingCase> {};

TEST_P(LeadingUnfound, CountsOnlyTheOriginBeforeTheFirstFoundFrame) {
    const LeadingCase& c = GetParam();
    const Track track = track_of(c.positions);
    EXPECT_EQ(velt::leading_unfound(track), c.leading);
    const Track rest = velt::without_leading_unfound(track);
    ASSERT_EQ(rest.size(), track.size() - c.leading);
    if (!rest.empty()) {
        EXPECT_EQ(rest.front().Frame_N, static_cast<int64_t>(c.leading) + 1);
    }
}

// One nonzero coordinate is enough for a found position: in three_leading, 7, 0 ends the count at
// 3, and the origin after it stays in the track. A track that is never found is cut to nothing.
INSTANTIATE_TEST_SUITE_P(
    Tracks, LeadingUnfound,
    ::testing::Values(LeadingCase{"empty", {}, 0},
                      LeadingCase{"found_at_once", {{5, 6}, {0, 0}}, 0},
                      LeadingCase{"three_leading", {{0, 0}, {0, 0}, {0, 0}, {7, 0}, {0, 0}}, 3},
                      LeadingCase{"on_an_axis", {{0, 0}, {0, 9}}, 1},
                      LeadingCase{"never_found", {{0, 0}, {0, 0}}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
