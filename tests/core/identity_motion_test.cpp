#include "core/tracking/identity_motion.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "core/tracking/regions.hpp"

using velt::MotionAssignment;
using velt::MotionRules;
using velt::UncertainStretch;

namespace {

using Frames = std::vector<std::vector<cv::Point>>;

MotionAssignment assign(int64_t animals, const Frames& frames, MotionRules rules = {}) {
    MotionAssignment assignment(animals, rules);
    for (size_t f = 0; f < frames.size(); ++f)
        assignment.add_frame(static_cast<int64_t>(f) + 1, frames[f]);
    return assignment;
}

cv::Point at(const velt::Track& track, size_t frame) {
    return {static_cast<int>(track.at(frame).X), static_cast<int>(track.at(frame).Y)};
}

// Animal 0 walks right along y = 50, animal 1 left along y = 56; the
// detections of each frame come in an order that favours no one: sorted by x.
TEST(MotionAssignment, TwoAnimalsCrossingKeepTheirDirections) {
    Frames frames;
    for (int f = 0; f <= 40; ++f) {
        const cv::Point a(20 + 4 * f, 50);
        const cv::Point b(180 - 4 * f, 56);
        frames.push_back(a.x <= b.x ? std::vector{a, b} : std::vector{b, a});
    }
    const MotionAssignment assignment = assign(2, frames);
    const auto& tracks = assignment.tracks();
    ASSERT_EQ(tracks.size(), 2u);
    ASSERT_EQ(tracks[0].size(), frames.size());
    ASSERT_EQ(tracks[1].size(), frames.size());
    for (size_t f = 0; f < frames.size(); ++f) {
        EXPECT_EQ(at(tracks[0], f).y, 50) << "frame " << f;
        EXPECT_EQ(at(tracks[1], f).y, 56) << "frame " << f;
    }
    EXPECT_TRUE(assignment.uncertain().empty());
}

// Two animals meet, slowing down, stay side by side for 8 frames (a region
// split in two) and part again, each going back the way it came.
TEST(MotionAssignment, TwoAnimalsMeetingAndPartingKeepTheirSides) {
    Frames frames;
    for (int f = 0; f <= 8; ++f) frames.push_back({{37 + 5 * f, 60}, {143 - 5 * f, 60}});
    for (const int x : {81, 84, 86}) frames.push_back({{x, 60}, {180 - x, 60}});
    for (int f = 0; f < 8; ++f) frames.push_back({{87, 60}, {93, 60}});
    for (int f = 1; f <= 10; ++f) frames.push_back({{87 - 5 * f, 60}, {93 + 5 * f, 60}});
    const MotionAssignment assignment = assign(2, frames);
    const auto& tracks = assignment.tracks();
    ASSERT_EQ(tracks[0].size(), frames.size());
    ASSERT_EQ(tracks[1].size(), frames.size());
    for (size_t f = 0; f < frames.size(); ++f) {
        EXPECT_EQ(at(tracks[0], f), frames[f][0]) << "frame " << f;
        EXPECT_EQ(at(tracks[1], f), frames[f][1]) << "frame " << f;
    }
    EXPECT_TRUE(assignment.uncertain().empty());
}

// Two animals walking on one line pass through each other; for 3 frames
// they are one region with one centre. Their motion carries them through.
TEST(MotionAssignment, TwoAnimalsPassingThroughOneRegionComeOutOnTheirWay) {
    Frames frames;
    for (int f = 0; f <= 12; ++f) frames.push_back({{40 + 4 * f, 60}, {140 - 4 * f, 60}});
    for (int f = 0; f < 3; ++f) frames.push_back({{90, 60}});
    for (int f = 16; f <= 30; ++f) frames.push_back({{40 + 4 * f, 60}, {140 - 4 * f, 60}});
    const MotionAssignment assignment = assign(2, frames);
    const auto& tracks = assignment.tracks();
    ASSERT_EQ(tracks[0].size(), frames.size());
    ASSERT_EQ(tracks[1].size(), frames.size());
    for (size_t f = 16; f < frames.size(); ++f) {
        EXPECT_EQ(at(tracks[0], f), frames[f][0]) << "frame " << f;
        EXPECT_EQ(at(tracks[1], f), frames[f][1]) << "frame " << f;
    }
    const std::vector<UncertainStretch> uncertain = assignment.uncertain();
    ASSERT_EQ(uncertain.size(), 1u);
    EXPECT_EQ(uncertain[0].first_frame, 14);
    EXPECT_EQ(uncertain[0].last_frame, 16);
}

// Animal 1 rests at (100, 60) and vanishes (it lies on its own ghost in the
// background); animal 0 walks over that spot. Animal 1 must stay where it
// rests instead of following the walker, and the walker must stay on its walk.
TEST(MotionAssignment, RestingAnimalStaysWhileAnotherPassesOverItsGhost) {
    Frames frames;
    frames.push_back({{40, 60}, {100, 60}});
    for (int f = 1; f <= 30; ++f) frames.push_back({{40 + 4 * f, 60}});
    const MotionAssignment assignment = assign(2, frames);
    const auto& tracks = assignment.tracks();
    ASSERT_EQ(tracks[0].size(), frames.size());
    ASSERT_EQ(tracks[1].size(), frames.size());
    for (size_t f = 0; f < frames.size(); ++f) {
        EXPECT_EQ(at(tracks[0], f), frames[f][0]) << "frame " << f;
        const cv::Point rest = at(tracks[1], f);
        EXPECT_LE(std::hypot(rest.x - 100, rest.y - 60), 1.0) << "frame " << f;
    }
    EXPECT_EQ(assignment.uncertain(),
              (std::vector<UncertainStretch>{{2, 2, 9, "predicted"}, {2, 10, 31, "held"}}));
}

// Animal 0 is missing for 12 frames while animal 1 stands still nearby: it
// is carried on, then held, and takes up its walk when it shows again.
TEST(MotionAssignment, MissingAnimalIsPredictedThenHeldThenFoundAgain) {
    MotionRules rules;
    rules.coast_frames = 4;
    Frames frames;
    for (int f = 0; f < 10; ++f) frames.push_back({{20 + 2 * f, 40}, {70, 40}});
    for (int f = 10; f < 22; ++f) frames.push_back({{70, 40}});
    for (int f = 22; f < 30; ++f) frames.push_back({{20 + 2 * f, 40}, {70, 40}});
    const MotionAssignment assignment = assign(2, frames, rules);
    const auto& tracks = assignment.tracks();
    ASSERT_EQ(tracks[0].size(), frames.size());
    for (size_t f = 10; f < 22; ++f) {
        EXPECT_LT(at(tracks[0], f).x, 60) << "frame " << f << " must not join animal 1";
    }
    for (size_t f = 22; f < 30; ++f) EXPECT_EQ(at(tracks[0], f), frames[f][0]) << "frame " << f;
    for (size_t f = 0; f < frames.size(); ++f) EXPECT_EQ(at(tracks[1], f), cv::Point(70, 40));
    EXPECT_EQ(assignment.uncertain(),
              (std::vector<UncertainStretch>{{1, 11, 14, "predicted"}, {1, 15, 22, "held"}}));
}

// An animal walking out of the picture over each edge is carried on and
// then held at that edge, never beyond it: a data file has no negative
// coordinates, nor any past the picture's last pixel.
TEST(MotionAssignment, AnimalLeavingThePictureIsHeldAtItsEdge) {
    const cv::Size picture(96, 72);
    struct Exit {
        cv::Point start;
        cv::Point step;
        cv::Point held;
    };
    for (const Exit& exit : {Exit{{40, 30}, {-6, 0}, {0, 30}}, Exit{{50, 30}, {7, 0}, {95, 30}},
                             Exit{{40, 30}, {0, -5}, {40, 0}}, Exit{{40, 40}, {0, 5}, {40, 71}}}) {
        MotionAssignment assignment(1, {}, picture);
        int64_t frame_n = 1;
        for (cv::Point p = exit.start; p.inside(cv::Rect(cv::Point(), picture)); p += exit.step)
            assignment.add_frame(frame_n++, std::vector{p});
        for (int gone = 0; gone < 20; ++gone) assignment.add_frame(frame_n++, {});
        const velt::Track& track = assignment.tracks()[0];
        ASSERT_EQ(static_cast<int64_t>(track.size()), frame_n - 1);
        for (size_t f = 0; f < track.size(); ++f) {
            const cv::Point p = at(track, f);
            EXPECT_TRUE(p.inside(cv::Rect(cv::Point(), picture)))
                << "frame " << f + 1 << " at " << p.x << ", " << p.y;
        }
        EXPECT_EQ(at(track, track.size() - 1), exit.held);
        ASSERT_FALSE(assignment.uncertain().empty());
        EXPECT_EQ(assignment.uncertain().back().reason, "held");
    }
}

// A detection beyond the gate is never taken by a followed animal.
TEST(MotionAssignment, FarDetectionIsNotTaken) {
    MotionRules rules;
    rules.gate = 10.0;
    rules.gate_growth = 0.0;
    const MotionAssignment assignment = assign(1, {{{10, 10}}, {{60, 60}}, {{11, 10}}}, rules);
    const auto& track = assignment.tracks()[0];
    ASSERT_EQ(track.size(), 3u);
    EXPECT_EQ(at(track, 1), cv::Point(10, 10));
    EXPECT_EQ(at(track, 2), cv::Point(11, 10));
    EXPECT_EQ(assignment.uncertain(), (std::vector<UncertainStretch>{{1, 2, 2, "predicted"}}));
}

// An animal missed longer than the lost bound takes a detection anywhere.
TEST(MotionAssignment, LostAnimalTakesAFreeDetection) {
    MotionRules rules;
    rules.lost_frames = 3;
    Frames frames{{{10, 10}}, {}, {}, {}, {}, {{200, 150}}};
    const MotionAssignment assignment = assign(1, frames, rules);
    EXPECT_EQ(at(assignment.tracks()[0], 5), cv::Point(200, 150));
}

// Animals not in the first frame with detections join with the first free
// detection later; before that their blocks have no lines.
TEST(MotionAssignment, AnimalsNotSeenYetJoinLater) {
    const MotionAssignment assignment = assign(2, {{}, {{10, 10}}, {{12, 10}, {80, 80}}});
    const auto& tracks = assignment.tracks();
    ASSERT_EQ(tracks[0].size(), 2u);
    ASSERT_EQ(tracks[1].size(), 1u);
    EXPECT_EQ(tracks[0][0].Frame_N, 2);
    EXPECT_EQ(at(tracks[0], 1), cv::Point(12, 10));
    EXPECT_EQ(tracks[1][0].Frame_N, 3);
    EXPECT_EQ(at(tracks[1], 0), cv::Point(80, 80));
    EXPECT_DOUBLE_EQ(tracks[0][1].Delta, 2.0);
}

// Three animals walk in from three sides, lie together for 20 frames so
// close that their one region has the area of two, and walk off again; a
// fourth stands apart. Every animal keeps its own block, and its position
// stays on it while they lie together: the region is split among the three
// animals seen going into it, and those frames are listed as uncertain.
TEST(MotionAssignment, ThreeAnimalsLyingInOneRegionPartWithTheirIdentities) {
    const std::vector<cv::Point2d> meeting{{100, 66}, {103, 72}, {97, 72}};
    const std::vector<cv::Point2d> away{{0, -1}, {0.866, 0.5}, {-0.866, 0.5}};
    const cv::Point apart(30, 30);
    std::vector<std::vector<cv::Point>> truth;
    for (int f = 0; f < 46; ++f) {
        const double out = f < 10 ? 4.0 * (10 - f) : (f < 30 ? 0.0 : 4.0 * (f - 29));
        std::vector<cv::Point> frame;
        for (size_t k = 0; k < meeting.size(); ++k) {
            const cv::Point2d p = meeting[k] + away[k] * out;
            frame.emplace_back(static_cast<int>(std::lround(p.x)),
                               static_cast<int>(std::lround(p.y)));
        }
        frame.push_back(apart);
        truth.push_back(frame);
    }
    MotionAssignment assignment(4, {});
    std::vector<std::vector<cv::Point>> regions;
    std::vector<int> holds;
    for (size_t f = 0; f < truth.size(); ++f) {
        cv::Mat difference(140, 200, CV_8UC1, cv::Scalar(0));
        for (const cv::Point p : truth[f])
            cv::circle(difference, p, 6, cv::Scalar(120), cv::FILLED);
        velt::find_region_pixels(difference, 4, 0.0, regions, holds);
        if (f == 20) {
            ASSERT_EQ(holds, (std::vector<int>{2, 1})) << "the three must look like two by area";
        }
        assignment.add_regions(static_cast<int64_t>(f) + 1, regions, holds);
    }
    // The first frame numbers the animals in the order of their regions.
    const auto& tracks = assignment.tracks();
    std::vector<size_t> block_of(4);
    for (size_t k = 0; k < 4; ++k) {
        for (size_t b = 0; b < 4; ++b) {
            if (at(tracks[b], 0) == truth[0][k]) block_of[k] = b;
        }
    }
    for (size_t k = 0; k < 4; ++k) {
        const velt::Track& track = tracks[block_of[k]];
        ASSERT_EQ(track.size(), truth.size());
        for (size_t f = 0; f < truth.size(); ++f) {
            const cv::Point d = at(track, f) - truth[f][k];
            EXPECT_LE(std::hypot(d.x, d.y), 3.0) << "animal " << k << ", frame " << f;
        }
    }
    // Told apart by motion alone while they lie together, which the list
    // shows; the one standing apart is never in it.
    std::vector<int64_t> shared_frames(4, 0);
    for (const UncertainStretch& stretch : assignment.uncertain()) {
        EXPECT_EQ(stretch.reason, "shared");
        const size_t block = static_cast<size_t>(stretch.animal - 1);
        EXPECT_NE(block, block_of[3]);
        if (stretch.first_frame <= 11 && stretch.last_frame >= 30) ++shared_frames[block];
    }
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(shared_frames[block_of[k]], 1) << "animal " << k;
}

}  // namespace
