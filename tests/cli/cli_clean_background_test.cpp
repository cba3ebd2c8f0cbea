// velt-track --background clean: one animal, several, the absolute method
// named; refused for the differential method, which uses no background.
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <string>
#include <vector>

#include "cli/velt_track.hpp"
#include "core/common/file_io.hpp"
#include "core/track/data_file.hpp"
#include "core/tracking/absolute_tracker.hpp"
#include "core/tracking/tracking_run.hpp"
#include "core/vid/background.hpp"
#include "fixtures/clean_background_recipes.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/track_run.hpp"
#include "fixtures/video_fixture.hpp"

using velt::testing::CleanRecipe;
using velt::testing::TempDir;
using velt::testing::TestVideo;

namespace {

// velt-track prints its diagnostics on standard output too: kept out of
// the test's output.
velt::testing::TrackOutcome run(const std::vector<std::string>& args) {
    ::testing::internal::CaptureStdout();
    velt::testing::TrackOutcome outcome = velt::testing::run_track(args);
    ::testing::internal::GetCapturedStdout();
    return outcome;
}

std::string data_text_of(const TestVideo& video) {
    auto text = velt::read_file(velt::fname_to_data(video.path().string()));
    return text.ok() ? *text : std::string();
}

// The recipe of the set whose name holds `part`, written into `dir`.
TestVideo video_of(const TempDir& dir, const std::string& part) {
    for (const CleanRecipe& recipe : velt::testing::clean_background_recipes()) {
        if (recipe.name.find(part) != std::string::npos)
            return velt::testing::write_test_video(
                dir / (velt::testing::file_name_of(recipe.name) + ".mkv"), recipe.recipe);
    }
    throw std::invalid_argument("no recipe " + part);
}

}  // namespace

TEST(CleanBackgroundOption, TracksAnAnimalThatRestsForMostOfTheVideo) {
    // Light on the floor: the automatic and the spread background lose it.
    TempDir dir;
    const TestVideo video = video_of(dir, "light, rests for most of the video");
    const std::string path = video.path().string();

    const velt::testing::TrackOutcome first = run({path});
    EXPECT_EQ(first.status, velt::cli::exit_tracked);
    EXPECT_NE(first.err.find("--background clean avoids it"), std::string::npos) << first.err;
    EXPECT_GT(velt::testing::frames_lost(video, data_text_of(video)), 0);

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--background", "clean", path},
          std::vector<std::string>{"--method", "absolute", "--background=clean", path}}) {
        const velt::testing::TrackOutcome clean = run(args);
        EXPECT_EQ(clean.status, velt::cli::exit_tracked) << clean.err;
        EXPECT_TRUE(clean.err.empty()) << clean.err;
        const std::string text = data_text_of(video);
        EXPECT_EQ(velt::testing::frames_lost(video, text), 0);
        // The same track as the tracker gives with the clean background.
        velt::RunInput input;
        input.video_path = path;
        const velt::BackgroundChoice choice{velt::BackgroundChoice::Rule::clean, {}};
        ::testing::internal::CaptureStdout();
        const velt::RunResult direct =
            velt::process2(input, [&] { return velt::get_bg_chosen(path, choice); }, {});
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(text, direct.data_text);
    }
}

TEST(CleanBackgroundOption, TracksSeveralAnimalsRestingTogether) {
    TempDir dir;
    const TestVideo video = video_of(dir, "three dark");
    const std::string path = video.path().string();
    const velt::testing::TrackOutcome first = run({"--animals", "3", path});
    EXPECT_EQ(first.status, velt::cli::exit_tracked) << first.err;
    EXPECT_GT(velt::testing::frames_lost(video, data_text_of(video)), 0);
    const velt::testing::TrackOutcome clean =
        run({"--animals", "3", "--background", "clean", path});
    EXPECT_EQ(clean.status, velt::cli::exit_tracked) << clean.err;
    EXPECT_EQ(velt::testing::frames_lost(video, data_text_of(video)), 0);
}

TEST(CleanBackgroundOption, TheDifferentialMethodRefusesIt) {
    const velt::testing::TrackOutcome refused =
        run({"--method", "differential", "--background", "clean", "a.avi"});
    EXPECT_EQ(refused.status, velt::cli::exit_usage);
    EXPECT_NE(refused.err.find("--background clean works with the absolute method only: the "
                               "differential method uses no background"),
              std::string::npos)
        << refused.err;
}
