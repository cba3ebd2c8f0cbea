#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "core/common/file_io.hpp"
#include "core/track/coordinate_reader.hpp"
#include "core/track/data_file.hpp"
#include "core/tracking/absolute_tracker.hpp"
#include "core/tracking/multi_tracker.hpp"
#include "core/tracking/tracking_run.hpp"
#include "core/vid/background.hpp"
#include "fixtures/multi_animal_video.hpp"
#include "fixtures/read_text.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/tracker_inputs.hpp"
#include "fixtures/video_fixture.hpp"

using velt::RunCallbacks;
using velt::RunInput;
using velt::RunOutcome;
using velt::RunResult;
using velt::Track;
using velt::TrackAssignment;
using velt::testing::Blob;
using velt::testing::estimated_background;
using velt::testing::TempDir;
using velt::testing::TestVideo;
using velt::testing::VideoRecipe;
using velt::testing::write_test_video;

namespace {

struct Record {
    int64_t frame;
    int x;
    int y;
};

std::vector<Record> records_of(const Track& track) {
    std::vector<Record> records;
    for (const auto& c : track)
        records.push_back({c.Frame_N, static_cast<int>(c.X), static_cast<int>(c.Y)});
    return records;
}

bool operator==(const Record& a, const Record& b) {
    return a.frame == b.frame && a.x == b.x && a.y == b.y;
}

void PrintTo(const Record& r, std::ostream* os) {
    *os << "{" << r.frame << ": " << r.x << " " << r.y << "}";
}

using Frames = std::vector<std::vector<cv::Point>>;

TrackAssignment assign(int64_t animals, const Frames& frames) {
    TrackAssignment assignment(animals);
    for (size_t f = 0; f < frames.size(); ++f)
        assignment.add_frame(static_cast<int64_t>(f) + 1, frames[f]);
    return assignment;
}

double distance(cv::Point a, int64_t x, int64_t y) {
    return std::hypot(static_cast<double>(a.x - x), static_cast<double>(a.y - y));
}

RunInput animals_input(const TestVideo& video, int64_t animals, int64_t blur = 6,
                       double fraction = 0.0) {
    RunInput input = velt::testing::input_for(video, fraction, blur);
    input.params.animals = animals;
    return input;
}

RunResult track(const RunInput& input, const RunCallbacks& callbacks = {}) {
    return velt::process_multiple(input, estimated_background(input.video_path), callbacks);
}

std::vector<Track> blocks_of(const RunResult& result) {
    return velt::read_all_blocks(result.data_text);
}

// The frame numbers in which a block has a line.
std::vector<int64_t> frames_in(const Track& track) {
    std::vector<int64_t> frames;
    for (const auto& c : track) frames.push_back(c.Frame_N);
    return frames;
}

// Blob 0 walks the top half, blob 1 the bottom half; never closer than 40
// pixels, never in one place in two of the background's samples.
VideoRecipe two_apart() {
    VideoRecipe recipe;
    recipe.size = {120, 90};
    recipe.frame_count = 40;
    recipe.blobs.push_back({.start = {10, 15}, .legs = {{{110, 15}, 20}, {{60, 25}, 20}}});
    recipe.blobs.push_back({.start = {110, 75}, .legs = {{{10, 75}, 20}, {{60, 65}, 20}}});
    return recipe;
}

}  // namespace

TEST(TrackAssignment, FirstFrameWithPeaksNumbersTheAnimalsStrongestFirst) {
    const auto assignment = assign(3, {{}, {{10, 10}, {90, 80}}, {{91, 80}, {11, 12}}});
    const auto& tracks = assignment.tracks();
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_EQ(records_of(tracks[0]), (std::vector<Record>{{2, 10, 10}, {3, 11, 12}}));
    // Animal 2, still without a position when frame 3 came, takes its first
    // peak; being 0 away from it then, it is the only nearest, so animal 1
    // has no line in frame 3.
    EXPECT_EQ(records_of(tracks[1]), (std::vector<Record>{{2, 90, 80}}));
    EXPECT_EQ(records_of(tracks[2]), (std::vector<Record>{{3, 91, 80}}));
}

TEST(TrackAssignment, EqualDistancesGiveThePeakToEveryNearestAnimal) {
    // (5, 0) is 5 pixels from both (0, 0) and (10, 0): squared 25 each.
    const auto assignment = assign(2, {{{0, 0}, {10, 0}}, {{5, 0}}});
    const auto& tracks = assignment.tracks();
    EXPECT_EQ(records_of(tracks[0]), (std::vector<Record>{{1, 0, 0}, {2, 5, 0}}));
    EXPECT_EQ(records_of(tracks[1]), (std::vector<Record>{{1, 10, 0}, {2, 5, 0}}));
}

