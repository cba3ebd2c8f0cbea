// velt-track --background clean: one animal, several, the absolute method
// named; refused for the differential method, which uses no background.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/velt_track.hpp"
#include "core/common/file_io.hpp"
#include "core/track/coordinate_reader.hpp"
#include "core/track/data_file.hpp"
#include "core/tracking/absolute_tracker.hpp"
#include "core/tracking/tracking_run.hpp"
#include "core/vid/background.hpp"
#include "core/vid/clean_background.hpp"
#include "fixtures/clean_background_recipes.hpp"
#include "fixtures/read_text.hpp"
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
    EXPECT_NE(first.err.find("--background auto avoids it"), std::string::npos) << first.err;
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
    for (const std::string background : {"clean", "auto"}) {
        const velt::testing::TrackOutcome refused =
            run({"--method", "differential", "--background", background, "a.avi"});
        EXPECT_EQ(refused.status, velt::cli::exit_usage);
        EXPECT_NE(refused.err.find("--background " + background +
                                   " works with the absolute method only: the "
                                   "differential method uses no background"),
                  std::string::npos)
            << refused.err;
    }
}

namespace {

// A video in which nothing moves: an empty arena, or an animal that never
// stirs. Motion JPEG, whose pictures the clean background's samples and the
// tracker decode a little differently, and lossless FFV1.
TestVideo still_video(const TempDir& dir, bool animal, int frames, velt::testing::VideoCodec codec,
                      const std::string& name) {
    velt::testing::VideoRecipe recipe;
    recipe.size = {160, 120};
    recipe.frame_count = frames;
    recipe.codec = codec;
    if (animal) recipe.blobs.push_back({.start = {148, 41}, .legs = {}});
    if (animal) recipe.blobs.push_back({.start = {30, 90}, .legs = {}});
    return velt::testing::write_test_video(dir / name, recipe);
}

constexpr const char* old_track =
    "Frames: 1\nDuration: 0.040\nVersion: v2\nFormat: {x} {y}\n[\n5 6\n]";

}  // namespace

// Whatever the background, a video in which nothing moved gives no track:
// its positions would be the noise of its pictures against the background.
// Like the automatic background, every choice says that the animal was not
// found and keeps the data file there was; one frame is such a video too.
TEST(StillVideo, NothingIsFoundWhateverTheBackground) {
    TempDir dir;
    int made = 0;
    for (const velt::testing::VideoCodec codec :
         {velt::testing::VideoCodec::mjpg_avi, velt::testing::VideoCodec::ffv1_mkv}) {
        for (const bool animal : {false, true}) {
            for (const int frames : {48, 1}) {
                const std::string extension =
                    codec == velt::testing::VideoCodec::mjpg_avi ? ".avi" : ".mkv";
                const TestVideo video = still_video(dir, animal, frames, codec,
                                                    "still" + std::to_string(++made) + extension);
                const std::string path = video.path().string();
                const std::string data = velt::fname_to_data(path);
                ASSERT_TRUE(velt::write_file_atomic(data, old_track, std::filesystem::perms(0644)));
                for (const std::string background : {"first", "spread", "clean", "auto"}) {
                    for (const std::string animals : {"1", "3"}) {
                        SCOPED_TRACE(path + " --background " + background + " --animals " +
                                     animals);
                        const velt::testing::TrackOutcome outcome =
                            run({"-q", "--background", background, "--animals", animals, path});
                        EXPECT_EQ(outcome.status, velt::cli::exit_not_tracked);
                        EXPECT_EQ(outcome.err, path +
                                                   ": The animal was not found in any frame of " +
                                                   path + ". Its data file was kept as it was.\n");
                        EXPECT_EQ(data_text_of(video), old_track);
                    }
                }
            }
        }
    }
}

