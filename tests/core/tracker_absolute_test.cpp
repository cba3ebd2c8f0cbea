/*
 * Runs the absolute tracker on small generated videos whose blob positions are known, and checks
 * both the returned RunResult and the data file beside the video. A run opens the video, obtains a
 * background, scores each frame against it, and turns the frames into coordinate lines, which are
 * then read back with the normal reader. The tests cover where valid and invalid frames end up,
 * which failures still write a file and which leave the disk alone, and the order of the progress
 * and picture callbacks. Frame indexes count from 0 here, whereas Frame_N in the file counts from
 * 1.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "core/common/file_io.hpp"
#include "core/track/coordinate_reader.hpp"
#include "core/track/data_file.hpp"
#include "core/track/format_time.hpp"
#include "core/tracking/absolute_tracker.hpp"
#include "core/tracking/tracking_run.hpp"
#include "core/vid/background.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/tracker_inputs.hpp"
#include "fixtures/video_fixture.hpp"

using velt::RunCallbacks;
using velt::RunInput;
using velt::RunOutcome;
using velt::RunResult;
using velt::Track;
using velt::testing::Blob;
using velt::testing::data_file_of;
using velt::testing::estimated_background;
using velt::testing::file_text;
using velt::testing::input_for;
using velt::testing::TempDir;
using velt::testing::TestVideo;
using velt::testing::VideoCodec;
using velt::testing::VideoRecipe;
using velt::testing::walking_blob;
using velt::testing::write_test_video;

namespace {

// The background comes from the same video that is tracked, so a blob that rests in one place can
// become part of it. Tests that need another background call process2 with their own function.
RunResult track(const RunInput& input, const RunCallbacks& callbacks = {}) {
    return velt::process2(input, estimated_background(input.video_path), callbacks);
}

double distance(cv::Point a, int64_t x, int64_t y) {
    return std::hypot(static_cast<double>(a.x - x), static_cast<double>(a.y - y));
}

// Invalid lines repeat the previous position with Delta 0; valid lines
// measure Delta from it ((0, 0) before the first valid line).
void expect_consistent_deltas(const Track& track) {
    // An invalid line leaves px and py alone, so the next valid line is measured across the gap
    // from the last valid position. A first valid line at (3, 4) must have Delta 5.
    int64_t px = 0;
    int64_t py = 0;
    for (size_t i = 0; i < track.size(); ++i) {
        const auto& c = track[i];
        if (c.Is_Valid) {
            // 0.0005 is half of the last digit that "{delta, f3}" prints, so rounding alone cannot
            // fail the check.
            EXPECT_NEAR(c.Delta, std::hypot(double(c.X - px), double(c.Y - py)), 0.0005)
                << "line " << i + 1;
            px = c.X;
            py = c.Y;
        } else {
            EXPECT_EQ(c.X, px) << "line " << i + 1;
            EXPECT_EQ(c.Y, py) << "line " << i + 1;
            EXPECT_EQ(c.Delta, 0.0) << "line " << i + 1;
        }
    }
}

}  // namespace

TEST(AbsoluteTracker, WritesTheHeaderAndPositionsOnTheTruePath) {
    TempDir dir;
    const TestVideo video = write_test_video(dir / "walk.mkv", walking_blob());

    const RunResult result = track(input_for(video));
    ASSERT_TRUE(result.ok()) << result.failure();
    EXPECT_EQ(result.outcome, RunOutcome::finished);
    EXPECT_EQ(result.data_path, data_file_of(video));
    EXPECT_EQ(result.header.frame_count, 60);
    // 60 frames in 2.4 seconds means 25 frames per second.
    EXPECT_DOUBLE_EQ(result.header.duration, 2.4);
    EXPECT_EQ(result.frames, 60);

    const std::string text = file_text(result.data_path);
    EXPECT_EQ(text, result.data_text);
    // rfind with position 0 can match only at the start, which makes this a "starts with" test.
    EXPECT_EQ(text.rfind("Frames: 60\nDuration: 2.400\nVersion: v2\n"
                         "Format: {frame_n}: {x} {y} {delta, f3}\n[\n1: ",
                         0),
              0u)
        << text.substr(0, 120);
    EXPECT_EQ(text.back(), ']');

    const Track lines = velt::read_first_block(text);
    ASSERT_EQ(lines.size(), 60u);
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(lines[i].Frame_N, i + 1);
        // The centre found may lie up to two pixels from the drawn one.
        EXPECT_LE(distance(video.position(i), lines[i].X, lines[i].Y), 2.0)
            << "frame " << i << ": (" << lines[i].X << ", " << lines[i].Y << ")";
    }
    // Every frame is valid, so each Delta is the step from the line before,
    // the first one's from (0, 0).
    for (size_t i = 0; i < lines.size(); ++i) {
        const int64_t px = i == 0 ? 0 : lines[i - 1].X;
        const int64_t py = i == 0 ? 0 : lines[i - 1].Y;
        EXPECT_NEAR(lines[i].Delta, std::hypot(double(lines[i].X - px), double(lines[i].Y - py)),
                    0.0005)
            << "line " << i + 1;
    }

    struct stat info {};
    ASSERT_EQ(::stat(result.data_path.c_str(), &info), 0);
    // Bits outside 0644 are forbidden, but missing ones are accepted: 0600 passes, while 0664
    // leaves 0020 and fails.
    EXPECT_EQ(info.st_mode & 0777 & ~0644, 0u) << std::oct << (info.st_mode & 0777);
}

TEST(AbsoluteTracker, LinesFollowTheTemplateWithValidityAndFrameTimes) {
    TempDir dir;
    const TestVideo video = write_test_video(dir / "walk.mkv", walking_blob());
    RunInput input = input_for(video);
    input.params.coord_template = "{frame_n};{x};{y};{valid};{frame_time}";

    const RunResult result = track(input);
    ASSERT_TRUE(result.ok()) << result.failure();
    // The template must appear unchanged in the header, since the readers take the layout of the
    // lines from there.
    EXPECT_NE(result.data_text.find("\nFormat: {frame_n};{x};{y};{valid};{frame_time}\n[\n"),
              std::string::npos);
    const Track lines = velt::read_first_block(result.data_text);
    ASSERT_EQ(lines.size(), 60u);
    for (int i = 0; i < 60; ++i) {
        EXPECT_TRUE(lines[i].Is_Valid) << "frame " << i;
        // Frame i starts at i * 2.4 / 60 seconds, so the first line is at zero and frame 25 at
        // exactly one second.
        EXPECT_EQ(lines[i].Frame_Time, velt::format_time(i, 60, 2.4)) << "frame " << i;
    }
    EXPECT_EQ(lines[25].Frame_Time, "00:00:01.000");
}

// Such a run finds the animal nowhere: it fails, and its track is written
// only because the video had no data file.
TEST(AbsoluteTracker, FramesEqualToTheBackgroundAreInvalidAtTheOrigin) {
    TempDir dir;
    // The recipe has no blobs, so no frame differs from the background.
    VideoRecipe recipe;
    recipe.frame_count = 20;
    const TestVideo video = write_test_video(dir / "empty.mkv", recipe);

    // Even a fraction of 0 accepts none of these frames: a score has to be above the threshold,
    // and equal is not enough.
    const RunResult result = track(input_for(video, 0.0));
    ASSERT_EQ(result.outcome, RunOutcome::failed);
    EXPECT_EQ(file_text(data_file_of(video)), result.data_text);
    const Track lines = velt::read_first_block(result.data_text);
    ASSERT_EQ(lines.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(lines[i].Is_Valid) << "frame " << i;
        // With no valid frame to repeat, the position stays at the starting value (0, 0).
        EXPECT_EQ(lines[i].X, 0) << "frame " << i;
        EXPECT_EQ(lines[i].Y, 0) << "frame " << i;
        EXPECT_EQ(lines[i].Delta, 0.0) << "frame " << i;
    }
    EXPECT_NE(result.data_text.find("\n[\n1: 0 0 0.000\n2: 0 0 0.000\n"), std::string::npos);
}

TEST(AbsoluteTracker, InvalidFramesRepeatTheLastValidPositionWithDeltaZero) {
    TempDir dir;
    // The blob sits at (30, 45) in all four background samples, so the
    // background holds it there: frames that show it there equal the
    // background. It leaves, comes back and rests there, then leaves again.
    VideoRecipe recipe;
    recipe.size = {120, 90};
    recipe.frame_count = 60;
    const cv::Point home{30, 45};
    // Each leg is a target and the number of frames to reach it; together 14 + 12 + 12 + 8 + 13 =
    // 59 steps after frame 0. The blob is home in frames 0 to 14, farthest right in frame 26, home
    // again from 38 to 46, and on its way out from 47.
    recipe.blobs.push_back(
        {.start = home,
         .legs = {{home, 14}, {{90, 45}, 12}, {home, 12}, {home, 8}, {{90, 20}, 13}}});
    const TestVideo video = write_test_video(dir / "rest.mkv", recipe);
    RunInput input = input_for(video);
    input.params.coord_template = "{frame_n} {x} {y} {valid} {delta, f3}";

    const RunResult result = track(input);
    ASSERT_TRUE(result.ok()) << result.failure();
    const Track lines = velt::read_first_block(result.data_text);
    ASSERT_EQ(lines.size(), 60u);

    // At home before the first valid frame there is no earlier position to repeat, so these lines
    // hold the origin and not (30, 45).
    for (int i = 0; i <= 14; ++i) {
        EXPECT_FALSE(lines[i].Is_Valid) << "frame " << i;
        EXPECT_EQ(lines[i].X, 0) << "frame " << i;
        EXPECT_EQ(lines[i].Y, 0) << "frame " << i;
    }
    EXPECT_TRUE(lines[15].Is_Valid);
    // Frame 38 is the one that arrives home and 46 the last of the rest, so the valid neighbours
    // are 37 and 47.
    for (int i = 38; i <= 46; ++i) EXPECT_FALSE(lines[i].Is_Valid) << "frame " << i;
    EXPECT_TRUE(lines[37].Is_Valid);
    EXPECT_TRUE(lines[47].Is_Valid);
    EXPECT_GT(lines[47].Delta, 0.0);
    expect_consistent_deltas(lines);
}

// A frame that does not decode is passed over: the frames after it are
// tracked up to the count the header promises.
TEST(AbsoluteTracker, ABrokenFrameIsAnInvalidLineAndTheFramesAfterItAreTracked) {
    TempDir dir;
    VideoRecipe recipe = walking_blob();
    recipe.frame_count = 30;
    recipe.codec = VideoCodec::png_avi;
    // Every frame is stored as a picture of its own, so later frames do not depend on the broken
    // one.
    recipe.broken_frame = 20;
    const TestVideo video = write_test_video(dir / "broken.avi", recipe);
    RunInput input = input_for(video);
    input.params.coord_template = "{frame_n} {x} {y} {valid}";

    const RunResult result = track(input);
    ASSERT_TRUE(result.ok()) << result.failure();
    // The header keeps the full count of 30 frames, and 30 / 25 gives the 1.2 seconds, although
    // one frame cannot be read.
    EXPECT_EQ(result.data_text.rfind("Frames: 30\nDuration: 1.200\n", 0), 0u);
    EXPECT_EQ(result.warning, "");
    ASSERT_FALSE(result.damaged_frames.empty());
    // damaged_frames holds indexes from 0, so entry 20 belongs to the line with Frame_N 21.
    EXPECT_EQ(result.damaged_frames.front(), 20);
    const Track lines = velt::read_first_block(result.data_text);
    ASSERT_EQ(lines.size(), 30u);
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(lines[i].Frame_N, i + 1);
        // Only the first damaged frame is fixed by the test. The list may hold more, so validity
        // is compared with the list and not with index 20.
        const bool damaged = std::find(result.damaged_frames.begin(), result.damaged_frames.end(),
                                       i) != result.damaged_frames.end();
        EXPECT_EQ(lines[i].Is_Valid, !damaged) << "frame " << i;
        if (!damaged) {
            EXPECT_LE(distance(video.position(i), lines[i].X, lines[i].Y), 2.0) << "frame " << i;
        }
    }
}

// One threshold setting, the number of valid lines expected out of 60, and the name shown for the
// test.
struct ThresholdCase {
    double fraction;
    int valid_lines;
    const char* name;
};

class AbsoluteThreshold : public ::testing::TestWithParam<ThresholdCase> {};

// The comparison is strict. At 1.0 even the frame with the highest score only equals the limit, so
// none is valid; at 0.0 any score above zero is enough.
TEST_P(AbsoluteThreshold, FrameIsValidWhenItsScoreExceedsTheFractionOfTheMaximum) {
    TempDir dir;
    const TestVideo video = write_test_video(dir / "walk.mkv", walking_blob());
    RunInput input = input_for(video, GetParam().fraction);
    input.params.coord_template = "{frame_n} {x} {y} {valid}";
    const RunResult result = track(input);
    // A run that finds the animal in no frame fails, but still writes where
    // there was no data file.
    ASSERT_EQ(result.ok(), GetParam().valid_lines > 0) << result.failure();
    const Track lines = velt::read_first_block(result.data_text);
    ASSERT_EQ(lines.size(), 60u);
    int valid = 0;
    for (const auto& c : lines) valid += c.Is_Valid ? 1 : 0;
    EXPECT_EQ(valid, GetParam().valid_lines);
    if (valid == 0) {
        // Lines without any valid frame before them hold the origin.
        for (const auto& c : lines) EXPECT_EQ(cv::Point(int(c.X), int(c.Y)), cv::Point(0, 0));
    }
}

// GoogleTest allows only letters, digits and underscores in these names, so the cases are named in
// words instead of by their fraction.
INSTANTIATE_TEST_SUITE_P(Fractions, AbsoluteThreshold,
                         ::testing::Values(ThresholdCase{0.0, 60, "Zero"},
                                           ThresholdCase{0.25, 60, "Quarter"},
                                           ThresholdCase{1.0, 0, "One"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AbsoluteTracker, CancelWritesNothingAndKeepsTheOldFile) {
    TempDir dir;
    const TestVideo video = write_test_video(dir / "walk.mkv", walking_blob());
    const std::string data = data_file_of(video);
    // The earlier content makes both mistakes visible: overwriting the file and deleting it.
    ASSERT_TRUE(velt::write_file_atomic(data, "previous", std::filesystem::perms(0644)));

    for (int64_t stop_after : {0, 1, 10}) {
        // For 0 the flag is set before the run starts, and not a single progress call may follow.
        std::atomic<bool> cancel{stop_after == 0};
        int64_t seen = 0;
        RunCallbacks callbacks;
        callbacks.cancel = &cancel;
        callbacks.progress = [&](int64_t processed, int64_t) {
            // processed is an index from 0, so adding 1 gives the number of frames begun. For
            // stop_after 1, the call for frame 0 sets the flag and seen must stay at 1: the
            // tracker has to notice the cancel before it begins the next frame.
            seen = processed + 1;
            if (seen == stop_after) cancel = true;
        };
        const RunResult result = track(input_for(video), callbacks);
        EXPECT_EQ(result.outcome, RunOutcome::cancelled) << "after " << stop_after;
        EXPECT_EQ(seen, stop_after) << "frames begun before the cancel was seen";
        EXPECT_TRUE(result.data_text.empty());
        EXPECT_EQ(result.failure(), "interrupted");
        EXPECT_EQ(file_text(data), "previous") << "after " << stop_after;
    }
    // The two entries are the video and the old data file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2)
        << "no temporary file is left behind";
}

TEST(AbsoluteTracker, VideoThatCannotBeOpenedFailsWithTheOpeningError) {
    TempDir dir;
    const std::string path = (dir / "notes.txt").string();
    // The file exists and is readable, so the failure comes from decoding and not from a missing
    // path.
    ASSERT_TRUE(velt::write_file_atomic(path, "not a video", std::filesystem::perms(0644)));
    RunInput input;
    input.video_path = path;
    ::testing::internal::CaptureStdout();
    // Whatever the opening prints to standard output is captured around this call and dropped, to
    // keep the test log readable.
    const RunResult result = track(input);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(result.outcome, RunOutcome::failed);
    EXPECT_FALSE(result.opened);
    EXPECT_EQ(result.error, "Error opening file: " + path + " (not a video that can be decoded)");
    EXPECT_FALSE(std::filesystem::exists(velt::fname_to_data(path)));
}

TEST(AbsoluteTracker, MissingBackgroundOrUnfitMaskStopsWithoutWriting) {
    TempDir dir;
    const TestVideo video = write_test_video(dir / "walk.mkv", walking_blob());

    // The video is opened before the background is asked for, so the header is already filled in
    // when the background fails, and its error text has to reach the result.
    const RunResult no_background =
        velt::process2(input_for(video),
                       [] { return velt::Result<cv::Mat>(velt::Error{"sample 2 is empty"}); }, {});
    EXPECT_EQ(no_background.outcome, RunOutcome::failed);
    EXPECT_TRUE(no_background.opened);
    EXPECT_EQ(no_background.header.frame_count, 60);
    EXPECT_NE(no_background.error.find("sample 2 is empty"), std::string::npos)
        << no_background.error;

    RunInput other_size = input_for(video);
    // Mat sizes are given as rows, then columns: this mask is 64 by 48 while the video is 120 by
    // 90.
    other_size.mask = cv::Mat::ones(48, 64, CV_8UC1);
    const RunResult unfit = track(other_size);
    EXPECT_EQ(unfit.outcome, RunOutcome::failed);
    EXPECT_FALSE(unfit.error.empty());

    RunInput small_background = input_for(video);
    const RunResult wrong_reference = velt::process2(
        small_background,
        [] { return velt::Result<cv::Mat>(cv::Mat(30, 40, CV_8UC1, cv::Scalar(0))); }, {});
    // The background is a valid image but only 40 by 30, so it cannot be compared with the frames.
    EXPECT_EQ(wrong_reference.outcome, RunOutcome::failed);
    EXPECT_NE(wrong_reference.error.find("reference"), std::string::npos) << wrong_reference.error;

    // None of the three runs may leave a file, although there was no old one to protect. This
    // differs from a run that finishes without finding the animal, which does write.
    EXPECT_FALSE(std::filesystem::exists(data_file_of(video)));
}

TEST(AbsoluteTracker, MaskHidesThePartsOfTheArenaItClears) {
    TempDir dir;
    const TestVideo video = write_test_video(dir / "walk.mkv", walking_blob());
    RunInput input = input_for(video);
    input.params.coord_template = "{frame_n} {x} {y} {valid}";
    // Only the left half counts; the blob walks through both halves.
    input.mask = cv::Mat::zeros(90, 120, CV_8UC1);
    // Columns 0 to 59 count and columns 60 to 119 stay zero, which hides them.
    input.mask(cv::Rect(0, 0, 60, 90)).setTo(1);

    const RunResult result = track(input);
    ASSERT_TRUE(result.ok()) << result.failure();
    const Track lines = velt::read_first_block(result.data_text);
    ASSERT_EQ(lines.size(), 60u);
    int valid = 0;
    for (int i = 0; i < 60; ++i) {
        // Invalid lines only repeat an earlier position, so they say nothing about where the mask
        // let the blob be seen.
        if (!lines[i].Is_Valid) continue;
        ++valid;
        EXPECT_LT(lines[i].X, 60) << "frame " << i;
        // Away from the mask's edge the blob is found where it is.
        if (video.position(i).x <= 50) {
            EXPECT_LE(distance(video.position(i), lines[i].X, lines[i].Y), 2.0) << "frame " << i;
        }
    }
    // Without a lower limit the loop above would also pass if every frame were invalid.
    EXPECT_GT(valid, 5);
    EXPECT_FALSE(lines[30].Is_Valid) << "the blob is deep in the hidden half";
}

TEST(AbsoluteTracker, CalibrationGoesIntoTheHeader) {
    TempDir dir;
    const TestVideo video = write_test_video(dir / "walk.mkv", walking_blob());
    RunInput input = input_for(video);
    // Both values go between Duration and Version, the coefficient first and with six decimals.
    input.header.units = "mm";
    input.header.coefficient = 0.5;
    const RunResult result = track(input);
    ASSERT_TRUE(result.ok()) << result.failure();
    EXPECT_EQ(result.data_text.rfind("Frames: 60\nDuration: 2.400\nCoefficient: 0.500000\n"
                                     "Units: mm\nVersion: v2\n",
                                     0),
              0u);
}

TEST(AbsoluteTracker, ReportsProgressAndPicturesInFrameOrder) {
    TempDir dir;
    const TestVideo video = write_test_video(dir / "walk.mkv", walking_blob());
    RunInput input = input_for(video);
    // A marker 56 wide and 40 high, white and fully opaque, so its centre pixel is the same
    // whatever lies beneath it.
    input.pointer = cv::Mat(40, 56, CV_8UC4, cv::Scalar(255, 255, 255, 255));

    std::vector<int64_t> progress;
    std::vector<int64_t> pictures;
    int asked = 0;
    RunCallbacks callbacks;
    callbacks.progress = [&](int64_t processed, int64_t frame_count) {
        EXPECT_EQ(frame_count, 60);
        progress.push_back(processed);
    };
    // Every second picture is wanted.
    callbacks.wants_picture = [&] { return asked++ % 2 == 0; };
    callbacks.picture = [&](int64_t index, cv::Mat picture) {
        pictures.push_back(index);
        ASSERT_EQ(picture.size(), cv::Size(120, 90));
        // Valid frames carry the opaque white marker centred on the position.
        ASSERT_EQ(picture.type(), CV_8UC4);
        const cv::Point at = video.position(static_cast<int>(index));
        // The pixel is read as row, then column. The limits 89 and 119 are the last row and column
        // of the picture, so the read stays inside it.
        EXPECT_EQ(picture.at<cv::Vec4b>(std::min(at.y, 89), std::min(at.x, 119)),
                  cv::Vec4b(255, 255, 255, 255));
    };
    const RunResult result = track(input, callbacks);
    ASSERT_TRUE(result.ok()) << result.failure();

    ASSERT_EQ(progress.size(), 60u);
    // Progress is reported for every frame in order, whether or not its picture was wanted.
    for (size_t i = 0; i < progress.size(); ++i) EXPECT_EQ(progress[i], int64_t(i));
    ASSERT_EQ(pictures.size(), 30u);
    for (size_t i = 0; i < pictures.size(); ++i) EXPECT_EQ(pictures[i], int64_t(2 * i));
}

TEST(AbsoluteTracker, InvalidFramePictureIsTheGreyDifference) {
    TempDir dir;
    VideoRecipe recipe;
    recipe.frame_count = 5;
    const TestVideo video = write_test_video(dir / "empty.mkv", recipe);
    RunInput input = input_for(video);
    // A marker is supplied on purpose: it must not be drawn when the frame is invalid.
    input.pointer = cv::Mat(40, 56, CV_8UC4, cv::Scalar(255, 255, 255, 255));
    int pictures = 0;
    RunCallbacks callbacks;
    // wants_picture is left unset, and a picture then arrives for each of the five frames.
    callbacks.picture = [&](int64_t, cv::Mat picture) {
        ++pictures;
        // One channel instead of the four of a marked picture; all its pixels are zero because the
        // frames equal the background.
        EXPECT_EQ(picture.type(), CV_8UC1);
        EXPECT_EQ(cv::countNonZero(picture), 0);
    };
    // The animal is found nowhere, which fails the run after its pictures.
    EXPECT_EQ(track(input, callbacks).outcome, RunOutcome::failed);
    EXPECT_EQ(pictures, 5);
}

TEST(AbsoluteTracker, FailedWriteKeepsTheTextAndReportsTheError) {
    TempDir dir;
    const TestVideo video = write_test_video(dir / "walk.mkv", walking_blob());
    // A folder where the data file belongs cannot be replaced by a file.
    std::filesystem::create_directory(data_file_of(video));
    const RunResult result = track(input_for(video));
    // Tracking itself succeeded, so the outcome is finished. The failed write is kept apart in
    // write_status, and ok() needs both to be good.
    EXPECT_EQ(result.outcome, RunOutcome::finished);
    EXPECT_FALSE(result.write_status.ok());
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.failure(), result.write_status.error());
    // The whole track is still in memory, so the caller can save it elsewhere.
    EXPECT_EQ(velt::read_first_block(result.data_text).size(), 60u);
    EXPECT_TRUE(std::filesystem::is_directory(data_file_of(video)));
}

TEST(AbsoluteTracker, RefusesParametersItCannotUse) {
    TempDir dir;
    const TestVideo video = write_test_video(dir / "walk.mkv", walking_blob());
    // The last argument sets the blur to 0, which the tracker does not accept.
    RunInput no_blur = input_for(video, 0.25, 0);
    RunInput bad_template = input_for(video);
    // The parenthesis is opened and never closed, and the template is refused for it.
    bad_template.params.coord_template = "{x} ({y}";
    for (const RunInput& input : {no_blur, bad_template}) {
        const RunResult result = track(input);
        EXPECT_EQ(result.outcome, RunOutcome::failed) << input.params.coord_template;
        EXPECT_FALSE(result.error.empty());
    }
    // Refused parameters write nothing, even though there was no data file yet.
    EXPECT_FALSE(std::filesystem::exists(data_file_of(video)));
}
