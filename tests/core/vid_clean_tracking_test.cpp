// Tracking with the clean background: over the recipe set of animals darker
// and lighter than the floor, resting at the start, from the middle on, for most
// of the video, and several resting at once, the clean background finds
// every animal in every frame, where the automatic and the spread
// backgrounds keep a resting animal and lose it.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "core/tracking/absolute_tracker.hpp"
#include "core/tracking/multi_tracker.hpp"
#include "core/tracking/tracking_run.hpp"
#include "core/vid/background.hpp"
#include "core/vid/clean_background.hpp"
#include "fixtures/clean_background_recipes.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/video_fixture.hpp"

using velt::BackgroundChoice;
using velt::testing::CleanRecipe;
using velt::testing::TempDir;
using velt::testing::TestVideo;

namespace {

// The data text of `video` tracked as velt-track tracks it, with the
// background `rule` makes.
std::string tracked(const TestVideo& video, BackgroundChoice::Rule rule) {
    velt::RunInput input;
    input.video_path = video.path().string();
    const auto animals = static_cast<int64_t>(video.recipe().blobs.size());
    input.params.animals = animals;
    if (animals >= 2) {
        input.params.blur = velt::default_multi_blur;
        input.params.fraction = velt::default_multi_fraction;
    }
    const BackgroundChoice choice{rule, {}};
    const velt::BackgroundSource background = [&] {
        return velt::get_bg_chosen(input.video_path, choice);
    };
    ::testing::internal::CaptureStdout();
    const velt::RunResult result = animals >= 2 ? velt::process_multiple(input, background, {})
                                                : velt::process2(input, background, {});
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(result.ok()) << result.failure();
    return result.data_text;
}

// The automatic background keeps the animals that rest at the start or for
// most of the video, the spread one those resting at two or more of its four
// frames; the clean one keeps none. A ghost costs frames where the animal,
// walking elsewhere, stands out from its floor less than the ghost from the
// floor at the resting place: on this set (lossless, so the same every
// run), the automatic background loses frames of four recipes, the spread
// one of three.
TEST(CleanTracking, FindsEveryAnimalInEveryFrameWhereFirstAndSpreadFail) {
    TempDir dir;
    int first_fails = 0;
    int spread_fails = 0;
    for (const CleanRecipe& recipe : velt::testing::clean_background_recipes()) {
        const TestVideo video = velt::testing::write_test_video(
            dir / (velt::testing::file_name_of(recipe.name) + ".mkv"), recipe.recipe);
        const int clean =
            velt::testing::frames_lost(video, tracked(video, BackgroundChoice::Rule::clean));
        const int first =
            velt::testing::frames_lost(video, tracked(video, BackgroundChoice::Rule::first));
        const int spread =
            velt::testing::frames_lost(video, tracked(video, BackgroundChoice::Rule::spread));
        std::cout << recipe.name << ": frames lost with first " << first << ", spread " << spread
                  << ", clean " << clean << "\n";
        EXPECT_EQ(clean, 0) << recipe.name;
        first_fails += first > 0 ? 1 : 0;
        spread_fails += spread > 0 ? 1 : 0;
    }
    EXPECT_GE(first_fails, 4);
    EXPECT_GE(spread_fails, 3);
}

// Which side of the floor the animals are on is learnt from the video.
TEST(CleanTracking, LearnsTheAnimalsContrast) {
    TempDir dir;
    for (const CleanRecipe& recipe : velt::testing::clean_background_recipes()) {
        const TestVideo video = velt::testing::write_test_video(
            dir / (velt::testing::file_name_of(recipe.name) + ".mkv"), recipe.recipe);
        auto clean = velt::get_clean_background(video.path().string());
        ASSERT_TRUE(clean.ok()) << recipe.name << ": " << clean.error();
        const bool light = recipe.recipe.blobs.front().colour == velt::testing::light_animal;
        EXPECT_EQ(clean->contrast,
                  light ? velt::AnimalContrast::lighter : velt::AnimalContrast::darker)
            << recipe.name;
    }
}

}  // namespace