TEST(TrackAssignment, ATieIsExactNotARoundingAccident) {
    // The squared distances differ by one, 10^12 + 1 against 10^12.
    const auto assignment = assign(2, {{{0, 0}, {2000000, 1}}, {{1000000, 1}}});
    const auto& tracks = assignment.tracks();
    EXPECT_EQ(tracks[0].size(), 1u);
    EXPECT_EQ(records_of(tracks[1]), (std::vector<Record>{{1, 2000000, 1}, {2, 1000000, 1}}));
}

TEST(TrackAssignment, OnlyTheFirstPeakOfAFrameIsWrittenButTheLastOneCounts) {
    // Frame 2: (14, 0) goes to the animal at (20, 0); measured from there,
    // (8, 0) is 6 away from it and 8 from the animal at (0, 0), so the same
    // animal takes it again: not written, but it is where the animal is now.
    // Frame 3: (9, 0) is 1 from (8, 0) and 9 from (0, 0).
    const auto assignment = assign(2, {{{0, 0}, {20, 0}}, {{14, 0}, {8, 0}}, {{9, 0}}});
    const auto& tracks = assignment.tracks();
    EXPECT_EQ(records_of(tracks[0]), (std::vector<Record>{{1, 0, 0}}));
    EXPECT_EQ(records_of(tracks[1]), (std::vector<Record>{{1, 20, 0}, {2, 14, 0}, {3, 9, 0}}));
    // Delta: from the animal's previous written position, 0 for its first.
    EXPECT_EQ(tracks[1][0].Delta, 0.0);
    EXPECT_DOUBLE_EQ(tracks[1][1].Delta, 6.0);
    EXPECT_DOUBLE_EQ(tracks[1][2].Delta, 5.0);
    for (const auto& c : tracks[1]) EXPECT_TRUE(c.Is_Valid);
}

TEST(TrackAssignment, AnAnimalNeverFoundHasNoRecords) {
    const auto assignment = assign(3, {{{10, 10}}, {}, {}});
    const auto& tracks = assignment.tracks();
    EXPECT_EQ(tracks[0].size(), 1u);
    EXPECT_TRUE(tracks[1].empty());
    EXPECT_TRUE(tracks[2].empty());
}

TEST(MultiAnimalTracker, TwoAnimalsFarApartKeepTheirOwnPositionsInEveryFrame) {
    TempDir dir;
    const TestVideo video = write_test_video(dir / "two.mkv", two_apart());
    const RunResult result = track(animals_input(video, 2));
    ASSERT_TRUE(result.ok()) << result.failure();
    EXPECT_EQ(result.frames, 40);
    EXPECT_EQ(result.header.animals, 2);
    EXPECT_EQ(velt::read_file(result.data_path).value(), result.data_text);
    EXPECT_EQ(result.data_text.rfind("Frames: 40\nDuration: 1.600\nVersion: v2-m\n"
                                     "Format: {frame_n}: {x} {y} {delta, f3}\nAnimals: 2\n[\n1: ",
                                     0),
              0u)
        << result.data_text.substr(0, 120);

    const std::vector<Track> blocks = blocks_of(result);
    ASSERT_EQ(blocks.size(), 2u);
    // Each block follows the blob it started on, whichever is stronger.
    const int first = distance(video.position(0, 0), blocks[0][0].X, blocks[0][0].Y) <
                              distance(video.position(0, 1), blocks[0][0].X, blocks[0][0].Y)
                          ? 0
                          : 1;
    for (int b = 0; b < 2; ++b) {
        const int blob = b == 0 ? first : 1 - first;
        ASSERT_EQ(blocks[b].size(), 40u) << "block " << b;
        for (int f = 0; f < 40; ++f) {
            const auto& c = blocks[b][static_cast<size_t>(f)];
            EXPECT_EQ(c.Frame_N, f + 1);
            EXPECT_LE(distance(video.position(f, blob), c.X, c.Y), 2.0)
                << "block " << b << " frame " << f << ": (" << c.X << ", " << c.Y << ")";
            const double delta = f == 0 ? 0.0
                                        : std::hypot(double(c.X - blocks[b][f - 1].X),
                                                     double(c.Y - blocks[b][f - 1].Y));
            EXPECT_NEAR(c.Delta, delta, 0.0005) << "block " << b << " frame " << f;
        }
    }
}

