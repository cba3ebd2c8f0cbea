// velt-track --background: the frames each video's background is made of,
// and the warning about an animal that rests at the start of a video.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "cli/background_option.hpp"
#include "cli/cli_options.hpp"
#include "cli/velt_track.hpp"
#include "core/common/file_io.hpp"
#include "core/track/coordinate_reader.hpp"
#include "core/track/data_file.hpp"
#include "core/tracking/absolute_tracker.hpp"
#include "core/tracking/tracking_run.hpp"
#include "core/vid/background.hpp"
#include "core/vid/ghost_check.hpp"
#include "fixtures/resting_animal_video.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/track_run.hpp"
#include "fixtures/video_fixture.hpp"

using velt::BackgroundChoice;
using velt::testing::TempDir;
using velt::testing::TestVideo;
using velt::testing::write_test_video;

namespace {

// velt-track prints its diagnostics on standard output too: kept out of
// the test's output.
velt::testing::TrackOutcome run(const std::vector<std::string>& args) {
    ::testing::internal::CaptureStdout();
    // GoogleTest allows one capture of standard output at a time, so the one begun above has to
    // end before another helper starts its own.
    velt::testing::TrackOutcome outcome = velt::testing::run_track(args);
    ::testing::internal::GetCapturedStdout();
    return outcome;
}

// A newline at the end adds no empty line and an empty text gives no lines, so the size is the
// number of messages printed.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A file that cannot be read gives an empty text, which the comparison with a real track then
// shows.
std::string data_text_of(const TestVideo& video) {
    auto text = velt::read_file(velt::fname_to_data(video.path().string()));
    return text.ok() ? *text : std::string();
}

// The absolute tracker on `video` with the background `choice` makes.
std::string tracked_with(const TestVideo& video, const BackgroundChoice& choice) {
    // Calls the tracker directly, past the command line. The text it returns is what the command
    // is expected to have written for the same choice.
    velt::RunInput input;
    input.video_path = video.path().string();
    ::testing::internal::CaptureStdout();
    const velt::RunResult result =
        velt::process2(input, [&] { return velt::get_bg_chosen(input.video_path, choice); }, {});
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(result.ok()) << result.failure();
    return result.data_text;
}

// Frames whose tracked position lies more than a body length from the animal.
int lost_frames(const TestVideo& video, const std::string& data_text) {
    const velt::Track track = velt::read_first_block(data_text);
    EXPECT_EQ(track.size(), static_cast<size_t>(video.recipe().frame_count));
    int lost = 0;
    for (size_t i = 0; i < track.size(); ++i) {
        // Line i of the track is held against the animal's known place in frame i, both counted
        // from 0. A track 3 pixels off across and 4 down is 5 away and is lost only if the body is
        // shorter than that.
        const cv::Point truth = video.position(static_cast<int>(i));
        if (std::hypot(static_cast<double>(track[i].X - truth.x),
                       static_cast<double>(track[i].Y - truth.y)) >
            velt::testing::body_length(video.recipe()))
            ++lost;
    }
    return lost;
}

BackgroundChoice frames_choice(velt::SampleFrames frames) {
    BackgroundChoice choice;
    choice.rule = BackgroundChoice::Rule::frames;
    choice.frames = frames;
    return choice;
}

}  // namespace

