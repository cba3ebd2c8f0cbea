/*
 * Checks how the --threads option is read, how the threads are divided among videos tracked at the
 * same time, and how the command reports the result. The division is tested as plain arithmetic
 * through threads_per_video. The last test runs the whole command on generated videos and looks
 * for the note after each path in the progress output. Its sequential run comes first, because the
 * track it leaves is the reference for the run with two threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <opencv2/videoio.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_options.hpp"
#include "cli/velt_track.hpp"
#include "core/common/file_io.hpp"
#include "core/track/data_file.hpp"
#include "core/tracking/parallel_frames.hpp"
#include "fixtures/read_text.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/tracker_inputs.hpp"
#include "fixtures/video_fixture.hpp"

using velt::cli::CliOptions;
using velt::testing::read_text;
using velt::testing::TempDir;
using velt::testing::TestVideo;
using velt::testing::VideoRecipe;
using velt::testing::walking_right_then_down;
using velt::testing::write_test_video;

namespace {

struct Outcome {
    int status = -1;
    std::string err;
};

// The final true turns live progress on, which is what puts the finished bars into err. Standard
// output is collected only to keep it out of the way and is not returned, and the interrupt flag
// stays false throughout.
Outcome run_live(std::vector<std::string> args) {
    std::ostringstream out;
    std::ostringstream err;
    const std::atomic<bool> interrupt{false};
    const int status = velt::cli::run_velt_track(args, out, err, interrupt, true);
    return {status, err.str()};
}

// The expected share is the threads divided by the smaller of jobs and videos, rounded down, but
// at least 1.
struct ShareCase {
    int64_t threads;  // 0: not given
    int64_t jobs;
    size_t videos;
    int64_t each;
};

}  // namespace

TEST(CliThreads, ThreadsAreSharedByTheVideosTrackedAtOnce) {
    // The core count differs between machines, so the row without a thread count takes its
    // expected value from the same function.
    const int64_t cores = velt::available_cores();
    // With 8 threads and 3 jobs each video gets 2 and two threads stay unused. With 3 threads and
    // 4 jobs the division gives 0, which is raised to 1.
    const ShareCase cases[] = {
        {8, 1, 5, 8},
        {8, 2, 5, 4},
        {8, 3, 5, 2},
        {3, 4, 5, 1},
        // Fewer videos than jobs: only the videos share the cores.
        {8, 4, 2, 4},
        {0, 1, 1, cores},
    };
    for (const ShareCase& c : cases) {
        CliOptions options;
        options.threads = c.threads;
        options.jobs = c.jobs;
        EXPECT_EQ(velt::cli::threads_per_video(options, c.videos), c.each)
            << c.threads << " threads, " << c.jobs << " jobs, " << c.videos << " videos";
    }
}

TEST(CliThreads, OptionTakesAWholeNumberOfAtLeastOne) {
    auto given = velt::cli::parse_cli(std::vector<std::string>{"--threads", "3", "a.avi"});
    ASSERT_TRUE(given.ok()) << given.error();
    EXPECT_EQ(given->threads, 3);
    auto absent = velt::cli::parse_cli(std::vector<std::string>{"a.avi"});
    ASSERT_TRUE(absent.ok());
    // Zero stands for an option that was not given, which is why a typed "0" has to be refused
    // below.
    EXPECT_EQ(absent->threads, 0);
    for (const char* bad : {"0", "-2", "two", ""}) {
        auto refused = velt::cli::parse_cli(std::vector<std::string>{"--threads", bad, "a.avi"});
        ASSERT_FALSE(refused.ok()) << bad;
        EXPECT_NE(refused.error().find("--threads"), std::string::npos) << refused.error();
    }
}

// The progress line left for each video says how it was read, and the data
// file is the same either way.
TEST(CliThreads, ProgressSaysHowTheVideoWasRead) {
    TempDir dir;
    const std::string video =
        write_test_video(dir / "walk.mkv", walking_right_then_down(64)).path().string();
    const std::string data = velt::fname_to_data(video);

    const Outcome one = run_live({"--threads", "1", video});
    ASSERT_EQ(one.status, velt::cli::exit_tracked) << one.err;
    EXPECT_NE(one.err.find("(64/64) " + video + " (sequential)\n"), std::string::npos) << one.err;
    // Read before the next run, which writes its track to the same data file.
    const std::string sequential = read_text(data);
    ASSERT_FALSE(sequential.empty());

    const Outcome two = run_live({"--threads=2", video});
    ASSERT_EQ(two.status, velt::cli::exit_tracked) << two.err;
    EXPECT_NE(two.err.find("(64/64) " + video + " (2 threads)\n"), std::string::npos) << two.err;
    EXPECT_EQ(read_text(data), sequential);

    // Motion JPEG, as cameras write it, is split too.
    VideoRecipe lossy = walking_right_then_down(64);
    lossy.codec = velt::testing::VideoCodec::mjpg_avi;
    const std::string camera = write_test_video(dir / "camera.avi", lossy).path().string();
    const Outcome split = run_live({"--threads=2", camera});
    ASSERT_EQ(split.status, velt::cli::exit_tracked) << split.err;
    EXPECT_NE(split.err.find(camera + " (2 threads)\n"), std::string::npos) << split.err;

    // Two videos at once with two threads: one each.
    const std::string other =
        write_test_video(dir / "other.mkv", walking_right_then_down(64)).path().string();
    // Two threads over two videos leave one for each, and one thread means a sequential read. The
    // lines are searched for separately because either video may finish first.
    const Outcome shared = run_live({"--threads=2", "--jobs=2", video, other});
    ASSERT_EQ(shared.status, velt::cli::exit_tracked) << shared.err;
    EXPECT_NE(shared.err.find(video + " (sequential)\n"), std::string::npos) << shared.err;
    EXPECT_NE(shared.err.find(other + " (sequential)\n"), std::string::npos) << shared.err;

    // Predicted frames: read in one piece, and the reason is given.
    const std::string predicted = (dir / "predicted.avi").string();
    {
        const TestVideo source = write_test_video(dir / "source.mkv", walking_right_then_down(64));
        // The writer lives in an inner block so that it is destroyed, and the file completed,
        // before the command opens it.
        cv::VideoWriter writer(predicted, cv::CAP_FFMPEG,
                               cv::VideoWriter::fourcc('F', 'M', 'P', '4'), 25.0,
                               source.recipe().size);
        ASSERT_TRUE(writer.isOpened());
        for (int i = 0; i < 64; ++i) writer.write(source.frame(i));
    }
    // Two threads are offered and only one video is given, so the sequential read can come only
    // from the codec, and the progress line has to say so.
    const Outcome inter = run_live({"--threads=2", predicted});
    ASSERT_EQ(inter.status, velt::cli::exit_tracked) << inter.err;
    EXPECT_NE(inter.err.find(predicted + " (sequential: its codec FMP4 may not seek to an exact "
                                         "frame)\n"),
              std::string::npos)
        << inter.err;
}
