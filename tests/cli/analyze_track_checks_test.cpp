// The checks of a track: good tracks of several kinds raise no flag, and a
// track that follows a ghost, jumps or was lost for long is flagged for
// that reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/analysis/track_checks.hpp"
#include "core/analysis/track_checks_video.hpp"
#include "core/common/file_io.hpp"
#include "core/track/coordinate_reader.hpp"
#include "core/vid/frames.hpp"
#include "fixtures/checked_tracks.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/tracks.hpp"

using velt::testing::TrackKind;

namespace {

// The figures of one track together with the reasons of the flags drawn from them, so that a
// failed test can print both.
struct Checked {
    velt::TrackChecks checks;
    std::vector<std::string> reasons;
};

// Measures the track alone first, then lets the video add to the same figures, and draws the flags
// last. Flags drawn before check_against_video would miss what the video shows.
Checked check_video(const velt::testing::TrackedVideo& tracked) {
    auto text = velt::read_file(tracked.data);
    // EXPECT is used because ASSERT needs a function that returns void; after a failure here the
    // code carries on.
    EXPECT_TRUE(text.ok());
    const velt::Track track = velt::read_first_block(*text);
    const velt::TrackTiming timing = velt::track_timing(*text);
    Checked checked;
    checked.checks = velt::check_track(track, timing);
    cv::VideoCapture capture;
    EXPECT_TRUE(velt::open_video(capture, tracked.video.string()).ok());
    auto evidence = velt::video_evidence(capture, tracked.video.string());
    EXPECT_TRUE(evidence.ok()) << evidence.error();
    velt::check_against_video(capture, tracked.video.string(), *evidence, track, timing,
                              checked.checks);
    for (const velt::TrackFlag& flag : velt::track_flags(checked.checks)) {
        checked.reasons.push_back(flag.reason);
    }
    return checked;
}

std::string described(const Checked& c) {
    std::string text = "jumps " + std::to_string(c.checks.jumps) + ", still " +
                       std::to_string(c.checks.still_s) + " s, lost " +
                       std::to_string(c.checks.lost_s) + " s, ghost " +
                       std::to_string(c.checks.ghost_s.value_or(-1)) + " s of " +
                       std::to_string(c.checks.track_s) + " s; flags:";
    for (const std::string& r : c.reasons) text += " " + r;
    return text;
}

struct KindCase {
    TrackKind kind;
    std::string reason;  // empty: a good track
};

class TrackChecksOnKinds : public ::testing::TestWithParam<KindCase> {};

// Three seeds per kind make sure that the outcome does not hang on one particular random track.
TEST_P(TrackChecksOnKinds, FlagsOnlyTheBrokenForTheirReason) {
    velt::testing::TempDir dir;
    for (unsigned seed = 1; seed <= 3; ++seed) {
        const Checked c =
            check_video(velt::testing::tracked_video(dir.path(), GetParam().kind, seed));
        const std::string context =
            velt::testing::kind_name(GetParam().kind) + std::to_string(seed) + ": " + described(c);
        // A good track must raise no flag whatever. A broken one must have its own reason among
        // the flags, and further reasons beside it are accepted.
        if (GetParam().reason.empty()) {
            EXPECT_TRUE(c.reasons.empty()) << context;
        } else {
            EXPECT_NE(std::find(c.reasons.begin(), c.reasons.end(), GetParam().reason),
                      c.reasons.end())
                << context;
        }
    }
}

// Three kinds of good track stand against three broken ones, so a check made stricter or looser
// tends to fail on one side or the other.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TrackChecksOnKinds,
    ::testing::Values(KindCase{TrackKind::walking, ""}, KindCase{TrackKind::resting_cured, ""},
                      KindCase{TrackKind::pausing, ""}, KindCase{TrackKind::ghost, "ghost"},
                      KindCase{TrackKind::jumping, "jumps"}, KindCase{TrackKind::lost, "lost"}));

}  // namespace

namespace {

// A walk to the right, one pixel a frame, from (10, 50).
std::vector<cv::Point> walk(int frames) {
    std::vector<cv::Point> points;
    for (int i = 0; i < frames; ++i) points.push_back({10 + i, 50});
    return points;
}

// The tracks have 100 points each to match the timing, so one frame lasts 0.04 s.
TEST(TrackChecks, CountsJumpsStillAndLostFramesOfHandMadeTracks) {
    const velt::TrackTiming timing{100, 4.0};  // 25 frames a second
    {
        // Three frames before the first find, then a walk.
        std::vector<cv::Point> points{{0, 0}, {0, 0}, {0, 0}};
        for (cv::Point p : walk(97)) points.push_back(p);
        const velt::TrackChecks c = velt::check_track(velt::testing::track_of(points), timing);
        // The leap from (0,0) to the first real place at (10,50) is no jump, and the three leading
        // frames count as lost: 3 x 0.04 s is 0.12 s.
        EXPECT_EQ(c.jumps, 0);
        EXPECT_DOUBLE_EQ(c.lost_s, 0.12);
        EXPECT_DOUBLE_EQ(c.still_s, 0.0);
        EXPECT_DOUBLE_EQ(c.track_s, 4.0);
    }
    {
        // Frames 20 and 60 flip to a far place and back: two jumps each.
        std::vector<cv::Point> points = walk(100);
        points[20] = {10, 200};
        points[60] = {10, 200};
        const velt::TrackChecks c = velt::check_track(velt::testing::track_of(points), timing);
        // Each displaced frame makes one jump on the way out and one on the way back, so two such
        // frames give four.
        EXPECT_EQ(c.jumps, 4);
        EXPECT_EQ(velt::track_flags(c).front().reason, "jumps");
    }
    {
        // A rest of 20 frames (0.8 s) and one of 10 (0.4 s): only the first
        // is long enough to be looked at.
        std::vector<cv::Point> points = walk(40);
        points.insert(points.end(), 20, points.back());
        points.insert(points.end(), 10, {70, 20});
        // The last walk starts at (10,55), away from the second rest, so it does not lengthen that
        // rest.
        for (cv::Point p : walk(30)) points.push_back(p + cv::Point(0, 5));
        const velt::Track track = velt::testing::track_of(points);
        const velt::TrackChecks c = velt::check_track(track, timing);
        // A frame is still when it repeats the place before it. The first rest repeats the walk's
        // last point 20 times; the second has 10 frames, but the first of them is an arrival,
        // which leaves 9.
        EXPECT_DOUBLE_EQ(c.still_s, (20 + 9) * 0.04);
        const std::vector<velt::FrozenStretch> frozen = velt::frozen_stretches(track, timing);
        ASSERT_EQ(frozen.size(), 1u);
        // The stretch begins with the last frame of the walk, index 39, since the animal is
        // already at that place: 1 + 20 frames make the count of 21.
        EXPECT_EQ(frozen[0].first, 39u);
        EXPECT_EQ(frozen[0].count, 21u);
        // Resting for 1.16 s of 4 s, with a change of place on either side of the second rest, is
        // not enough for a flag.
        EXPECT_TRUE(velt::track_flags(c).empty());
    }
}

}  // namespace
