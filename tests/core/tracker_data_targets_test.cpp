// A run never writes its track over a video, nor over the track another
// video of the same batch has written.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/common/file_io.hpp"
#include "core/track/data_file.hpp"
#include "core/tracking/absolute_tracker.hpp"
#include "core/tracking/data_targets.hpp"
#include "core/tracking/differential_tracker.hpp"
#include "core/tracking/tracking_run.hpp"
#include "core/vid/background.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/video_fixture.hpp"

using velt::testing::TempDir;
using velt::testing::VideoCodec;
using velt::testing::VideoRecipe;
using velt::testing::write_test_video;

namespace {

namespace fs = std::filesystem;

std::string bytes_of(const fs::path& path) {
    auto text = velt::read_file(path.string());
    return text.ok() ? *text : std::string();
}

// A real video whose file name ends in ".data"; only the fixture's own AVI
// writer leaves the container to the caller whatever the extension.
fs::path data_named_video(const fs::path& path) {
    VideoRecipe recipe;
    recipe.codec = VideoCodec::png_avi;
    recipe.blobs.push_back({.start = {20, 20}, .legs = {{{70, 50}, 20}}});
    return write_test_video(path, recipe).path();
}

std::string own_data_file_error(const std::string& video) {
    return "The data file of " + video +
           " is the video itself: its track would replace the video. Rename the video to end in "
           "its format's extension (such as .avi) and track it then.";
}

}  // namespace