TEST(MultiAnimalTracker, AnimalsCloserThanTheBlankedSquareGiveOnePeak) {
    // Both stand 8 pixels apart, within 3 x blur of each other, during
    // frames 10 to 29 (0-based). They walk fast enough that no pixel is
    // covered in two of the background's samples (frames 0, 4, 7 and 11).
    VideoRecipe recipe;
    recipe.size = {120, 90};
    recipe.frame_count = 60;
    recipe.blobs.push_back(
        {.start = {10, 20}, .legs = {{{50, 45}, 10}, {{50, 45}, 20}, {{110, 70}, 30}}});
    recipe.blobs.push_back(
        {.start = {110, 20}, .legs = {{{58, 45}, 10}, {{58, 45}, 20}, {{10, 70}, 30}}});
    TempDir dir;
    const TestVideo video = write_test_video(dir / "close.mkv", recipe);
    const RunResult result = track(animals_input(video, 2));
    ASSERT_TRUE(result.ok()) << result.failure();
    const std::vector<Track> blocks = blocks_of(result);
    ASSERT_EQ(blocks.size(), 2u);
    for (int64_t frame_n = 11; frame_n <= 30; ++frame_n) {
        int lines = 0;
        for (const Track& block : blocks) {
            for (const auto& c : block) {
                if (c.Frame_N != frame_n) continue;
                ++lines;
                EXPECT_LE(std::min(distance({50, 45}, c.X, c.Y), distance({58, 45}, c.X, c.Y)), 6.0)
                    << "frame " << frame_n;
            }
        }
        EXPECT_EQ(lines, 1) << "frame " << frame_n;
    }
    // Apart again, both are found.
    for (const Track& block : blocks) EXPECT_EQ(block.back().Frame_N, 60);
}

TEST(MultiAnimalTracker, FramesWithoutDifferenceHaveNoLinesAndOneAnimalIsFollowedLikeAlone) {
    // Outside the picture for frames 0 to 9, then walking in the arena.
    VideoRecipe recipe;
    recipe.size = {96, 72};
    recipe.frame_count = 40;
    recipe.blobs.push_back(
        {.start = {-30, -30},
         .legs = {{{-30, -30}, 9}, {{10, 30}, 1}, {{85, 30}, 15}, {{40, 60}, 15}}});
    TempDir dir;
    const TestVideo video = write_test_video(dir / "late.mkv", recipe);

    const RunResult result = track(animals_input(video, 1));
    ASSERT_TRUE(result.ok()) << result.failure();
    const std::vector<Track> blocks = blocks_of(result);
    ASSERT_EQ(blocks.size(), 1u);
    std::vector<int64_t> expected;
    for (int64_t f = 11; f <= 40; ++f) expected.push_back(f);
    EXPECT_EQ(frames_in(blocks[0]), expected);

    // The absolute tracker with the same blur and threshold finds the same
    // positions; it writes its frames without difference as invalid lines.
    RunInput single;
    single.video_path = dir.path().string() + "/alone.mkv";
    std::filesystem::copy_file(video.path(), single.video_path);
    single.params.blur = 6;
    single.params.fraction = 0.0;
    single.params.coord_template = "{frame_n} {x} {y} {valid}";
    const RunResult alone = velt::process2(single, estimated_background(single.video_path), {});
    ASSERT_TRUE(alone.ok()) << alone.failure();
    const Track lines = velt::read_first_block(alone.data_text);
    ASSERT_EQ(lines.size(), 40u);
    for (size_t i = 0; i < 10; ++i) EXPECT_FALSE(lines[i].Is_Valid) << "frame " << i;
    for (const auto& c : blocks[0]) {
        const auto& same = lines[static_cast<size_t>(c.Frame_N - 1)];
        EXPECT_TRUE(same.Is_Valid);
        EXPECT_EQ(c.X, same.X) << "frame " << c.Frame_N;
        EXPECT_EQ(c.Y, same.Y) << "frame " << c.Frame_N;
    }
}