TEST(BackgroundOption, ReadsEachForm) {
    struct Case {
        const char* value;
        BackgroundChoice::Rule rule;
        velt::SampleFrames frames;
    };
    // The four numbers keep the order in which they were typed, and one frame may be named more
    // than once. Whether a frame exists cannot be told here, as no video is opened.
    const Case cases[] = {
        {"first", BackgroundChoice::Rule::first, {0, 0, 0, 0}},
        {"spread", BackgroundChoice::Rule::spread, {0, 0, 0, 0}},
        {"clean", BackgroundChoice::Rule::clean, {0, 0, 0, 0}},
        {"auto", BackgroundChoice::Rule::automatic, {0, 0, 0, 0}},
        {"10,0,250,7", BackgroundChoice::Rule::frames, {10, 0, 250, 7}},
        {"0,0,0,0", BackgroundChoice::Rule::frames, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        auto options =
            velt::cli::parse_cli(std::vector<std::string>{"--background", c.value, "a.avi"});
        ASSERT_TRUE(options.ok()) << c.value << ": " << options.error();
        EXPECT_EQ(options->params.background.rule, c.rule) << c.value;
        // The zeros beside the named rules carry no meaning, so frames are compared for the rule
        // that uses them.
        if (c.rule == BackgroundChoice::Rule::frames) {
            EXPECT_EQ(options->params.background.frames, c.frames) << c.value;
        }
    }
    auto defaults = velt::cli::parse_cli(std::vector<std::string>{"a.avi"});
    ASSERT_TRUE(defaults.ok());
    EXPECT_EQ(defaults->params.background.rule, BackgroundChoice::Rule::first);
    EXPECT_NE(velt::cli::usage_text().find("--background first|spread|clean|auto|F1,F2,F3,F4"),
              std::string::npos);
}

TEST(BackgroundOption, BadValuesExitWithTwo) {
    // The whole value has to match. Names are in lower case and not shortened or lengthened, and
    // numbers are four, whole and not negative, with no comma left over. The last value is too
    // large for a 32-bit int.
    for (const char* value :
         {"", "last", "Spread", "Clean", "Auto", "automatic", "1,2,3", "1,2,3,4,5", "1,,3,4",
          "-1,2,3,4", "a,b,c,d", "1,2,3,4,", ",1,2,3", "1.5,2,3,4", "1,2,3,99999999999"}) {
        const velt::testing::TrackOutcome outcome = run({"--background", value, "a.avi"});
        EXPECT_EQ(outcome.status, velt::cli::exit_usage) << value;
        EXPECT_NE(
            outcome.err.find("--background is first, spread, clean, auto or four frame numbers"),
            std::string::npos)
            << value << ": " << outcome.err;
    }
    // As the last argument the option has no value to take, which is a usage error too.
    EXPECT_EQ(run({"a.avi", "--background"}).status, velt::cli::exit_usage);
}

TEST(BackgroundOption, WarnsOncePerVideoWhoseAnimalRestsAndTracksAsBefore) {
    TempDir dir;
    // Two videos begin with a resting animal and one with a moving animal, so the test sees both
    // that the warning comes and that it stays away.
    const TestVideo resting = write_test_video(
        dir / "resting.mkv", velt::testing::resting_animal_recipe({96, 72}, 40, 1));
    const TestVideo walking =
        write_test_video(dir / "walking.mkv", velt::testing::moving_animal_recipe({96, 72}, 40, 1));
    const TestVideo resting_too = write_test_video(
        dir / "resting too.mkv", velt::testing::resting_animal_recipe({120, 90}, 48, 2));

    // With three jobs the videos may finish in any order, so the lines are looked up by path below
    // and not by position.
    for (const char* jobs : {"1", "3"}) {
        const velt::testing::TrackOutcome outcome =
            run({"--jobs", jobs, resting.path().string(), walking.path().string(),
                 resting_too.path().string()});
        EXPECT_EQ(outcome.status, velt::cli::exit_tracked) << outcome.err;
        const std::vector<std::string> lines = lines_of(outcome.err);
        // One line for each resting video and nothing else: the walking one must stay silent.
        ASSERT_EQ(lines.size(), 2u) << outcome.err;
        for (const TestVideo* video : {&resting, &resting_too}) {
            const std::string path = video->path().string();
            int found = 0;
            for (const std::string& line : lines) {
                if (line.rfind(path + ": ", 0) != 0) continue;
                ++found;
                // Makes the check again in this process to get the ghost that the printed warning
                // must describe.
                auto checked = velt::background_with_check(path, {});
                ASSERT_TRUE(checked.ok() && checked->ghost);
                EXPECT_EQ(line, velt::ghost_warning(path, *checked->ghost));
                // The ghost stands where the animal rested, so its place may be at most 2 pixels
                // from the animal's position in the first frame.
                EXPECT_LE(std::hypot(checked->ghost->place.x - video->position(0).x,
                                     checked->ghost->place.y - video->position(0).y),
                          2.0);
                EXPECT_NE(line.find("--background auto avoids it"), std::string::npos);
            }
            // Once for each of the two videos, which accounts for both lines counted above.
            EXPECT_EQ(found, 1) << path;
        }
        // The warning changes nothing in the tracks. (Read before tracking
        // again, which writes the same data files.)
        for (const TestVideo* video : {&resting, &walking, &resting_too}) {
            const std::string written = data_text_of(*video);
            // An empty choice stands for the tracker's default background, the one used when no
            // option is given.
            EXPECT_EQ(written, tracked_with(*video, {})) << video->path();
        }
    }
}

TEST(BackgroundOption, SpreadCuresTheGhost) {
    TempDir dir;
    const TestVideo video = write_test_video(
        dir / "resting.mkv", velt::testing::resting_animal_recipe({120, 90}, 80, 3));
    BackgroundChoice spread;
    spread.rule = BackgroundChoice::Rule::spread;

    // The same video is tracked twice and the second run replaces the data file of the first, so
    // the first text is read before it. Of the 80 frames more than 80 / 5 = 16 must be lost, which
    // shows that there is a ghost to cure.
    const velt::testing::TrackOutcome first = run({video.path().string()});
    EXPECT_EQ(first.status, velt::cli::exit_tracked);
    const std::string first_text = data_text_of(video);
    // The resting fifth at least is lost against the ghost.
    EXPECT_GT(lost_frames(video, first_text), 80 / 5);

    const velt::testing::TrackOutcome cured =
        run({"--background", "spread", video.path().string()});
    EXPECT_EQ(cured.status, velt::cli::exit_tracked);
    // With the spread background there is no ghost to warn of, so nothing is printed.
    EXPECT_TRUE(cured.err.empty()) << cured.err;
    const std::string cured_text = data_text_of(video);
    // Equal to the direct run shows that the option reached the tracker; no lost frame shows that
    // the track is right.
    EXPECT_EQ(cured_text, tracked_with(video, spread));
    EXPECT_EQ(lost_frames(video, cured_text), 0);
}

TEST(BackgroundOption, FourFramesChooseTheBackgroundAsTheEditorDoes) {
    TempDir dir;
    const TestVideo video = write_test_video(dir / "resting.mkv",
                                             velt::testing::resting_animal_recipe({96, 72}, 40, 4));
    // The video has 40 frames counted from 0, so 39 is the last one that can be named. The animal
    // rests at the start, and frame 0 is left out.
    const velt::testing::TrackOutcome outcome =
        run({"--background=39,12,20,30", video.path().string()});
    EXPECT_EQ(outcome.status, velt::cli::exit_tracked);
    EXPECT_TRUE(outcome.err.empty()) << outcome.err;
    const std::string written = data_text_of(video);
    EXPECT_EQ(written, tracked_with(video, frames_choice({39, 12, 20, 30})));
    // The track must also differ from the default one, or an option without effect would pass
    // unseen.
    EXPECT_NE(written, tracked_with(video, {}));

    // Frame 40 is one past the end. The value is well formed, so it passes the parser and fails
    // when the video is read: the status is that of a video not tracked, not of wrong usage.
    const velt::testing::TrackOutcome beyond =
        run({"--background", "0,1,2,40", video.path().string()});
    EXPECT_EQ(beyond.status, velt::cli::exit_not_tracked);
    EXPECT_NE(beyond.err.find("Cannot read frame 40"), std::string::npos) << beyond.err;
}