TEST(SameFile, ComparesWhatThePathsReach) {
    TempDir dir;
    const fs::path root = dir.path();
    fs::create_directory(root / "sub");
    std::ofstream(root / "a.data") << "track";
    fs::create_hard_link(root / "a.data", root / "hard.data");
    fs::create_directory_symlink(root / "sub", root / "link");
    const std::string cwd_relative = fs::relative(root / "a.data", fs::current_path()).string();

    struct Case {
        std::string a;
        std::string b;
        bool same;
    };
    const Case cases[] = {
        {(root / "a.data").string(), (root / "a.data").string(), true},
        {(root / "a.data").string(), (root / "." / "a.data").string(), true},
        {(root / "a.data").string(), (root / "sub" / ".." / "a.data").string(), true},
        {(root / "a.data").string(), cwd_relative, true},
        // Files not written yet: the same place through a linked folder.
        {(root / "sub" / "b.data").string(), (root / "link" / "b.data").string(), true},
        // Two names of one existing file.
        {(root / "a.data").string(), (root / "hard.data").string(), true},
        {(root / "a.data").string(), (root / "b.data").string(), false},
        {(root / "a.data").string(), (root / "sub" / "a.data").string(), false},
        {(root / "a.data").string(), (root / "A.data").string(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(velt::same_file(c.a, c.b), c.same) << c.a << " and " << c.b;
}

TEST(OwnDataFile, AVideoNamedLikeItsDataFileIsRefused) {
    TempDir dir;
    const std::string root = dir.path().string();
    struct Case {
        std::string video;
        bool refused;
    };
    const Case cases[] = {
        {root + "/clip.data", true},   {"clip.data", true},
        {root + "/./clip.data", true}, {root + "/clip.avi", false},
        {root + "/clip", false},       {root + "/clip.data.avi", false},
        {root + "/clip.DATA", false},  {root + "/trial.data/clip.avi", false},
    };
    for (const Case& c : cases) {
        const velt::Status checked = velt::check_own_data_file(c.video);
        EXPECT_EQ(checked.error(), c.refused ? own_data_file_error(c.video) : "") << c.video;
    }
}

// Both trackers refuse a video named "clip.data" before opening it; the
// video is left as it was instead of being replaced by its track.
TEST(OwnDataFile, NeitherTrackerWritesOverTheVideo) {
    TempDir dir;
    const std::string video = data_named_video(dir / "clip.data").string();
    const std::string before = bytes_of(video);
    ASSERT_FALSE(before.empty());

    velt::RunInput input;
    input.video_path = video;
    ::testing::internal::CaptureStdout();
    const velt::RunResult results[] = {
        velt::process2(input,
                       [&] {
                           velt::BackgroundCache cache;
                           return velt::get_bg_mul(cache, video);
                       },
                       {}),
        velt::process_diff(input, {}),
    };
    ::testing::internal::GetCapturedStdout();
    for (const velt::RunResult& result : results) {
        EXPECT_EQ(result.outcome, velt::RunOutcome::failed);
        EXPECT_FALSE(result.opened);
        EXPECT_EQ(result.error, own_data_file_error(video));
    }
    EXPECT_EQ(bytes_of(video), before);
    EXPECT_EQ(velt::check_run_input(input, false).error(), own_data_file_error(video));
}

TEST(DataFileRefusals, TheFirstVideoOfADataFileIsTrackedAndTheOthersRefused) {
    TempDir dir;
    const std::string d = dir.path().string();
    fs::create_directory(dir / "sub");
    fs::create_directory_symlink(dir.path(), dir / "here");
    struct Case {
        std::vector<std::string> videos;
        std::vector<std::string> refusals;
    };
    const Case cases[] = {
        {{d + "/a.avi", d + "/b.avi"}, {"", ""}},
        {{d + "/a.avi", d + "/a.mkv"},
         {"", "its data file would replace the track of " + d + "/a.avi"}},
        {{d + "/a.avi", d + "/a.mkv", d + "/a.mp4"},
         {"", "its data file would replace the track of " + d + "/a.avi",
          "its data file would replace the track of " + d + "/a.avi"}},
        {{d + "/a.avi", d + "/a.avi"},
         {"", "its data file would replace the track of " + d + "/a.avi"}},
        // Other spellings of the same folder.
        {{d + "/a.avi", d + "/sub/../a.mkv"},
         {"", "its data file would replace the track of " + d + "/a.avi"}},
        {{d + "/a.avi", d + "/here/a.mkv"},
         {"", "its data file would replace the track of " + d + "/a.avi"}},
        {{d + "/a.avi", d + "/sub/a.mkv"}, {"", ""}},
        // A video named like its data file is refused, and so is every video
        // whose data file it is, wherever it stands.
        {{d + "/a.data", d + "/a.avi"},
         {own_data_file_error(d + "/a.data"),
          "its data file would replace the video " + d + "/a.data"}},
        {{d + "/a.avi", d + "/a.data"},
         {"its data file would replace the video " + d + "/a.data",
          own_data_file_error(d + "/a.data")}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(velt::data_file_refusals(c.videos), c.refusals)
            << ::testing::PrintToString(c.videos);
    }
}

// Runs by motion also write an uncertain list beside each data file: it may
// replace no video, track or list of the batch, nor be replaced by a track.
TEST(DataFileRefusals, UncertainListsCountAmongTheFilesWritten) {
    TempDir dir;
    const std::string d = dir.path().string();
    const std::string video = d + "/a.avi";
    fs::create_symlink(dir / "a.data", dir / "a.uncertain.csv");
    fs::create_symlink(dir / "z.uncertain.csv", dir / "y.data");
    fs::create_symlink(dir / "v.data", dir / "w.uncertain.csv");
    fs::create_symlink(dir / "q.uncertain.csv", dir / "p.uncertain.csv");
    struct Case {
        std::vector<std::string> videos;
        std::vector<std::string> refusals;
    };
    const Case cases[] = {
        {{d + "/x.avi", d + "/x.uncertain.csv"},
         {"its uncertain list would replace the video " + d + "/x.uncertain.csv", ""}},
        {{d + "/z.avi", d + "/y.avi"},
         {"its uncertain list would replace the track of " + d + "/y.avi", ""}},
        {{d + "/v.avi", d + "/w.avi"},
         {"", "its uncertain list would replace the track of " + d + "/v.avi"}},
        {{d + "/w.avi", d + "/v.avi"},
         {"its uncertain list would replace the track of " + d + "/v.avi", ""}},
        {{d + "/q.avi", d + "/p.avi"},
         {"", "its uncertain list would replace that of " + d + "/q.avi"}},
        {{d + "/x.avi", d + "/sub/../x.mkv"},
         {"", "its data file would replace the track of " + d + "/x.avi"}},
        {{d + "/x.avi", d + "/v.avi"}, {"", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(velt::data_file_refusals(c.videos, true), c.refusals)
            << ::testing::PrintToString(c.videos);
    }
    // Without lists, none of the above but the shared data file is refused.
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(velt::data_file_refusals(cases[k].videos), (std::vector<std::string>{"", ""}))
            << ::testing::PrintToString(cases[k].videos);
    }

    // A list that is its own video's data file, by a link.
    const std::vector<std::string> own = velt::data_file_refusals(std::vector{video}, true);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_NE(own[0].find("The uncertain list of " + video + ", " + d +
                          "/a.uncertain.csv, is its data file"),
              std::string::npos)
        << own[0];
    EXPECT_EQ(velt::check_uncertain_target(video).error(), own[0]);
    EXPECT_TRUE(velt::check_uncertain_target(d + "/x.avi").ok());
}
