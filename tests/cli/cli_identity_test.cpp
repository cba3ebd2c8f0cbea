// velt-track --identity: how several animals keep their identities.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_options.hpp"
#include "cli/velt_track.hpp"
#include "core/common/file_io.hpp"
#include "core/tracking/uncertain_report.hpp"
#include "fixtures/read_text.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/track_run.hpp"
#include "fixtures/video_fixture.hpp"

using velt::testing::read_text;
using velt::testing::TempDir;
using velt::testing::VideoRecipe;

namespace {

// Two animals that walk towards each other on one line and lie on top of
// each other for a few frames halfway, so one of them is not seen there.
VideoRecipe two_passing() {
    VideoRecipe recipe;
    recipe.size = {120, 72};
    recipe.frame_count = 30;
    // Both blobs cover the same 100 pixels along y = 36 in the same 30 frames, one to the right
    // and one to the left, so they meet near x = 60 at about frame 15.
    recipe.blobs.push_back({.start = {10, 36}, .legs = {{{110, 36}, 30}}});
    recipe.blobs.push_back({.start = {110, 36}, .legs = {{{10, 36}, 30}}});
    return recipe;
}

velt::testing::TrackOutcome run(const std::vector<std::string>& args) {
    return velt::testing::run_track(args);
}

}  // namespace

TEST(VeltTrackIdentity, ParsedWithAnimalsOnly) {
    auto motion = velt::cli::parse_cli(
        std::vector<std::string>{"--animals", "3", "--identity", "motion", "a.avi"});
    ASSERT_TRUE(motion.ok()) << motion.error();
    EXPECT_EQ(motion->params.identity, velt::IdentityRule::motion);
    // Leaving --identity out must give the same rule as asking for nearest, so a plain --animals
    // run never starts following by motion.
    auto fallback = velt::cli::parse_cli(std::vector<std::string>{"--animals", "3", "a.avi"});
    ASSERT_TRUE(fallback.ok()) << fallback.error();
    EXPECT_EQ(fallback->params.identity, velt::IdentityRule::nearest);

    // The rows fail for different reasons: no --animals at all, only one animal, a rule name that
    // does not exist, and motion together with --arenas. Each must end in the usage status and a
    // message that names --identity.
    const std::vector<std::vector<std::string>> refused = {
        {"--identity", "motion", "a.avi"},
        {"--animals", "1", "--identity=nearest", "a.avi"},
        {"--animals", "2", "--identity", "colour", "a.avi"},
        {"--arenas", "tanks.arenas", "--animals", "2", "--identity", "motion", "a.avi"},
    };
    for (const auto& args : refused) {
        const velt::testing::TrackOutcome outcome = run(args);
        // The label is the argument just before the video, for example "colour" in the third row.
        // Each row has at least three arguments, so the index stays in range.
        EXPECT_EQ(outcome.status, velt::cli::exit_usage) << args[args.size() - 2];
        EXPECT_NE(outcome.err.find("--identity"), std::string::npos) << outcome.err;
    }
}

TEST(VeltTrackIdentity, MotionListsUncertainFramesAndNearestRemovesTheList) {
    TempDir dir;
    const auto video = velt::testing::write_test_video(dir / "pass.mkv", two_passing());
    const std::string path = video.path().string();
    const std::string list = (dir / "pass.uncertain.csv").string();

    // The three runs share one video and one data file, so their order matters: nearest sets the
    // baseline, motion adds the list, and the second nearest run has to take it away again.
    const velt::testing::TrackOutcome nearest_first = run({"-q", "--animals", "2", path});
    ASSERT_EQ(nearest_first.status, velt::cli::exit_tracked) << nearest_first.err;
    // Read now, because the motion run below writes its track to the same pass.data.
    const std::string nearest_data = read_text(dir / "pass.data");
    EXPECT_FALSE(std::filesystem::exists(list));
    EXPECT_EQ(nearest_first.err.find("uncertain"), std::string::npos);

    const velt::testing::TrackOutcome motion =
        run({"-q", "--animals", "2", "--identity", "motion", path});
    ASSERT_EQ(motion.status, velt::cli::exit_tracked) << motion.err;
    const std::vector<velt::UncertainStretch> stretches = velt::parse_uncertain(read_text(list));
    // The checks below need at least one stretch, and the crossing halfway through the video is
    // what provides it.
    ASSERT_FALSE(stretches.empty());
    // The expected summary is built from the list just read back, so the message and the file must
    // agree without any frame number being fixed here. It must appear even though the run was
    // given -q.
    EXPECT_NE(motion.err.find(velt::uncertain_summary(path, stretches)), std::string::npos)
        << motion.err;
    // rfind with position 0 matches only at the very start, so the header must be the first line
    // of the list.
    EXPECT_EQ(read_text(list).rfind("animal,first_frame,last_frame,reason\n", 0), 0u);
    // Every frame has a line in both blocks: 30 lines each.
    const std::string motion_data = read_text(dir / "pass.data");
    // If both rules gave the same track here, the comparison after the last run could not show
    // that nearest had replaced the motion track.
    EXPECT_NE(motion_data, nearest_data);

    // This run names nearest, while the first one relied on the default. Equal data files
    // therefore also show that the two ways of choosing the rule do the same.
    const velt::testing::TrackOutcome nearest_again =
        run({"-q", "--animals", "2", "--identity", "nearest", path});
    ASSERT_EQ(nearest_again.status, velt::cli::exit_tracked) << nearest_again.err;
    EXPECT_EQ(read_text(dir / "pass.data"), nearest_data);
    EXPECT_FALSE(std::filesystem::exists(list));
}

