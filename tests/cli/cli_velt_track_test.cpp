/*
 * Runs the velt-track command on small generated videos and checks its exit status, its messages
 * and the data files it leaves. Calls of the command inside this process go through run(), while
 * the tests of decoder output and of Ctrl+C start the built program, because they need a real
 * standard error and a real signal. Expected tracks are computed by calling the tracking core
 * directly and compared as whole text, so no reference files are stored. Difficult inputs are rows
 * of batch_cases: each builds its files in a temporary folder and returns a Batch, which
 * EndsAsExpected runs and checks.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli/progress_board.hpp"
#include "cli/velt_track.hpp"
#include "core/common/file_io.hpp"
#include "core/track/coordinate_reader.hpp"
#include "core/track/data_file.hpp"
#include "core/tracking/absolute_tracker.hpp"
#include "core/tracking/data_targets.hpp"
#include "core/tracking/differential_tracker.hpp"
#include "core/tracking/tracking_run.hpp"
#include "core/vid/background.hpp"
#include "fixtures/damaged_avi.hpp"
#include "fixtures/read_text.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/tracker_inputs.hpp"
#include "fixtures/video_fixture.hpp"

// POSIX leaves it to the program to declare this. The tests that start the built program hand the
// environment on to it.
extern char** environ;

using velt::testing::read_text;
using velt::testing::TempDir;
using velt::testing::TestVideo;
using velt::testing::VideoRecipe;
using velt::testing::walking_right_then_down;
using velt::testing::write_test_video;

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// live stands for a terminal that can show progress bars. interrupted sets the flag before the
// command starts, so the command meets it from the beginning.
Outcome run(std::vector<std::string> args, bool live = false, bool interrupted = false) {
    std::ostringstream out;
    std::ostringstream err;
    const std::atomic<bool> interrupt{interrupted};
    ::testing::internal::CaptureStdout();  // the opening errors' diagnostic lines
    // The call has to stay between the two capture calls. GoogleTest allows one capture of
    // standard output at a time, so run() must not be called again while another run() is still
    // going.
    const int status = velt::cli::run_velt_track(args, out, err, interrupt, live);
    ::testing::internal::GetCapturedStdout();
    return {status, out.str(), err.str()};
}

std::string data_of(const TestVideo& video) { return velt::fname_to_data(video.path().string()); }

// Empty text gives an empty list, so comparing with {} means that nothing was written. A last line
// counts with or without its newline.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// What File > Process writes for the video: the absolute tracker with the
// current video's background.
std::string as_the_gui_writes(const TestVideo& video, const velt::TrackerParams& params,
                              const velt::HeaderFields& calibration = {}) {
    velt::RunInput input;
    input.video_path = video.path().string();
    input.params = params;
    input.header = calibration;
    // A new cache for each call means that no background from an earlier video can be reused for
    // this one.
    velt::BackgroundCache cache;
    const std::string path = input.video_path;
    const velt::RunResult result =
        velt::process2(input, [&] { return velt::get_bg(cache, path); }, {});
    // An ASSERT would not compile here, because it returns without a value from a function that
    // must return a string.
    EXPECT_TRUE(result.ok()) << result.failure();
    return result.data_text;
}

}  // namespace

TEST(VeltTrack, HelpPrintsTheUsageAndSucceeds) {
    const Outcome outcome = run({"--help"});
    EXPECT_EQ(outcome.status, velt::cli::exit_tracked);
    EXPECT_EQ(outcome.out, velt::cli::usage_text());
    EXPECT_TRUE(outcome.err.empty());
}

TEST(VeltTrack, BadArgumentsExitWithTwoAndTheUsage) {
    // The first row spells out its type, and the type of the whole braced list is deduced from it.
    // Bare inner braces alone would give the compiler nothing to deduce from.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"--blur", "0", "a.avi"}, {"--nonsense", "a.avi"}}) {
        const Outcome outcome = run(args);
        EXPECT_EQ(outcome.status, velt::cli::exit_usage);
        // The message has to come first, with the usage following somewhere after it.
        EXPECT_EQ(outcome.err.rfind("velt-track: ", 0), 0u) << outcome.err;
        EXPECT_NE(outcome.err.find(velt::cli::usage_text()), std::string::npos);
        EXPECT_TRUE(outcome.out.empty());
    }
}

TEST(VeltTrack, NumbersAtTheirBoundRunAndPastItExitWithTwo) {
    struct Case {
        std::vector<std::string> options;
        std::string message;  // empty: accepted
    };
    const Case cases[] = {
        {{"--blur", "10000"}, ""},
        {{"--blur", "10001"}, "--blur: Blur radius must be a whole number from 1 to 10000"},
        {{"--method", "differential", "--buffer", "1000"}, ""},
        {{"--method", "differential", "--buffer", "1001"},
         "--buffer: Buffer size must be a whole number from 1 to 1000"},
        {{"--jobs", "64"}, ""},
        {{"--jobs", "65"}, "--jobs: Jobs must be a whole number from 1 to 64"},
        {{"--jobs", "99999999999999999999"}, "--jobs: Jobs must be a whole number from 1 to 64"},
    };
    for (const Case& c : cases) {
        // A new folder for each row, so that a data file from an accepted row cannot be mistaken
        // for the result of a refused one.
        TempDir dir;
        const TestVideo video = write_test_video(dir / "clip.mkv", walking_right_then_down(12));
        std::vector<std::string> args = c.options;
        args.push_back(video.path().string());
        const Outcome outcome = run(args);
        const std::string context = c.options.front() + " " + c.options.back();
        if (c.message.empty()) {
            // A blur as wide as the bound flattens these small frames: the
            // animal is found nowhere, which fails the video but is no usage
            // error, and its track is written as there was no data file.
            EXPECT_NE(outcome.status, velt::cli::exit_usage) << context << ": " << outcome.err;
            // The track has one line per frame, whether or not the animal was found in it, so 12
            // frames give 12 lines even under the widest blur.
            EXPECT_EQ(velt::read_first_block(read_text(data_of(video))).size(), 12u) << context;
        } else {
            EXPECT_EQ(outcome.status, velt::cli::exit_usage) << context;
            EXPECT_EQ(outcome.err.rfind("velt-track: " + c.message + "\n", 0), 0u)
                << context << ": " << outcome.err;
            // A refused number must stop the command before it tracks, so no data file may appear
            // beside the video.
            EXPECT_FALSE(fs::exists(data_of(video))) << context;
        }
    }
}

TEST(VeltTrack, WritesTheSameDataFileAsTheGuiAndReportsAFailedVideo) {
    TempDir dir;
    const TestVideo first = write_test_video(dir / "first.mkv", walking_right_then_down(30, 1));
    const TestVideo second = write_test_video(dir / "second.mkv", walking_right_then_down(24, 2));
    const std::string missing = (dir / "missing.mkv").string();

    // The missing video stands between two good ones, which shows that the batch goes on after a
    // failure. One failed video is still enough to change the status of the whole command.
    const Outcome outcome = run({first.path().string(), missing, second.path().string()});
    EXPECT_EQ(outcome.status, velt::cli::exit_not_tracked);
    // The whole output is compared, so the two tracked videos must not have written anything to
    // standard error.
    EXPECT_EQ(lines_of(outcome.err), (std::vector<std::string>{missing + ": Error opening file: " +
                                                               missing + " (no such file)"}));
    EXPECT_FALSE(fs::exists(velt::fname_to_data(missing)));

    const std::string first_text = read_text(data_of(first));
    const std::string second_text = read_text(data_of(second));
    EXPECT_EQ(velt::read_first_block(first_text).size(), 30u);
    EXPECT_EQ(velt::read_first_block(second_text).size(), 24u);
    EXPECT_EQ(first_text, as_the_gui_writes(first, {}));
    EXPECT_EQ(second_text, as_the_gui_writes(second, {}));
}

namespace {

// Inputs that used to destroy a file or hang: each row makes its videos and
// says what the batch must end with.
struct Batch {
    std::vector<std::string> args;
    // The fields from here on have defaults, so a row can stop after the last one it needs. The
    // DamagedFrames row, for example, ends with its track and says nothing of kept or absent
    // files.
    int status = velt::cli::exit_tracked;
    std::vector<std::string> err{};                           // the lines on standard error
    std::vector<std::pair<std::string, size_t>> tracks{};     // data files and their line counts
    std::vector<std::pair<std::string, std::string>> kept{};  // files and their content
    std::vector<std::string> absent{};                        // files that must not exist
};

// make is a function rather than a ready Batch because the paths depend on the temporary folder of
// the running test. It also creates the files, so nothing is written to disk until the row's own
// test runs.
struct BatchCase {
    const char* name;
    std::function<Batch(const fs::path& dir)> make;
};

std::string bytes_of(const fs::path& path) { return read_text(path.string()); }

// Gives AVI files to set beside the .mkv ones, so that two different videos can have the same stem
// and therefore the same data file.
VideoRecipe png_walk(int frames) {
    VideoRecipe recipe = walking_right_then_down(frames);
    recipe.codec = velt::testing::VideoCodec::png_avi;
    return recipe;
}

std::string make_fifo(const fs::path& path) {
    // Only an EXPECT is possible in a function that returns a value; a pipe that could not be made
    // is reported and the test goes on.
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path.string();
}

// The error lines are listed in the order in which the command must print them. Where a message
// comes from a function of the core, the row calls that function rather than repeating its words.
const BatchCase batch_cases[] = {
    {"SharedDataFile",
     [](const fs::path& dir) {
         // The lengths differ on purpose: 30 lines in a.data can only be the track of a, while 24
         // would mean that b had replaced it.
         const std::string a = write_test_video(dir / "a.avi", png_walk(30)).path().string();
         const std::string b =
             write_test_video(dir / "a.mkv", walking_right_then_down(24)).path().string();
         return Batch{{a, b},
                      velt::cli::exit_not_tracked,
                      {b + ": its data file would replace the track of " + a},
                      {{(dir / "a.data").string(), 30}}};
     }},
    {"SharedDataFileWithSeveralJobs",
     [](const fs::path& dir) {
         // With two jobs both videos could be running at once. The one named first must still get
         // the data file, whichever would finish first.
         const std::string a =
             write_test_video(dir / "a.mkv", walking_right_then_down(30)).path().string();
         const std::string b = write_test_video(dir / "a.avi", png_walk(24)).path().string();
         return Batch{{"--jobs", "2", a, b},
                      velt::cli::exit_not_tracked,
                      {b + ": its data file would replace the track of " + a},
                      {{(dir / "a.data").string(), 30}}};
     }},
    {"SharedDataFileSpelledTwoWays",
     [](const fs::path& dir) {
         fs::create_directory(dir / "sub");
         // The link "here" points back to the folder itself, so here/a.avi and sub/../a.avi are
         // the same file. Comparing the paths as text would miss that all three arguments lead to
         // a.data.
         fs::create_directory_symlink(dir, dir / "here");
         const std::string a =
             write_test_video(dir / "a.mkv", walking_right_then_down(30)).path().string();
         const std::string b = write_test_video(dir / "a.avi", png_walk(24)).path().string();
         const std::string b2 = (dir / "sub" / ".." / "a.avi").string();
         const std::string b3 = (dir / "here" / "a.avi").string();
         return Batch{{a, b2, b3},
                      velt::cli::exit_not_tracked,
                      {b2 + ": its data file would replace the track of " + a,
                       b3 + ": its data file would replace the track of " + a},
                      {{(dir / "a.data").string(), 30}}};
     }},
    {"VideoNamedLikeItsDataFile",
     [](const fs::path& dir) {
         // The data file takes the video's stem with the extension .data, so for clip.data it is
         // the video itself. The row keeps the video's bytes from before the run to show that they
         // were not overwritten.
         const std::string video =
             write_test_video(dir / "clip.data", png_walk(20)).path().string();
         const std::string other =
             write_test_video(dir / "other.mkv", walking_right_then_down(20)).path().string();
         return Batch{{video, other},
                      velt::cli::exit_not_tracked,
                      {video + ": " + velt::check_own_data_file(video).error()},
                      {{(dir / "other.data").string(), 20}},
                      {{video, bytes_of(video)}}};
     }},
    {"DataFileIsAnotherVideo",
     [](const fs::path& dir) {
         // Both videos are refused, for different reasons: the track of a.avi would land on the
         // video a.data, and a.data would be replaced by its own track.
         const std::string a = write_test_video(dir / "a.avi", png_walk(20)).path().string();
         const std::string data = write_test_video(dir / "a.data", png_walk(24)).path().string();
         return Batch{{a, data},
                      velt::cli::exit_not_tracked,
                      {a + ": its data file would replace the video " + data,
                       data + ": " + velt::check_own_data_file(data).error()},
                      {},
                      {{data, bytes_of(data)}}};
     }},
    {"NamedPipe",
     [](const fs::path& dir) {
         // Opening a pipe for reading waits until someone opens it for writing. The command has to
         // recognise the pipe and move on to the next video instead of waiting.
         const std::string pipe = make_fifo(dir / "pipe.avi");
         const std::string video =
             write_test_video(dir / "walk.mkv", walking_right_then_down(20)).path().string();
         return Batch{{pipe, video},
                      velt::cli::exit_not_tracked,
                      {pipe + ": Error opening file: " + pipe + " (a named pipe, not a file)"},
                      {{(dir / "walk.data").string(), 20}},
                      {},
                      {(dir / "pipe.data").string()}};
     }},
    {"DamagedFrames",
     [](const fs::path& dir) {
         VideoRecipe recipe = walking_right_then_down(40);
         recipe.codec = velt::testing::VideoCodec::mjpg_avi;
         const std::string video = write_test_video(dir / "cut.avi", recipe).path().string();
         // Damaged frames are given counting from 0 and reported counting from 1, so 25 and 31
         // become 26 and 32 in the message. The track still has a line for each of the 40 frames.
         velt::testing::damage_avi_frames(video, {25, 31});
         return Batch{
             {video},
             velt::cli::exit_tracked,
             {video + ": 2 frames could not be decoded and count as frames where nothing was "
                      "found: 26, 32"},
             {{(dir / "cut.data").string(), 40}}};
     }},
    {"NoFrameDecodes",
     [](const fs::path& dir) {
         VideoRecipe recipe = walking_right_then_down(20);
         recipe.codec = velt::testing::VideoCodec::mjpg_avi;
         const std::string video = write_test_video(dir / "gone.avi", recipe).path().string();
         std::vector<int> all;
         for (int i = 0; i < 20; ++i) all.push_back(i);
         // With every frame damaged the video fails, whereas a few damaged frames only bring a
         // warning.
         velt::testing::damage_avi_frames(video, all);
         const std::string data = (dir / "gone.data").string();
         const std::string old_track =
             "Frames: 1\nDuration: 0.040\nVersion: v2\nFormat: {x} "
             "{y}\n[\n5 6\n]";
         // The older track has to be in place before the run, because the row checks that a failed
         // video leaves it unchanged.
         EXPECT_TRUE(velt::write_file_atomic(data, old_track, fs::perms(0644)));
         const std::string other =
             write_test_video(dir / "other.mkv", walking_right_then_down(20)).path().string();
         // Differential: no background to estimate first, the frames alone fail.
         return Batch{{"--method", "differential", video, other},
                      velt::cli::exit_not_tracked,
                      {video + ": No frame of " + video + " could be read."},
                      {{(dir / "other.data").string(), 20}},
                      {{data, old_track}}};
     }},
    {"NothingFound",
     [](const fs::path& dir) {
         VideoRecipe recipe = walking_right_then_down(20);
         // Without blobs there is no animal to find, although every frame decodes.
         recipe.blobs.clear();
         // The two videos differ only in whether a data file already exists. An existing one is
         // kept as it was; without one, a track of 20 lines with no position is written.
         const std::string kept = write_test_video(dir / "kept.mkv", recipe).path().string();
         const std::string fresh = write_test_video(dir / "fresh.mkv", recipe).path().string();
         const std::string data = (dir / "kept.data").string();
         const std::string old_track =
             "Frames: 1\nDuration: 0.040\nVersion: v2\nFormat: {x} "
             "{y}\n[\n5 6\n]";
         EXPECT_TRUE(velt::write_file_atomic(data, old_track, fs::perms(0644)));
         return Batch{{kept, fresh},
                      velt::cli::exit_not_tracked,
                      {kept + ": The animal was not found in any frame of " + kept +
                           ". Its data file was kept as it was.",
                       fresh + ": The animal was not found in any frame of " + fresh +
                           ". The track written holds no position."},
                      {{(dir / "fresh.data").string(), 20}},
                      {{data, old_track}}};
     }},
    {"OneFrame",
     [](const fs::path& dir) {
         VideoRecipe recipe = walking_right_then_down(2);
         recipe.frame_count = 1;
         const std::string video = write_test_video(dir / "one.mkv", recipe).path().string();
         // The frame is its own background: nothing is found in it.
         return Batch{{video},
                      velt::cli::exit_not_tracked,
                      {video + ": The animal was not found in any frame of " + video +
                       ". The track written holds no position."},
                      {{(dir / "one.data").string(), 1}}};
     }},
};

// GoogleTest finds this through the namespace of BatchCase, so the two must stay together. Without
// it a failing row would be printed as raw bytes instead of by its name.
void PrintTo(const BatchCase& batch_case, std::ostream* out) { *out << batch_case.name; }

class VeltTrackBatch : public ::testing::TestWithParam<BatchCase> {};

}  // namespace

TEST_P(VeltTrackBatch, EndsAsExpected) {
    TempDir dir;
    // The expectations are fixed here, before the command starts, so the contents listed in kept
    // are those from before the run.
    const Batch batch = GetParam().make(dir.path());
    // A run that waits on a pipe is released by opening the pipe's other
    // end, so that it fails the test instead of hanging it.
    auto running = std::async(std::launch::async, [&] { return run(batch.args); });
    // The limit guards only against a hang. The future made by std::async waits for its thread
    // when destroyed, so leaving the test without releasing the pipe would hang as well.
    if (running.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        for (const std::string& arg : batch.args) {
            if (fs::is_fifo(arg)) {
                // With O_NONBLOCK this open fails at once if nobody is reading, instead of waiting
                // itself. If it succeeds, the waiting reader is let go, and closing the descriptor
                // gives it an end of file.
                const int writer = ::open(arg.c_str(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0) ::close(writer);
            }
        }
        ADD_FAILURE() << "the command waited on its input";
    }
    // Must come after the pipes have been released, since it waits for the command to end.
    const Outcome outcome = running.get();
    EXPECT_EQ(outcome.status, batch.status) << outcome.err;
    // Comparing whole lists means that an extra, missing or reordered message fails the row.
    EXPECT_EQ(lines_of(outcome.err), batch.err);
    for (const auto& [data, lines] : batch.tracks)
        EXPECT_EQ(velt::read_first_block(read_text(data)).size(), lines) << data;
    for (const auto& [path, content] : batch.kept) EXPECT_EQ(read_text(path), content) << path;
    for (const std::string& path : batch.absent) EXPECT_FALSE(fs::exists(path)) << path;
}

// The row's name becomes part of the test's name, so names have to be unique and made of letters
// and digits only.
INSTANTIATE_TEST_SUITE_P(Inputs, VeltTrackBatch, ::testing::ValuesIn(batch_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VeltTrack, OptionsReachTheTrackerAndTheHeader) {
    TempDir dir;
    const TestVideo video = write_test_video(dir / "walk.mkv", walking_right_then_down(30));
    // Each value differs from its default, for example 0.5 against 0.25 for the threshold and 3
    // against 5 for the blur, so an option lost on the way would change the file.
    const Outcome absolute =
        run({"--threshold", "0.5", "--blur=3", "--format", "{frame_n} {x} {y} {valid}", "--units",
             "mm", "--coefficient", "0.125", video.path().string()});
    ASSERT_EQ(absolute.status, velt::cli::exit_tracked) << absolute.err;
    velt::TrackerParams params;
    params.fraction = 0.5;
    params.blur = 3;
    params.coord_template = "{frame_n} {x} {y} {valid}";
    velt::HeaderFields calibration;
    calibration.units = "mm";
    calibration.coefficient = 0.125;
    const std::string written = read_text(data_of(video));
    EXPECT_EQ(written, as_the_gui_writes(video, params, calibration));
    // The header gives the coefficient with six decimals, so 0.125 is written as 0.125000.
    EXPECT_NE(written.find("\nCoefficient: 0.125000\nUnits: mm\n"), std::string::npos);

    // This run replaces the first one's data file. It gives neither a format nor units, so the
    // expected input below sets only the buffer and leaves the rest at the defaults.
    const Outcome differential =
        run({"--method", "differential", "--buffer", "4", video.path().string()});
    ASSERT_EQ(differential.status, velt::cli::exit_tracked) << differential.err;
    velt::RunInput input;
    input.video_path = video.path().string();
    input.params.buffer = 4;
    const velt::RunResult expected = velt::process_diff(input, {});
    ASSERT_TRUE(expected.ok());
    EXPECT_EQ(read_text(data_of(video)), expected.data_text);
}

TEST(VeltTrack, SeveralJobsTrackEveryVideoAlike) {
    TempDir dir;
    std::vector<TestVideo> videos;
    // Three jobs for four videos, so one video has to wait until a job is free.
    std::vector<std::string> args{"--jobs", "3"};
    for (unsigned i = 0; i < 4; ++i) {
        // The videos have 20, 22, 24 and 26 frames, so a track written to the wrong video's file
        // would be noticed by its length alone.
        videos.push_back(write_test_video(dir / ("trial" + std::to_string(i) + ".mkv"),
                                          walking_right_then_down(20 + 2 * i, i + 1)));
        args.push_back(videos.back().path().string());
    }
    const Outcome outcome = run(args);
    EXPECT_EQ(outcome.status, velt::cli::exit_tracked) << outcome.err;
    EXPECT_TRUE(outcome.err.empty()) << outcome.err;
    for (const TestVideo& video : videos) {
        EXPECT_EQ(read_text(data_of(video)), as_the_gui_writes(video, {})) << video.path();
    }
}

TEST(VeltTrack, InterruptedCommandWritesNothingAndSaysSo) {
    TempDir dir;
    const TestVideo first = write_test_video(dir / "first.mkv", walking_right_then_down(20));
    const TestVideo second = write_test_video(dir / "second.mkv", walking_right_then_down(20));
    const Outcome outcome =
        run({"--jobs", "2", first.path().string(), second.path().string()}, false, true);
    EXPECT_EQ(outcome.status, velt::cli::exit_not_tracked);
    const std::vector<std::string> lines = lines_of(outcome.err);
    ASSERT_EQ(lines.size(), 2u) << outcome.err;
    // The two jobs may report in either order, so each video's message may be on either line.
    for (const TestVideo& video : {first, second}) {
        EXPECT_FALSE(fs::exists(data_of(video)));
        const std::string prefix = video.path().string() + ": interrupted";
        EXPECT_TRUE(lines[0].rfind(prefix, 0) == 0 || lines[1].rfind(prefix, 0) == 0)
            << outcome.err;
    }
}

TEST(VeltTrack, ProgressBarsOnlyOnATerminalAndNotWhenQuiet) {
    TempDir dir;
    const TestVideo video = write_test_video(dir / "walk.mkv", walking_right_then_down(30));
    const std::string path = video.path().string();

    const Outcome live = run({path}, true);
    ASSERT_EQ(live.status, velt::cli::exit_tracked);
    // The bar of the finished video stays, drawn over the running one, and
    // says how the video was read.
    EXPECT_NE(live.err.find("\x1b[2K[##############################] 100% (30/30) " + path + " ("),
              std::string::npos)
        << live.err;

    // --quiet has to win even though the output counts as a terminal.
    const Outcome quiet = run({"--quiet", path}, true);
    EXPECT_EQ(quiet.status, velt::cli::exit_tracked);
    EXPECT_TRUE(quiet.err.empty()) << quiet.err;

    const Outcome piped = run({path}, false);
    EXPECT_EQ(piped.status, velt::cli::exit_tracked);
    EXPECT_TRUE(piped.err.empty()) << piped.err;
}

TEST(VeltTrack, BarShowsTheShareOfFramesDone) {
    // The bar is 30 cells wide, so 15 of 30 frames fill 15 cells and give 50%.
    EXPECT_EQ(velt::cli::ProgressBoard::bar("a.avi", 15, 30),
              "[###############---------------]  50% (15/30) a.avi");
    // A total of 0 must not lead to a division by zero; it is shown as 0%.
    EXPECT_EQ(velt::cli::ProgressBoard::bar("a.avi", 0, 0),
              "[------------------------------]   0% (0/0) a.avi");
    // More frames than announced would give 150% and 45 cells. Share and bar stop at full, while
    // the count is shown as it is.
    EXPECT_EQ(velt::cli::ProgressBoard::bar("b", 45, 30),
              "[##############################] 100% (45/30) b");
}

// The decoder's complaints about a damaged file reach standard error only
// with --verbose; the warning about the frames missing always does.
TEST(VeltTrack, DecoderMessagesOnlyWhenVerbose) {
    TempDir dir;
    VideoRecipe recipe = walking_right_then_down(40);
    recipe.codec = velt::testing::VideoCodec::png_avi;
    recipe.broken_frame = 25;
    const std::string video = write_test_video(dir / "cut.avi", recipe).path().string();
    // The frames the decoder cannot give, as a run in this process finds them.
    const std::vector<std::string> args{video};
    auto options = velt::cli::parse_cli(args);
    ASSERT_TRUE(options.ok());
    ::testing::internal::CaptureStdout();
    // This run supplies the list of lost frames, so the expected warning follows what the decoder
    // really does. Only the first lost frame, 25, is fixed by the test.
    const velt::RunResult in_process = velt::cli::track_video(*options, video, {});
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(in_process.ok()) << in_process.failure();
    // Has to hold before front() is called, which is undefined on an empty list.
    ASSERT_FALSE(in_process.damaged_frames.empty());
    EXPECT_EQ(in_process.damaged_frames.front(), 25);
    const std::string warning = velt::damaged_frames_text(video, in_process.damaged_frames) + "\n";
    // The environment as the user has it, less the variable that quiets
    // FFmpeg on its own.
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        // The prefix includes the equals sign, so a variable whose name merely starts the same way
        // is kept.
        if (std::string(*variable).rfind("OPENCV_FFMPEG_LOGLEVEL=", 0) != 0)
            environment.emplace_back(*variable);
    }
    // Runs the built program to its end and returns what it wrote to standard error. args is a
    // copy because the program's path is put in front and posix_spawn wants pointers to writable
    // characters.
    auto run_program = [&](std::vector<std::string> args) {
        args.insert(args.begin(), VELT_TRACK_PROGRAM);
        std::vector<char*> argv;
        // These pointers lead into the strings of args, so the list must not change after this
        // point. The null at the end marks where the arguments stop.
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& variable : environment) envp.push_back(variable.data());
        envp.push_back(nullptr);
        const std::string err_path = (dir / "stderr.txt").string();
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        // O_TRUNC empties the file at each start, so the text returned belongs to this run alone.
        posix_spawn_file_actions_addopen(&files, STDERR_FILENO, err_path.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        // posix_spawn returns an error number instead of setting errno, and 0 means that the child
        // was started.
        EXPECT_EQ(posix_spawn(&pid, VELT_TRACK_PROGRAM, &files, nullptr, argv.data(), envp.data()),
                  0);
        posix_spawn_file_actions_destroy(&files);
        int status = 0;
        // Waiting for the child also ensures that its messages are complete before the file is
        // read.
        EXPECT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), velt::cli::exit_tracked);
        return read_text(err_path);
    };

    // Equality rather than a search: one line from the decoder would already fail this.
    EXPECT_EQ(run_program({video}), warning);
    EXPECT_EQ(run_program({"--quiet", video}), warning);
    const std::string verbose = run_program({"--verbose", video});
    // FFmpeg starts its log lines with the name of the component in this form, so this shows that
    // the decoder's own messages came through. The warning is searched for because it now stands
    // among them.
    EXPECT_NE(verbose.find("[png @ "), std::string::npos) << verbose;
    EXPECT_NE(verbose.find(warning), std::string::npos) << verbose;
    EXPECT_EQ(velt::read_first_block(read_text(velt::fname_to_data(video))).size(), 40u);
}

// Ctrl+C in the middle of a batch: the command stops, every data file on
// disk is whole, and the videos left without one are named.
TEST(VeltTrack, CtrlCLeavesNoPartialDataFile) {
    TempDir dir;
    std::vector<std::string> videos;
    // Long enough that the batch is still running when the signal comes.
    for (unsigned i = 0; i < 6; ++i) {
        VideoRecipe recipe = walking_right_then_down(400, i + 1);
        recipe.size = {160, 120};
        videos.push_back(
            write_test_video(dir / ("trial" + std::to_string(i) + ".mkv"), recipe).path().string());
    }
    const std::string err_path = (dir / "stderr.txt").string();

    std::vector<std::string> args{VELT_TRACK_PROGRAM};
    args.insert(args.end(), videos.begin(), videos.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // The child's standard error goes to a file, which this process can read once the child has
    // ended.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, err_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, VELT_TRACK_PROGRAM, &files, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&files);

    // Interrupt as soon as the first video is done.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Videos are tracked one at a time unless --jobs says otherwise, so when the first data file
    // appears the others are still to come. After 60 seconds the loop gives up, and the checks
    // below then decide.
    while (!fs::exists(velt::fname_to_data(videos[0])) &&
           std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The exit status below has a meaning only if the program returned by itself, which it does
    // only when it handles SIGINT.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal instead of stopping";
    EXPECT_EQ(WEXITSTATUS(status), velt::cli::exit_not_tracked);

    const std::string err = read_text(err_path);
    int untracked = 0;
    for (const std::string& video : videos) {
        const std::string data = velt::fname_to_data(video);
        // Each video must be in one of two states: without a data file and named as interrupted,
        // or with a data file that is whole.
        if (!fs::exists(data)) {
            ++untracked;
            EXPECT_NE(err.find(video + ": interrupted"), std::string::npos) << video << "\n" << err;
            continue;
        }
        const std::string text = read_text(data);
        // The frame count in the header, the 400 lines and the closing bracket check the start,
        // the middle and the end, so a file cut off anywhere fails.
        EXPECT_EQ(text.rfind("Frames: 400\n", 0), 0u) << data;
        EXPECT_EQ(velt::read_first_block(text).size(), 400u) << data;
        EXPECT_EQ(text.back(), ']') << data;
    }
    // If every video had been tracked, the signal would have come too late and the test would have
    // shown nothing about interruption.
    EXPECT_GE(untracked, 1);
    // Temporary files are recognised by a leading dot, and an interrupted write must not leave one
    // beside the videos.
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_NE(name.front(), '.') << "temporary file left behind: " << name;
    }
}
