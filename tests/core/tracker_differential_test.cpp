/*
 * Checks the tracker that finds an animal by subtracting an earlier frame of the same video from
 * the current one. The tests write a small video of one moving blob into a temporary directory,
 * run the tracker on it and look at the returned result, its data text and what the callbacks
 * received. Expected pictures are worked out a second time with plain OpenCV calls, so the tracker
 * is not measured against itself. The test for empty frames calls track_differential directly,
 * because process_diff takes a path and leaves no place to put in another frame source.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <opencv2/imgproc.hpp>
#include <set>
#include <string>
#include <vector>

#include "core/common/file_io.hpp"
#include "core/track/coordinate_reader.hpp"
#include "core/track/data_file.hpp"
#include "core/tracking/absolute_tracker.hpp"
#include "core/tracking/differential_tracker.hpp"
#include "core/tracking/tracking_run.hpp"
#include "core/vid/frames.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/video_fixture.hpp"

using velt::RunCallbacks;
using velt::RunInput;
using velt::RunOutcome;
using velt::RunResult;
using velt::Track;
using velt::testing::TempDir;
using velt::testing::TestVideo;
using velt::testing::VideoRecipe;
using velt::testing::write_test_video;

namespace {

// The blob goes right, down and left in legs of 25 frames, at 3, 2 and 3 pixels a frame. A smaller
// frame count cuts the path short: with 20 frames it stays on the first leg and ends at (67, 10).
VideoRecipe walking_blob(int frames) {
    VideoRecipe recipe;
    recipe.size = {96, 72};
    recipe.frame_count = frames;
    recipe.blobs.push_back(
        {.start = {10, 10}, .legs = {{{85, 10}, 25}, {{85, 60}, 25}, {{10, 60}, 25}}});
    return recipe;
}

RunInput input_for(const TestVideo& video, int64_t buffer) {
    RunInput input;
    input.video_path = video.path().string();
    // Has to agree with the 5 x 5 kernel in prepared(), or the pictures compared there would
    // differ.
    input.params.blur = 5;
    input.params.fraction = 0.25;
    input.params.buffer = buffer;
    return input;
}

// Repeats the tracker's preparation of a frame. Grey comes before blur because both steps round to
// whole values, so the other order could change single pixels, and the comparison allows no
// deviation.
cv::Mat prepared(const TestVideo& video, int frame) {
    cv::Mat grey;
    cv::cvtColor(video.frame(frame), grey, cv::COLOR_BGR2GRAY);
    cv::blur(grey, grey, cv::Size(5, 5));
    return grey;
}

// Runs the tracker and keeps every frame's difference picture.
RunResult track_with_pictures(const RunInput& input, std::vector<cv::Mat>& pictures) {
    RunCallbacks callbacks;
    callbacks.picture = [&](int64_t index, cv::Mat picture) {
        // The next index must equal the number of pictures kept so far, which shows that pictures
        // arrive from 0 upwards without gaps or repeats and that pictures[k] belongs to frame k.
        EXPECT_EQ(index, static_cast<int64_t>(pictures.size()));
        pictures.push_back(std::move(picture));
    };
    return velt::process_diff(input, callbacks);
}

// Real frames of a video with frames that decode to nothing slipped in
// before the reads numbered in `empty_reads` (0-based).
class SourceWithEmptyFrames : public velt::FrameSource {
public:
    SourceWithEmptyFrames(cv::VideoCapture& capture, std::set<int> empty_reads)
        : video_(capture), empty_reads_(std::move(empty_reads)) {}
    velt::ReadStatus read(cv::Mat& frame) override {
        // Counts every call, empty ones included, so the set holds call numbers and not video
        // frames. An empty call takes nothing from the video: with {0, 7, 8, 19}, call 1 returns
        // video frame 0, calls 7 and 8 are empty and call 9 returns video frame 6.
        if (empty_reads_.count(reads_++) > 0) {
            // Drops the picture of the previous read, which the caller's Mat may still hold.
            frame.release();
            return velt::ReadStatus::empty;
        }
        return video_.read(frame);
    }

private:
    velt::CaptureSource video_;
    std::set<int> empty_reads_;
    int reads_ = 0;
};

struct BufferCase {
    int frames;
    int64_t buffer;
};

class DifferentialReference : public ::testing::TestWithParam<BufferCase> {};

}  // namespace

TEST_P(DifferentialReference, EachFrameIsComparedWithTheFrameBufferMinusOneEarlier) {
    const auto [frames, buffer] = GetParam();
    TempDir dir;
    const TestVideo video = write_test_video(dir / "walk.mkv", walking_blob(frames));

    std::vector<cv::Mat> pictures;
    const RunResult result = track_with_pictures(input_for(video, buffer), pictures);
    // With a buffer of 1 every frame is its own reference and nothing is
    // found: the run fails, writing its track as there was no data file.
    ASSERT_EQ(result.ok(), buffer > 1) << result.failure();
    // Holds for the failing buffer of 1 too: pictures are handed out for each frame whether or not
    // anything is found.
    ASSERT_EQ(pictures.size(), static_cast<size_t>(frames));

    for (int k = 0; k < frames; ++k) {
        // The buffer counts the current frame as well, hence the + 1. With a buffer of 5, frame 10
        // is compared with frame 6, while frame 3 would give -1 and is held at frame 0 until the
        // buffer has filled.
        const int reference = std::max<int>(0, k - static_cast<int>(buffer) + 1);
        cv::Mat expected;
        cv::absdiff(prepared(video, k), prepared(video, reference), expected);
        ASSERT_EQ(pictures[k].type(), CV_8UC1) << "frame " << k;
        // NORM_INF is the largest deviation of any pixel, so 0 means that the pictures are
        // identical.
        EXPECT_EQ(cv::norm(pictures[k], expected, cv::NORM_INF), 0.0)
            << "frame " << k << " against frame " << reference;
    }

    const Track lines = velt::read_first_block(result.data_text);
    ASSERT_EQ(lines.size(), static_cast<size_t>(frames));
    // A frame compared with itself differs nowhere: invalid at the origin.
    EXPECT_FALSE(lines[0].Is_Valid);
    EXPECT_EQ(lines[0].X, 0);
    EXPECT_EQ(lines[0].Y, 0);
}

// A buffer of 60 on 75 frames fills midway: frame 59 still uses frame 0, frame 60 uses frame 1.
// With 30 on 30 only the last frame fills it, and with 1000 on 20 the reference stays frame 0
// throughout.
INSTANTIATE_TEST_SUITE_P(Buffers, DifferentialReference,
                         ::testing::Values(BufferCase{20, 1}, BufferCase{20, 2}, BufferCase{20, 5},
                                           BufferCase{75, 60}, BufferCase{30, 30},
                                           BufferCase{20, 1000}));

TEST(DifferentialTracker, BufferOfOneComparesEveryFrameWithItself) {
    TempDir dir;
    const TestVideo video = write_test_video(dir / "walk.mkv", walking_blob(15));
    RunInput input = input_for(video, 1);
    input.params.coord_template = "{frame_n} {x} {y} {valid} {delta}";
    const RunResult result = velt::process_diff(input, {});
    // Nothing found anywhere: a failure, written as the video had no data file.
    ASSERT_EQ(result.outcome, velt::RunOutcome::failed);
    EXPECT_NE(result.error.find("not found in any frame"), std::string::npos) << result.error;
    const Track lines = velt::read_first_block(result.data_text);
    ASSERT_EQ(lines.size(), 15u);
    for (const auto& c : lines) {
        EXPECT_FALSE(c.Is_Valid) << "line " << c.Frame_N;
        EXPECT_EQ(c.X, 0);
        EXPECT_EQ(c.Y, 0);
    }
}

TEST(DifferentialTracker, BufferOfTwoFollowsTheMovingBlob) {
    TempDir dir;
    const TestVideo video = write_test_video(dir / "walk.mkv", walking_blob(40));
    RunInput input = input_for(video, 2);
    input.params.coord_template = "{frame_n} {x} {y} {valid}";
    const RunResult result = velt::process_diff(input, {});
    ASSERT_TRUE(result.ok()) << result.failure();
    const Track lines = velt::read_first_block(result.data_text);
    ASSERT_EQ(lines.size(), 40u);
    // Starts at 1 because frame 0 has no earlier frame and is compared with itself.
    for (int k = 1; k < 40; ++k) {
        ASSERT_TRUE(lines[k].Is_Valid) << "frame " << k;
        // Against the previous frame the difference is strongest where the
        // blob is now or where it just was.
        const cv::Point found(static_cast<int>(lines[k].X), static_cast<int>(lines[k].Y));
        const double to_now = cv::norm(found - video.position(k));
        // An absolute difference has no sign, so the place just left stands out as much as the
        // place just reached. At frame 10 these are (37, 10) and (40, 10), and a position near
        // either one is right.
        const double to_before = cv::norm(found - video.position(k - 1));
        EXPECT_LE(std::min(to_now, to_before), 4.0) << "frame " << k;
    }
}

TEST(DifferentialTracker, EmptyFramesAreSkippedWithoutAGapOrABufferStep) {
    TempDir dir;
    const TestVideo video = write_test_video(dir / "walk.mkv", walking_blob(30));
    const RunInput input = input_for(video, 3);

    std::vector<cv::Mat> plain_pictures;
    const RunResult plain = track_with_pictures(input, plain_pictures);
    ASSERT_TRUE(plain.ok()) << plain.failure();

    cv::VideoCapture capture;
    ASSERT_TRUE(velt::open_video(capture, input.video_path));
    // Covers an empty frame before any real one, two in a row and a single one later on.
    SourceWithEmptyFrames source(capture, {0, 7, 8, 19});
    std::vector<cv::Mat> pictures;
    RunCallbacks callbacks;
    std::vector<int64_t> progress;
    callbacks.progress = [&](int64_t processed, int64_t) { progress.push_back(processed); };
    callbacks.picture = [&](int64_t, cv::Mat picture) { pictures.push_back(std::move(picture)); };
    const RunResult skipped =
        velt::track_differential(source, velt::video_timing(capture), input, callbacks);
    ASSERT_TRUE(skipped.ok()) << skipped.failure();

    // Equal text means that the empty reads shifted neither frame numbers nor positions.
    EXPECT_EQ(skipped.data_text, plain.data_text);
    EXPECT_EQ(velt::read_first_block(skipped.data_text).size(), 30u);
    ASSERT_EQ(pictures.size(), plain_pictures.size());
    for (size_t k = 0; k < pictures.size(); ++k) {
        EXPECT_EQ(cv::norm(pictures[k], plain_pictures[k], cv::NORM_INF), 0.0) << "frame " << k;
    }
    ASSERT_EQ(progress.size(), 30u);
    // Progress reports the 0-based index of the frame, so 30 real frames end at 29, and the four
    // empty reads are not reported.
    EXPECT_EQ(progress.back(), 29);
}

TEST(DifferentialTracker, DurationAndFrameTimesUseTheRealFrameRate) {
    TempDir dir;
    VideoRecipe recipe = walking_blob(30);
    recipe.fps = 29.97;
    const TestVideo video = write_test_video(dir / "ntsc.mkv", recipe);
    RunInput input = input_for(video, 2);
    input.params.coord_template = "{frame_n} {frame_time}";

    const RunResult result = velt::process_diff(input, {});
    ASSERT_TRUE(result.ok()) << result.failure();
    EXPECT_NEAR(result.header.duration, 30 / 29.97, 1e-9);
    // With the rate cut to 29 the video would last 1.034 s and its last
    // frame would start at 00:00:01.000.
    EXPECT_EQ(result.data_text.rfind("Frames: 30\nDuration: 1.001\n", 0), 0u)
        << result.data_text.substr(0, 40);
    const Track lines = velt::read_first_block(result.data_text);
    ASSERT_EQ(lines.size(), 30u);
    // Frame 29 starts at 29 / 29.97 = 0.9676 s; the milliseconds are cut off, not rounded to .968.
    EXPECT_EQ(lines[29].Frame_Time, "00:00:00.967");

    // The absolute tracker measures the same video alike.
    const RunResult absolute =
        velt::process2(input, [&] { return velt::Result<cv::Mat>(prepared(video, 0)); }, {});
    ASSERT_TRUE(absolute.ok()) << absolute.failure();
    // Compared without a tolerance: both trackers must arrive at the very same double.
    EXPECT_EQ(absolute.header.duration, result.header.duration);
}

TEST(DifferentialTracker, AnnouncesTheEndOfTheVideoAndTheWrite) {
    TempDir dir;
    const TestVideo video = write_test_video(dir / "walk.mkv", walking_blob(10));
    std::vector<std::string> lines;
    RunCallbacks callbacks;
    callbacks.diagnostic = [&](const std::string& line) {
        // Looked up inside the callback, since a check after the run could not tell whether the
        // file was there before the message.
        if (line == "Done!") {
            EXPECT_TRUE(std::filesystem::exists(velt::fname_to_data(video.path().string())));
        }
        lines.push_back(line);
    };
    ASSERT_TRUE(velt::process_diff(input_for(video, 2), callbacks).ok());
    EXPECT_EQ(lines,
              (std::vector<std::string>{"Device closed: " + video.path().string(), "Done!"}));
}

TEST(DifferentialTracker, CancelWritesNothing) {
    TempDir dir;
    const TestVideo video = write_test_video(dir / "walk.mkv", walking_blob(30));
    std::atomic<bool> cancel{false};
    std::vector<std::string> said;
    RunCallbacks callbacks;
    callbacks.cancel = &cancel;
    callbacks.progress = [&](int64_t processed, int64_t) {
        // Raised from within the run at index 12 of 30, so the tracker has work behind it and
        // frames still to come when it sees the flag.
        if (processed == 12) cancel = true;
    };
    callbacks.diagnostic = [&](const std::string& line) { said.push_back(line); };
    const RunResult result = velt::process_diff(input_for(video, 4), callbacks);
    EXPECT_EQ(result.outcome, RunOutcome::cancelled);
    // A cancelled run gives neither of the two messages of a finished one.
    EXPECT_TRUE(said.empty());
    EXPECT_FALSE(std::filesystem::exists(velt::fname_to_data(video.path().string())));
}

TEST(DifferentialTracker, RefusesABufferBelowOneOrPastItsBound) {
    TempDir dir;
    const TestVideo video = write_test_video(dir / "walk.mkv", walking_blob(10));
    // The values lie just outside both ends and far beyond them. 1 << 40 would become 0 if
    // narrowed to 32 bits, and the shift needs a 64-bit operand to be defined at all.
    for (int64_t buffer : {int64_t{0}, int64_t{-3}, int64_t{1001}, int64_t{1} << 40}) {
        const RunResult result = velt::process_diff(input_for(video, buffer), {});
        EXPECT_EQ(result.outcome, RunOutcome::failed) << buffer;
        EXPECT_EQ(result.error, "Buffer size must be a whole number from 1 to 1000") << buffer;
    }
    EXPECT_FALSE(std::filesystem::exists(velt::fname_to_data(video.path().string())));
}

TEST(DifferentialTracker, VideoThatCannotBeOpenedFailsWithTheOpeningError) {
    TempDir dir;
    RunInput input;
    input.video_path = (dir / "missing.mkv").string();
    ::testing::internal::CaptureStdout();
    const RunResult result = velt::process_diff(input, {});
    // The opening error is printed to standard output as well as returned; the printed form
    // differs only by its line break.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Error opening file: " + input.video_path + " (no such file)\n");
    EXPECT_EQ(result.outcome, RunOutcome::failed);
    // Tells a video that never opened from a run that failed later.
    EXPECT_FALSE(result.opened);
    EXPECT_EQ(result.error, "Error opening file: " + input.video_path + " (no such file)");
}