TEST(MultiAnimalTracker, AnAnimalNeverFoundGetsAnEmptyBlockAndTheOthersStayIntact) {
    // The only difference of the whole video is the blob's arrival in the
    // last frame: one animal is numbered, the other two never are.
    VideoRecipe recipe;
    recipe.size = {96, 72};
    recipe.frame_count = 20;
    recipe.blobs.push_back({.start = {-30, -30}, .legs = {{{-30, -30}, 18}, {{40, 30}, 1}}});
    TempDir dir;
    const TestVideo video = write_test_video(dir / "once.mkv", recipe);
    const RunResult result = track(animals_input(video, 3));
    ASSERT_TRUE(result.ok()) << result.failure();
    const std::string& text = result.data_text;
    // The numbered animal's block, then two blocks without lines.
    const std::string empty_blocks = "\n]\n[\n\n]\n[\n\n]";
    ASSERT_GT(text.size(), empty_blocks.size());
    EXPECT_EQ(text.substr(text.size() - empty_blocks.size()), empty_blocks) << text;
    EXPECT_NE(text.find("\nAnimals: 3\n[\n20: "), std::string::npos) << text;
    EXPECT_EQ(text.back(), ']');
    const std::vector<Track> blocks = velt::read_all_blocks(text);
    ASSERT_EQ(blocks.size(), 3u);
    ASSERT_EQ(blocks[0].size(), 1u);
    EXPECT_LE(distance(video.position(19), blocks[0][0].X, blocks[0][0].Y), 2.0);
    EXPECT_TRUE(blocks[1].empty());
    EXPECT_TRUE(blocks[2].empty());
    EXPECT_EQ(velt::get_coordinates_mul(text, 1).size(), 1u);
    EXPECT_TRUE(velt::get_coordinates_mul(text, 2).empty());
    EXPECT_TRUE(velt::get_coordinates_mul(text, 3).empty());
}

TEST(MultiAnimalTracker, RefusesWhatItCannotRunWithAndWritesNothing) {
    TempDir dir;
    const TestVideo video = write_test_video(dir / "two.mkv", two_apart());
    struct Case {
        int64_t animals;
        int64_t blur;
        const char* says;
    };
    for (const Case& c : {Case{0, 6, "animal count"}, Case{-2, 6, "animal count"},
                          Case{1001, 6, "animal count"}, Case{2, 0, "Blur radius"}}) {
        const RunResult result = track(animals_input(video, c.animals, c.blur));
        EXPECT_EQ(result.outcome, RunOutcome::failed) << c.animals << " " << c.blur;
        EXPECT_NE(result.error.find(c.says), std::string::npos) << result.error;
        EXPECT_FALSE(std::filesystem::exists(result.data_path));
    }
}

TEST(MultiAnimalTracker, CancelWritesNothingAndAPictureMarksEveryPeak) {
    TempDir dir;
    const TestVideo video = write_test_video(dir / "two.mkv", two_apart());
    RunInput input = animals_input(video, 2);
    input.pointer = cv::Mat(40, 56, CV_8UC4, cv::Scalar(255, 255, 255, 255));
    std::atomic<bool> cancel{false};
    int pictures = 0;
    cv::Mat first_picture;
    RunCallbacks callbacks;
    callbacks.cancel = &cancel;
    callbacks.picture = [&](int64_t index, cv::Mat picture) {
        if (index == 0) first_picture = picture;
        if (++pictures == 5) cancel = true;
    };
    const RunResult result = track(input, callbacks);
    EXPECT_EQ(result.outcome, RunOutcome::cancelled);
    EXPECT_EQ(pictures, 5);
    EXPECT_FALSE(std::filesystem::exists(result.data_path));
    // The opaque marker covers both animals of frame 0.
    ASSERT_EQ(first_picture.type(), CV_8UC4);
    for (int blob = 0; blob < 2; ++blob) {
        const cv::Point at = video.position(0, blob);
        EXPECT_EQ(first_picture.at<cv::Vec4b>(at), cv::Vec4b(255, 255, 255, 255))
            << "blob " << blob;
    }
}

TEST(CrossingAnimalsRecipe, NeighboursPassCloseTwicePerLapAndOthersNever) {
    for (int animals : {2, 3, 5}) {
        const auto crossing = velt::testing::crossing_animals(animals, 3, 0);
        EXPECT_EQ(crossing.close_passes, 2 * 3 * (animals - 1)) << animals << " animals";
        EXPECT_EQ(crossing.recipe.frame_count, 300);
        // Neighbours brush past each other; the next lane but one is not close.
        EXPECT_LT(crossing.lane_spacing, crossing.body_length);
        EXPECT_GT(2 * crossing.lane_spacing, crossing.close);
    }
    // A rest at the start adds the passes of a neighbour walking by.
    const auto rested = velt::testing::crossing_animals(2, 3, 60);
    EXPECT_GE(rested.close_passes, 2 * 3);
    for (int f = 0; f < 60; ++f) {
        EXPECT_EQ(velt::testing::blob_position(rested.recipe.blobs[0], f),
                  rested.recipe.blobs[0].start)
            << "frame " << f;
    }
}

namespace {

RunResult track_by_motion(const TestVideo& video, int64_t threads, int64_t animals = 2) {
    RunInput input = animals_input(video, animals);
    input.params.identity = velt::IdentityRule::motion;
    input.threads = threads;
    cv::Mat grey;
    cv::cvtColor(video.background(), grey, cv::COLOR_BGR2GRAY);
    return velt::process_multiple(input, [grey]() -> velt::Result<cv::Mat> { return grey; }, {});
}

}  // namespace

