// The automatic background on short realistic footage: water with caustics
// and glints over an animal that rests in the middle, exposure jumps over an
// animal resting at the start, an animal hiding under bark, and a light animal
// under a lamp warming up. Each is tracked within one body length where the
// animal is seen and not found where it hides, and the data file says what
// the background did.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/track/data_file.hpp"
#include "core/tracking/absolute_tracker.hpp"
#include "core/vid/background.hpp"
#include "fixtures/clean_background_recipes.hpp"
#include "fixtures/real_footage.hpp"
#include "fixtures/temp_dir.hpp"

namespace {

using velt::BackgroundChoice;
using velt::testing::FootageRecipe;

struct Expected {
    std::string recipe;
    std::string says;  // a part of the Background line
};

TEST(AutoBackground, TracksTheShortFootage) {
    const velt::testing::TempDir dir;
    const std::vector<Expected> cases = {
        {"water", "animals darker than the floor"},
        {"exposure jump", "frames brightness-compensated"},
        {"shelter", "animals darker than the floor"},
        {"light animal", "animals lighter than the floor"},
    };
    const std::vector<FootageRecipe> recipes = velt::testing::footage_test_recipes();
    ASSERT_EQ(recipes.size(), cases.size());
    for (size_t k = 0; k < cases.size(); ++k) {
        const FootageRecipe& recipe = recipes[k];
        ASSERT_EQ(recipe.name, cases[k].recipe);
        SCOPED_TRACE(recipe.name);
        const auto video = velt::testing::write_footage_video(
            dir / (velt::testing::file_name_of(recipe.name) + ".avi"), recipe);
        velt::RunInput input;
        input.video_path = video.path().string();
        input.params.coord_template = "{frame_n}: {x} {y} {delta, f3} {valid}";
        input.params.background = {BackgroundChoice::Rule::automatic, {}};
        // The run makes its own model: the picture it is offered is not used.
        const velt::RunResult result = velt::process2(
            input, [] { return velt::Result<cv::Mat>(velt::Error{"not wanted"}); }, {});
        ASSERT_TRUE(result.ok()) << result.failure();

        const velt::testing::FootageScore score =
            velt::testing::score_footage(video, result.data_text);
        EXPECT_GE(score.visible_share(), 0.99) << score.visible_near << " of " << score.visible;
        EXPECT_GE(score.hidden_share(), 0.95) << score.hidden_not_found << " of " << score.hidden;
        const std::string said = velt::get_variable(result.data_text, "Background");
        EXPECT_EQ(said.rfind("auto; ", 0), 0u) << said;
        EXPECT_NE(said.find(cases[k].says), std::string::npos) << said;
        EXPECT_EQ(result.header.background, said);
    }
    // The shelter hides the animal for a while: the test sees hidden frames.
    const auto shelter = velt::testing::write_footage_video(dir / "bark.avi", recipes[2]);
    int hidden = 0;
    for (int i = 0; i < recipes[2].frame_count; ++i)
        hidden += shelter.truth(i).sight == velt::testing::Sight::hidden ? 1 : 0;
    EXPECT_GT(hidden, 20);
}

}  // namespace
