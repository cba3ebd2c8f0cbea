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

using velt::testing::TrackKind;

namespace {

struct Checked {
    velt::TrackChecks checks;
    std::vector<std::string> reasons;
};

Checked check_video(const velt::testing::TrackedVideo& tracked) {
    auto text = velt::read_file(tracked.data);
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

TEST_P(TrackChecksOnKinds, FlagsOnlyTheBrokenForTheirReason) {
    velt::testing::TempDir dir;
    for (unsigned seed = 1; seed <= 3; ++seed) {
        const Checked c =
            check_video(velt::testing::tracked_video(dir.path(), GetParam().kind, seed));
        const std::string context =
            velt::testing::kind_name(GetParam().kind) + std::to_string(seed) + ": " + described(c);
        if (GetParam().reason.empty()) {
            EXPECT_TRUE(c.reasons.empty()) << context;
        } else {
            EXPECT_NE(std::find(c.reasons.begin(), c.reasons.end(), GetParam().reason),
                      c.reasons.end())
                << context;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TrackChecksOnKinds,
    ::testing::Values(KindCase{TrackKind::walking, ""}, KindCase{TrackKind::resting_cured, ""},
                      KindCase{TrackKind::pausing, ""}, KindCase{TrackKind::ghost, "ghost"},
                      KindCase{TrackKind::jumping, "jumps"}, KindCase{TrackKind::lost, "lost"}));

}  // namespace
