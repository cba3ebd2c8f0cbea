// The realistic footage: its truth agrees with its pixels and its course, its
// lossless frames decode to what was painted, and its score reads data texts
// as the benchmark needs.

#include "fixtures/real_footage.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/track/data_writer.hpp"
#include "fixtures/temp_dir.hpp"

using namespace velt::testing;

namespace {

cv::Mat grey(const cv::Mat& picture) {
    cv::Mat g;
    cv::cvtColor(picture, g, cv::COLOR_BGR2GRAY);
    return g;
}

// The absolute grey difference of the animal's frame and the empty one in a
// disc of `radius` around `centre`: its mean and its largest value.
std::pair<double, double> change_near(const FootageVideo& video, int frame, cv::Point2d centre,
                                      double radius) {
    cv::Mat difference;
    cv::absdiff(grey(video.frame(frame)), grey(video.empty_frame(frame)), difference);
    cv::Mat disc = cv::Mat::zeros(difference.size(), CV_8U);
    cv::circle(disc, centre, std::max(1, static_cast<int>(radius)), cv::Scalar(255), cv::FILLED);
    double largest = 0;
    cv::minMaxLoc(difference, nullptr, &largest, nullptr, nullptr, disc);
    return {cv::mean(difference, disc)[0], largest};
}

const FootageRecipe& test_recipe(const std::string& name) {
    static const std::vector<FootageRecipe> recipes = footage_test_recipes();
    for (const FootageRecipe& r : recipes)
        if (r.name == name) return r;
    throw std::invalid_argument("no test recipe " + name);
}

class RealFootageTruth : public ::testing::TestWithParam<std::string> {};

TEST_P(RealFootageTruth, AgreesWithThePixelsAndTheCourse) {
    const FootageRecipe& recipe = test_recipe(GetParam());
    TempDir dir;
    const FootageVideo video = write_footage_video(dir / "clip.avi", recipe);
    const cv::Rect frame_area({}, recipe.size);
    int seen[3] = {};
    for (int i = 0; i < recipe.frame_count; ++i) {
        const FootageTruth truth = video.truth(i);
        ++seen[static_cast<int>(truth.sight)];
        EXPECT_TRUE(frame_area.contains(truth.position)) << "frame " << i;
        if (i > 0) {
            const cv::Point2d step = truth.position - video.truth(i - 1).position;
            EXPECT_LT(std::hypot(step.x, step.y), 0.5 * truth.body_length) << "frame " << i;
        }
        if (i % 5 != 0) continue;
        const double length = truth.body_length;
        if (truth.sight == Sight::visible) {
            // The animal stands 80 levels or more off the floor.
            EXPECT_GE(change_near(video, i, truth.position, 0.15 * length).first, 20.0)
                << "frame " << i;
        } else if (truth.sight == Sight::hidden) {
            EXPECT_EQ(change_near(video, i, truth.position, 0.3 * length).second, 0.0)
                << "frame " << i;
        }
    }
    const bool sheltered = recipe.conditions.shelter;
    EXPECT_GT(seen[static_cast<int>(Sight::visible)], recipe.frame_count / 3);
    EXPECT_EQ(seen[static_cast<int>(Sight::hidden)] > 0, sheltered);
    // A rest keeps the animal on one spot from its first frame to its last.
    const int n = recipe.frame_count;
    const std::pair<int, int> rests[] = {{0, 0}, {0, n / 4}, {n * 2 / 5, n * 3 / 5}};
    const auto [from, to] = rests[static_cast<int>(recipe.conditions.rest)];
    for (int i = from + 1; i < to; ++i)
        EXPECT_EQ(video.truth(i).position, video.truth(from).position) << "frame " << i;
    if (to > from) {
        EXPECT_NE(video.truth(to).position, video.truth(from).position);
    }
}

INSTANTIATE_TEST_SUITE_P(TestRecipes, RealFootageTruth,
                         ::testing::Values("water", "exposure jump", "shelter", "light animal"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST(RealFootageFiles, LosslessFramesDecodeToThePaintedOnes) {
    TempDir dir;
    const FootageRecipe& recipe = test_recipe("exposure jump");
    const FootageVideo video =
        write_footage_video(dir / "clip.mkv", recipe, FootageCodec::ffv1_mkv);
    cv::VideoCapture capture(video.path().string(), cv::CAP_FFMPEG);
    ASSERT_TRUE(capture.isOpened());
    cv::Mat decoded;
    int frames = 0;
    // Every seventh frame and the last: painting a frame again costs more than decoding it.
    for (; capture.read(decoded); ++frames) {
        if (frames % 7 != 0 && frames != recipe.frame_count - 1) continue;
        ASSERT_EQ(cv::norm(decoded, video.frame(frames), cv::NORM_INF), 0.0) << "frame " << frames;
    }
    EXPECT_EQ(frames, recipe.frame_count);
    EXPECT_GT(cv::norm(video.frame(0), video.frame(recipe.frame_count - 1), cv::NORM_INF), 0.0);
}

// Data texts made from the truth of the shelter's footage, in which the
// animal is hidden for a while.
TEST(RealFootageScoring, CountsNearAndHiddenFramesOfADataText) {
    TempDir dir;
    const FootageVideo video = write_footage_video(dir / "clip.avi", test_recipe("shelter"));
    struct Case {
        const char* what;
        double off;         // body lengths to the right of the truth
        bool valid_hidden;  // lines where the animal is hidden: valid, or else
        bool write_hidden;  // written at all
        double visible_share;
        double hidden_share;
    };
    const Case cases[] = {
        {"on the animal, valid everywhere", 0.0, true, true, 1.0, 0.0},
        {"on the animal, invalid where hidden", 0.0, false, true, 1.0, 1.0},
        {"on the animal, no line where hidden", 0.0, true, false, 1.0, 1.0},
        {"1.5 body lengths off", 1.5, false, true, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        velt::Track track;
        for (int i = 0; i < video.recipe().frame_count; ++i) {
            const FootageTruth truth = video.truth(i);
            const bool hidden = truth.sight == Sight::hidden;
            if (hidden && !c.write_hidden) continue;
            velt::Coordinate line;
            line.Frame_N = i + 1;
            line.X = std::lround(truth.position.x + c.off * truth.body_length);
            line.Y = std::lround(truth.position.y);
            line.Is_Valid = !hidden || c.valid_hidden;
            track.push_back(line);
        }
        velt::HeaderFields fields;
        fields.coord_format = "{frame_n}: {x} {y} {valid}";
        const FootageScore score = score_footage(video, velt::compose_single(fields, track));
        EXPECT_GT(score.visible, 0) << c.what;
        EXPECT_GT(score.hidden, 0) << c.what;
        EXPECT_DOUBLE_EQ(score.visible_share(), c.visible_share) << c.what;
        EXPECT_DOUBLE_EQ(score.hidden_share(), c.hidden_share) << c.what;
    }
    // Without {valid} every line would pass for one without a position.
    EXPECT_THROW(score_footage(video, velt::compose_single({}, {})), std::invalid_argument);
}

}  // namespace