// The arenas' runs follow identities by the nearest rule only: motion with
// --arenas is refused before any video is read, rather than silently
// giving nearest tracks without an uncertain list.
TEST(VeltTrackIdentity, MotionWithArenasIsRefusedBeforeTracking) {
    TempDir dir;
    const auto video = velt::testing::write_test_video(dir / "pass.mkv", two_passing());
    const auto arenas = dir / "tanks.arenas";
    // The arena is the left half of the 120 x 72 frame, x from 0 to 59 and y from 0 to 71. The
    // file has to exist before the run, so a missing arenas file cannot be the cause of the
    // refusal.
    ASSERT_TRUE(
        velt::write_file_atomic(arenas, "left=0,0 59,0 59,71 0,71\n", std::filesystem::perms(0644))
            .ok());
    const velt::testing::TrackOutcome outcome =
        run({"-q", "--arenas", arenas.string(), "--animals", "2", "--identity", "motion",
             video.path().string()});
    EXPECT_EQ(outcome.status, velt::cli::exit_usage);
    EXPECT_NE(outcome.err.find("--identity motion cannot be used with --arenas"), std::string::npos)
        << outcome.err;
    // A run over the arena "left" would put that name between the video's stem and the extension,
    // so these are the paths to look at.
    EXPECT_FALSE(std::filesystem::exists(dir / "pass.left.data"));
    EXPECT_FALSE(std::filesystem::exists(dir / "pass.left.uncertain.csv"));
}

// An uncertain list that is, through a link, the video or its track is
// refused before the video is read: the video and the track stay as they
// were, and so does the link.
TEST(VeltTrackIdentity, AnUncertainListLinkedToAnInputIsRefused) {
    struct Case {
        std::string name;
        std::string target;  // "pass.mkv" or "pass.data"
        // True by default, so the two symbolic rows leave it out and only the hard link rows give
        // it.
        bool symbolic = true;
    };
    for (const Case& c : {Case{"symbolic link to the track", "pass.data"},
                          Case{"symbolic link to the video", "pass.mkv"},
                          Case{"hard link to the video", "pass.mkv", false},
                          Case{"hard link to the track", "pass.data", false}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto video = velt::testing::write_test_video(dir / "pass.mkv", two_passing());
        const std::string path = video.path().string();
        // This run has to come before the link is made: it creates the pass.data that two of the
        // rows link to, and the track that must survive the refused run.
        ASSERT_EQ(run({"-q", "--animals", "2", path}).status, velt::cli::exit_tracked);
        const std::string video_bytes = read_text(dir / "pass.mkv");
        const std::string track = read_text(dir / "pass.data");
        const auto list = dir / "pass.uncertain.csv";
        if (c.symbolic)
            std::filesystem::create_symlink(dir / c.target, list);
        else
            std::filesystem::create_hard_link(dir / c.target, list);

        const velt::testing::TrackOutcome motion =
            run({"-q", "--animals", "2", "--identity", "motion", path});
        EXPECT_NE(motion.status, velt::cli::exit_tracked);
        EXPECT_NE(motion.err.find("The uncertain list of " + path), std::string::npos)
            << motion.err;
        EXPECT_NE(motion.err.find("writing the list would replace it"), std::string::npos)
            << motion.err;
        EXPECT_EQ(read_text(dir / "pass.mkv"), video_bytes);
        EXPECT_EQ(read_text(dir / "pass.data"), track);
        // is_symlink looks at the entry itself and does not follow it, so a symbolic link that had
        // been replaced by a regular file would fail here.
        EXPECT_EQ(std::filesystem::is_symlink(list), c.symbolic);
    }
}

// A run by nearest removes a stale list, and nothing else of its name.
TEST(VeltTrackIdentity, NearestLeavesAFolderOrPipeOfTheListsName) {
    for (const bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "folder" : "named pipe");
        TempDir dir;
        const auto video = velt::testing::write_test_video(dir / "pass.mkv", two_passing());
        const auto list = dir / "pass.uncertain.csv";
        if (folder) {
            std::filesystem::create_directory(list);
        } else {
            // Nothing holds the other end of this pipe. A run that opened it for plain blocking
            // reading would wait there, so finishing at all is part of what is tested.
            ASSERT_EQ(mkfifo(list.c_str(), 0644), 0);
        }
        const velt::testing::TrackOutcome nearest =
            run({"-q", "--animals", "2", video.path().string()});
        EXPECT_EQ(nearest.status, velt::cli::exit_tracked) << nearest.err;
        // The two checks together ask for the kind of entry made above: a folder must still be a
        // folder, and a pipe still a pipe.
        EXPECT_EQ(std::filesystem::is_directory(list), folder);
        EXPECT_EQ(std::filesystem::is_fifo(list), !folder);
    }
}