// Two animals brushing past each other on neighbouring lanes, against the
// arena without animals: by motion each block stays on its animal in every
// frame, the split run writes the same file and list, and the list is
// beside the data file.
TEST(MultiAnimalTracker, ByMotionNeighboursKeepTheirIdentitiesSplitOrNot) {
    TempDir dir;
    const auto crossing = velt::testing::crossing_animals(2, 2, 0);
    const TestVideo video = write_test_video(dir / "lanes.mkv", crossing.recipe);
    const RunResult result = track_by_motion(video, 1);
    ASSERT_TRUE(result.ok()) << result.failure();
    const std::vector<Track> blocks = velt::read_all_blocks(result.data_text);
    ASSERT_EQ(blocks.size(), 2u);
    for (size_t k = 0; k < blocks.size(); ++k) {
        ASSERT_EQ(blocks[k].size(), static_cast<size_t>(crossing.recipe.frame_count));
        for (const auto& c : blocks[k]) {
            const cv::Point truth =
                video.position(static_cast<int>(c.Frame_N - 1), static_cast<int>(k));
            EXPECT_LE(distance(truth, c.X, c.Y), crossing.body_length)
                << "animal " << k + 1 << " frame " << c.Frame_N;
        }
    }
    const std::string list = velt::testing::read_text(dir / "lanes.uncertain.csv");
    EXPECT_EQ(velt::parse_uncertain(list), result.uncertain);

    const RunResult split = track_by_motion(video, 2);
    ASSERT_TRUE(split.ok()) << split.failure();
    EXPECT_EQ(split.workers, 2) << split.why_sequential;
    EXPECT_EQ(split.data_text, result.data_text);
    EXPECT_EQ(split.uncertain, result.uncertain);
}

// Three animals walk in from three sides, lie overlapping in one region for
// 25 frames and walk off the way they came; a fourth stands apart. Against
// the arena without animals every block stays on its animal, none is lost
// from sight (the only uncertain frames are those told apart by motion in
// the shared region), and the split run writes the same file and list.
TEST(MultiAnimalTracker, ByMotionThreeLyingTogetherPartWithTheirIdentities) {
    TempDir dir;
    VideoRecipe recipe;
    recipe.size = {160, 120};
    recipe.frame_count = 70;
    const std::vector<cv::Point> meeting{{80, 54}, {83, 60}, {77, 60}};
    const std::vector<cv::Point> far{{80, 14}, {118, 80}, {42, 80}};
    for (size_t k = 0; k < meeting.size(); ++k) {
        recipe.blobs.push_back({.start = far[k],
                                .legs = {{meeting[k], 20}, {meeting[k], 25}, {far[k], 20}},
                                .radius = 6});
    }
    recipe.blobs.push_back({.start = {20, 20}, .legs = {}, .radius = 6});
    const TestVideo video = write_test_video(dir / "three.mkv", recipe);
    const RunResult result = track_by_motion(video, 1, 4);
    ASSERT_TRUE(result.ok()) << result.failure();
    const std::vector<Track> blocks = velt::read_all_blocks(result.data_text);
    ASSERT_EQ(blocks.size(), 4u);
    for (size_t k = 0; k < blocks.size(); ++k) {
        ASSERT_EQ(blocks[k].size(), static_cast<size_t>(recipe.frame_count));
        // The first frame numbers the animals by their regions, largest first.
        const auto& first = blocks[k].front();
        int animal = 0;
        for (int a = 1; a < 4; ++a) {
            if (distance(video.position(0, a), first.X, first.Y) <
                distance(video.position(0, animal), first.X, first.Y)) {
                animal = a;
            }
        }
        for (const auto& c : blocks[k]) {
            const cv::Point truth = video.position(static_cast<int>(c.Frame_N - 1), animal);
            EXPECT_LE(distance(truth, c.X, c.Y), 3.0)
                << "animal " << animal << " frame " << c.Frame_N;
        }
    }
    ASSERT_FALSE(result.uncertain.empty());
    for (const velt::UncertainStretch& stretch : result.uncertain)
        EXPECT_EQ(stretch.reason, "shared");

    const RunResult split = track_by_motion(video, 2, 4);
    ASSERT_TRUE(split.ok()) << split.failure();
    EXPECT_EQ(split.workers, 2) << split.why_sequential;
    EXPECT_EQ(split.data_text, result.data_text);
    EXPECT_EQ(split.uncertain, result.uncertain);
}