// An arena where nothing moved gets a track without a position and the
// warning, whatever the background; the arena beside it, where an animal
// walks, is tracked.
TEST(StillVideo, AnArenaWhereNothingMovedIsNamedWhateverTheBackground) {
    TempDir dir;
    for (const int frames : {48, 1}) {
        velt::testing::VideoRecipe recipe;
        recipe.size = {160, 120};
        recipe.frame_count = frames;
        recipe.codec = velt::testing::VideoCodec::mjpg_avi;
        recipe.blobs.push_back({.start = {20, 20}, .legs = {{{60, 100}, frames}}});
        recipe.blobs.push_back({.start = {130, 60}, .legs = {}});
        const std::string name = "tanks" + std::to_string(frames);
        const TestVideo video = velt::testing::write_test_video(dir / (name + ".avi"), recipe);
        const std::string path = video.path().string();
        const auto arenas = dir / "tanks.arenas";
        ASSERT_TRUE(velt::write_file_atomic(arenas,
                                            "walk=0,0 79,0 79,119 0,119\n"
                                            "rest=81,0 159,0 159,119 81,119\n",
                                            std::filesystem::perms(0644)));
        for (const std::string background : {"first", "spread", "clean", "auto"}) {
            for (const std::string animals : {"1", "2"}) {
                SCOPED_TRACE(path + " --background " + background + " --animals " + animals);
                const velt::testing::TrackOutcome outcome =
                    run({"-q", "--background", background, "--animals", animals, "--arenas",
                         arenas.string(), path});
                EXPECT_EQ(outcome.status, velt::cli::exit_tracked) << outcome.err;
                EXPECT_NE(outcome.err.find(path + ": nothing moved in arena rest; its track "
                                                  "holds no position"),
                          std::string::npos)
                    << outcome.err;
                const std::string rest = velt::testing::read_text(dir / (name + ".rest.data"));
                const velt::Track track = velt::read_first_block(rest);
                EXPECT_TRUE(std::none_of(track.begin(), track.end(), [](const velt::Coordinate& c) {
                    return c.Is_Valid;
                })) << rest;
                // Where the animal walks, something moved, unless the video
                // has a single frame.
                EXPECT_EQ(outcome.err.find("nothing moved in arena walk") == std::string::npos,
                          frames > 1)
                    << outcome.err;
            }
        }
    }
}

// An animal that crosses the picture between two of the clean background's
// samples is missed by them, yet its difference from the background stands
// far out of any decoder's noise: its track is kept, alone or with another
// animal asked for, and in an arena.
TEST(StillVideo, AnAnimalCrossingBetweenTheSamplesIsTracked) {
    TempDir dir;
    constexpr int frames = 200;
    const std::vector<int> sampled = velt::clean_sample_frames(frames);
    // The first gap between samples wide enough for a crossing of three
    // frames (the animal is in the picture at the frames after `enters`).
    int enters = -1;
    for (size_t k = 1; k < sampled.size() && enters < 0; ++k) {
        if (sampled[k] - sampled[k - 1] >= 5 && sampled[k - 1] > 0) enters = sampled[k - 1];
    }
    ASSERT_GE(enters, 0);
    velt::testing::VideoRecipe recipe;
    recipe.size = {160, 120};
    recipe.frame_count = frames;
    // Outside the picture until `enters`, across it in four steps of 50
    // pixels (x = 30, 80, 130 in the picture), then outside again.
    recipe.blobs.push_back(
        {.start = {-20, 60}, .legs = {{{-20, 60}, enters}, {{180, 60}, 4}}, .radius = 6});
    const TestVideo video = velt::testing::write_test_video(dir / "crossing.mkv", recipe);
    const std::string path = video.path().string();
    const auto arenas = dir / "crossing.arenas";
    ASSERT_TRUE(velt::write_file_atomic(arenas, "all=0,0 159,0 159,119 0,119\n",
                                        std::filesystem::perms(0644)));
    for (const std::string background : {"first", "auto"}) {
        for (const std::string animals : {"1", "2"}) {
            for (const bool in_arena : {false, true}) {
                SCOPED_TRACE("--background " + background + " --animals " + animals +
                             (in_arena ? " --arenas" : ""));
                std::vector<std::string> args = {"-q",        "--background", background,
                                                 "--animals", animals,        path};
                if (in_arena) args.insert(args.begin(), {"--arenas", arenas.string()});
                const velt::testing::TrackOutcome outcome = run(args);
                EXPECT_EQ(outcome.status, velt::cli::exit_tracked) << outcome.err;
                EXPECT_EQ(outcome.err.find("nothing moved"), std::string::npos) << outcome.err;
                const std::string data = velt::testing::read_text(
                    in_arena ? (dir / "crossing.all.data").string() : velt::fname_to_data(path));
                const std::vector<velt::Track> tracks = velt::read_all_blocks(data);
                ASSERT_FALSE(tracks.empty()) << data;
                // Every frame the animal is in the picture, one of the tracks
                // finds it within its radius.
                for (int n = enters + 1; n <= enters + 3; ++n) {
                    const cv::Point truth = video.position(n);
                    const bool found =
                        std::any_of(tracks.begin(), tracks.end(), [&](const velt::Track& track) {
                            return std::any_of(
                                track.begin(), track.end(), [&](const velt::Coordinate& c) {
                                    return c.Frame_N == n + 1 &&
                                           std::hypot(c.X - truth.x, c.Y - truth.y) <= 6.0;
                                });
                        });
                    EXPECT_TRUE(found)
                        << "frame " << n + 1 << " at " << truth.x << "," << truth.y << "\n"
                        << data;
                }
            }
        }
    }
}
