#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <opencv2/videoio.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "core/common/file_io.hpp"
#include "core/track/data_file.hpp"
#include "core/tracking/absolute_tracker.hpp"
#include "core/tracking/differential_tracker.hpp"
#include "core/tracking/multi_tracker.hpp"
#include "core/tracking/parallel_frames.hpp"
#include "core/tracking/tracking_run.hpp"
#include "core/vid/background.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/tracker_inputs.hpp"
#include "fixtures/video_fixture.hpp"

using velt::RunCallbacks;
using velt::RunInput;
using velt::RunOutcome;
using velt::RunResult;
using velt::testing::Blob;
using velt::testing::file_text;
using velt::testing::TempDir;
using velt::testing::TestVideo;
using velt::testing::VideoCodec;
using velt::testing::VideoRecipe;
using velt::testing::write_test_video;

namespace {

namespace fs = std::filesystem;

enum class Tracker { absolute, differential, multiple };

// 60 frames: three stretches of 20 with 3 threads, two of 30 with 2.
constexpr int video_frames = 60;

// A faint animal walks during the frames the background is estimated from,
// stands still across frames 20 and 30 (stretch borders), walks out of the
// picture and stays out across frame 40, so the frames about a stretch's
// start are invalid; a dark one walks in late, so the largest difference is
// reached in the last stretch.
VideoRecipe borders_recipe(VideoCodec codec) {
    VideoRecipe recipe;
    recipe.size = {160, 120};
    recipe.frame_count = video_frames;
    recipe.codec = codec;
    recipe.blobs.push_back(
        {.start = {10, 25},
         .legs = {{{70, 25}, 18}, {{70, 25}, 14}, {{70, -30}, 4}, {{70, -30}, 10}, {{40, 90}, 10}},
         .radius = 5,
         .colour = {95, 100, 105}});
    recipe.blobs.push_back({.start = {230, 100},
                            .legs = {{{230, 100}, 50}, {{130, 100}, 6}},
                            .radius = 5,
                            .colour = {10, 10, 10}});
    return recipe;
}

// With a third, medium animal walking from frame 0 on, so that two animals
// are numbered in the first stretch.
VideoRecipe two_animals_recipe(VideoCodec codec) {
    VideoRecipe recipe = borders_recipe(codec);
    recipe.blobs.push_back(
        {.start = {120, 30}, .legs = {{{120, 80}, 30}}, .radius = 5, .colour = {60, 60, 60}});
    return recipe;
}

RunResult track(Tracker tracker, const std::string& video, int64_t threads,
                const RunCallbacks& callbacks = {}) {
    RunInput input;
    input.video_path = video;
    input.threads = threads;
    input.params.blur = 3;
    input.params.fraction = 0.3;
    input.params.buffer = 5;
    const velt::BackgroundSource background = [video] {
        velt::BackgroundCache cache;
        return velt::get_bg_mul(cache, video);
    };
    switch (tracker) {
        case Tracker::absolute:
            break;
        case Tracker::differential:
            return velt::process_diff(input, callbacks);
        case Tracker::multiple:
            input.params.animals = 2;
            input.params.fraction = 0.0;
            return velt::process_multiple(input, background, callbacks);
    }
    return velt::process2(input, background, callbacks);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct Line {
    int x = -1;
    int y = -1;
    std::string delta;
};

// The line of frame `frame_n` in a data text written with the default
// template.
Line line_of_frame(const std::string& text, int frame_n) {
    const std::string prefix = std::to_string(frame_n) + ": ";
    Line line;
    for (const std::string& l : lines_of(text)) {
        if (l.rfind(prefix, 0) != 0) continue;
        std::istringstream in(l.substr(prefix.size()));
        in >> line.x >> line.y >> line.delta;
        break;
    }
    return line;
}

struct Case {
    const char* name;
    Tracker tracker;
    VideoCodec codec;
    int broken_frame;  // -1: none
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ParallelRun : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(ParallelRun, WritesTheSequentialFileByteForByte) {
    const Case& c = GetParam();
    TempDir dir;
    VideoRecipe recipe =
        c.tracker == Tracker::multiple ? two_animals_recipe(c.codec) : borders_recipe(c.codec);
    recipe.broken_frame = c.broken_frame;
    const std::string ext = c.codec == VideoCodec::ffv1_mkv ? ".mkv" : ".avi";
    const std::string video = write_test_video(dir / ("borders" + ext), recipe).path().string();
    const std::string data = velt::fname_to_data(video);

    const RunResult sequential = track(c.tracker, video, 1);
    ASSERT_TRUE(sequential.ok()) << sequential.failure();
    ASSERT_EQ(sequential.workers, 1);
    const std::string expected = file_text(data);
    ASSERT_EQ(expected, sequential.data_text);
    // A broken frame is passed over: the run reads on to the end.
    EXPECT_EQ(sequential.warning, "");
    EXPECT_EQ(sequential.damaged_frames.empty(), c.broken_frame < 0);
    fs::remove(data);

    if (c.tracker == Tracker::absolute && c.broken_frame < 0) {
        // Frame 41 opens the last of three stretches while the faint animal
        // is out of the picture: it repeats the last valid position, that of
        // frame 35, with Delta 0.
        const Line valid = line_of_frame(expected, 35);
        const Line opening = line_of_frame(expected, 41);
        EXPECT_NEAR(valid.x, 70, 3);
        EXPECT_NE(valid.delta, "0.000");
        EXPECT_EQ(opening.x, valid.x);
        EXPECT_EQ(opening.y, valid.y);
        EXPECT_EQ(opening.delta, "0.000");
    }

    for (const int64_t threads : {2, 3}) {
        const RunResult parallel = track(c.tracker, video, threads);
        ASSERT_TRUE(parallel.ok()) << parallel.failure();
        // A differential run cannot place its references around a broken
        // frame in a stretch, and reads such a video in one piece.
        if (c.tracker == Tracker::differential && c.broken_frame >= 0) {
            EXPECT_EQ(parallel.workers, 1);
        } else {
            EXPECT_EQ(parallel.workers, threads) << parallel.why_sequential;
        }
        EXPECT_EQ(parallel.damaged_frames, sequential.damaged_frames);
        EXPECT_EQ(file_text(data), expected) << threads << " threads";
        EXPECT_EQ(parallel.data_text, expected);
        EXPECT_EQ(parallel.warning, sequential.warning);
        EXPECT_EQ(parallel.frames, sequential.frames);
        fs::remove(data);
    }
}

const Case parallel_cases[] = {
    {"absolute_ffv1", Tracker::absolute, VideoCodec::ffv1_mkv, -1},
    {"absolute_png", Tracker::absolute, VideoCodec::png_avi, -1},
    {"differential_ffv1", Tracker::differential, VideoCodec::ffv1_mkv, -1},
    {"multiple_ffv1", Tracker::multiple, VideoCodec::ffv1_mkv, -1},
    // A frame does not decode. OpenCV seeks to a stretch's start by reading
    // on from 16 frames before it, and misses through a damaged frame: the
    // broken frames lie elsewhere, so that the runs are split.
    {"absolute_broken", Tracker::absolute, VideoCodec::png_avi, 3},
    {"multiple_broken", Tracker::multiple, VideoCodec::png_avi, 45},
    {"differential_broken", Tracker::differential, VideoCodec::png_avi, 33},
};

INSTANTIATE_TEST_SUITE_P(Trackers, ParallelRun, ::testing::ValuesIn(parallel_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParallelTracking, KeyFrameCodecsOnly) {
    for (const char* intra : {"MJPG", "FFV1", "HFYU", "MPNG", "PNG ", "YUY2"}) {
        EXPECT_TRUE(
            velt::key_frames_only(cv::VideoWriter::fourcc(intra[0], intra[1], intra[2], intra[3])))
            << intra;
    }
    for (const char* inter : {"H264", "avc1", "FMP4", "XVID", "mp4v", "VP80", "\0\0\0\0"}) {
        EXPECT_FALSE(
            velt::key_frames_only(cv::VideoWriter::fourcc(inter[0], inter[1], inter[2], inter[3])))
            << inter;
    }
}

TEST(ParallelTracking, CodecThatCannotSeekExactlyIsReadSequentially) {
    TempDir dir;
    const VideoRecipe recipe = borders_recipe(VideoCodec::ffv1_mkv);
    const TestVideo source = write_test_video(dir / "source.mkv", recipe);
    // The same pictures coded with predicted frames.
    const std::string video = (dir / "predicted.avi").string();
    {
        cv::VideoWriter writer(video, cv::CAP_FFMPEG, cv::VideoWriter::fourcc('F', 'M', 'P', '4'),
                               recipe.fps, recipe.size);
        ASSERT_TRUE(writer.isOpened());
        for (int i = 0; i < recipe.frame_count; ++i) writer.write(source.frame(i));
    }
    const RunResult sequential = track(Tracker::absolute, video, 1);
    ASSERT_TRUE(sequential.ok()) << sequential.failure();
    const RunResult asked = track(Tracker::absolute, video, 3);
    ASSERT_TRUE(asked.ok()) << asked.failure();
    EXPECT_EQ(asked.workers, 1);
    EXPECT_NE(asked.why_sequential.find("may not seek to an exact frame"), std::string::npos)
        << asked.why_sequential;
    EXPECT_EQ(asked.data_text, sequential.data_text);
}

TEST(ParallelTracking, ShortVideoOrOneThreadIsReadSequentially) {
    TempDir dir;
    VideoRecipe recipe = borders_recipe(VideoCodec::ffv1_mkv);
    recipe.frame_count = 2 * static_cast<int>(velt::min_stretch_frames) - 1;
    const std::string video = write_test_video(dir / "short.mkv", recipe).path().string();
    const RunResult shorter = track(Tracker::absolute, video, 4);
    ASSERT_TRUE(shorter.ok()) << shorter.failure();
    EXPECT_EQ(shorter.workers, 1);
    EXPECT_EQ(shorter.why_sequential, "the video is too short to split");

    const RunResult one = track(Tracker::absolute, video, 1);
    EXPECT_EQ(one.workers, 1);
    EXPECT_TRUE(one.why_sequential.empty()) << one.why_sequential;
}

TEST(ParallelTracking, BufferLongerThanAStretchIsReadSequentially) {
    TempDir dir;
    const std::string video =
        write_test_video(dir / "v.mkv", borders_recipe(VideoCodec::ffv1_mkv)).path().string();
    RunInput input;
    input.video_path = video;
    input.threads = 2;
    input.params.blur = 3;
    input.params.buffer = video_frames / 2 + 1;
    const RunResult result = velt::process_diff(input, {});
    ASSERT_TRUE(result.ok()) << result.failure();
    EXPECT_EQ(result.workers, 1);
    EXPECT_EQ(result.why_sequential, "the buffer is longer than a stretch of the video");
}

// Cancel during the split run: every worker stops, the run says so, and the
// data file that was there stays as it was.
TEST(ParallelTracking, CancelStopsEveryWorkerAndWritesNothing) {
    TempDir dir;
    VideoRecipe recipe = two_animals_recipe(VideoCodec::ffv1_mkv);
    recipe.frame_count = 900;
    const std::string video = write_test_video(dir / "long.mkv", recipe).path().string();
    const std::string data = velt::fname_to_data(video);
    ASSERT_TRUE(velt::write_file_atomic(data, "earlier track", fs::perms(0644)).ok());

    for (const Tracker tracker : {Tracker::absolute, Tracker::differential, Tracker::multiple}) {
        std::atomic<bool> cancel{false};
        std::vector<int64_t> reports;
        RunCallbacks callbacks;
        callbacks.cancel = &cancel;
        callbacks.progress = [&](int64_t processed, int64_t) {
            reports.push_back(processed);
            cancel = true;
        };
        const RunResult result = track(tracker, video, 2, callbacks);
        EXPECT_EQ(result.outcome, RunOutcome::cancelled) << result.failure();
        EXPECT_EQ(result.workers, 2);
        ASSERT_FALSE(reports.empty());
        EXPECT_GE(reports.front(), 0);
        // Every report after the first was counted with the cancel already
        // set, and from then on each worker scores at most the frame it was
        // on: the last report, made when every worker had stopped, counts at
        // most one frame a worker more than the second.
        if (reports.size() > 1) {
            EXPECT_LE(reports.back(), reports[1] + result.workers)
                << "tracker " << static_cast<int>(tracker);
        }
        EXPECT_EQ(file_text(data), "earlier track");
    }
}
