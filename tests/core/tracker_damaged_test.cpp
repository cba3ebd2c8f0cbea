// Tracking videos some of whose frames do not decode, videos of which no
// frame decodes, thresholds out of range and runs that find nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "core/common/file_io.hpp"
#include "core/track/coordinate_reader.hpp"
#include "core/track/data_file.hpp"
#include "core/tracking/absolute_tracker.hpp"
#include "core/tracking/differential_tracker.hpp"
#include "core/tracking/frame_source.hpp"
#include "core/tracking/multi_tracker.hpp"
#include "core/tracking/tracking_run.hpp"
#include "fixtures/damaged_avi.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/tracker_inputs.hpp"
#include "fixtures/video_fixture.hpp"

using velt::RunInput;
using velt::RunOutcome;
using velt::RunResult;
using velt::Track;
using velt::testing::damage_avi_frames;
using velt::testing::file_text;
using velt::testing::TempDir;
using velt::testing::TestVideo;
using velt::testing::VideoCodec;
using velt::testing::VideoRecipe;
using velt::testing::walking_blob;
using velt::testing::write_test_video;

namespace {

namespace fs = std::filesystem;

enum class Tracker { absolute, differential, multiple };

// Must be the frame count of walking_blob's video: the expected lines and the list that damages
// every frame are built from it.
constexpr int video_frames = 60;

// The bare arena, as the trackers take a background: grey, unblurred. It
// comes from the recipe, so that a damaged first frame cannot spoil it.
velt::BackgroundSource arena_of(const TestVideo& video) {
    // The colour picture is taken once, when arena_of is called, and kept in the closure; each
    // call of the source converts it into a new grey one.
    return [background = video.background()]() -> velt::Result<cv::Mat> {
        cv::Mat grey;
        cv::cvtColor(background, grey, cv::COLOR_BGR2GRAY);
        return grey;
    };
}

// The one way into the three trackers for most tests here. The template includes {valid}, which
// lets the tests read back whether a line holds a found position. For Tracker::multiple the
// fraction argument has no effect, as it is replaced by 0.0.
RunResult track(Tracker tracker, const TestVideo& video, int64_t threads = 1,
                double fraction = 0.25) {
    RunInput input;
    input.video_path = video.path().string();
    input.threads = threads;
    input.params.blur = 3;
    input.params.buffer = 3;
    input.params.fraction = fraction;
    input.params.coord_template = "{frame_n} {x} {y} {valid}";
    switch (tracker) {
        case Tracker::absolute:
            break;
        case Tracker::differential:
            return velt::process_diff(input, {});
        case Tracker::multiple:
            input.params.animals = 1;
            input.params.fraction = 0.0;
            return velt::process_multiple(input, arena_of(video), {});
    }
    return velt::process2(input, arena_of(video), {});
}

// Frames are counted from zero here, as in damaged_frames, while Frame_N in a data file counts
// from one.
bool contains(const std::vector<int64_t>& frames, int64_t frame) {
    return std::find(frames.begin(), frames.end(), frame) != frames.end();
}

const char* tracker_name(Tracker tracker) {
    switch (tracker) {
        case Tracker::absolute:
            return "absolute";
        case Tracker::differential:
            return "differential";
        case Tracker::multiple:
            return "multiple";
    }
    // Reached by no enumerator; it gives the function a value on the path after the switch.
    return "";
}

// The damaged frames count from zero and must be listed in ascending order, because the Motion
// JPEG cases compare them with the reported list element by element.
struct DamagedCase {
    const char* name;
    Tracker tracker;
    VideoCodec codec;
    std::vector<int> damaged;
};

// GoogleTest finds this by the type's namespace and prints the name in place of the raw bytes.
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class DamagedFrames : public ::testing::TestWithParam<DamagedCase> {};

}  // namespace

// The frames after a damaged one are tracked up to the promised count; a
// damaged frame is a frame where nothing was found, and it is reported.
TEST_P(DamagedFrames, AreFramesWhereNothingWasFoundAndTheRestIsTracked) {
    const DamagedCase& c = GetParam();
    TempDir dir;
    const TestVideo video = write_test_video(dir / "walk.avi", walking_blob(c.codec));
    damage_avi_frames(video.path(), c.damaged);
    const std::string data = velt::fname_to_data(video.path().string());
    // An older track of two frames lies where the new one goes, so the checks below also show that
    // a run with damaged frames replaces it.
    const std::string old_text =
        "Frames: 2\nDuration: 0.080\nVersion: v2\nFormat: {x} {y}\n[\n1 "
        "2\n3 4\n]";
    ASSERT_TRUE(velt::write_file_atomic(data, old_text, fs::perms(0644)));

    const RunResult result = track(c.tracker, video);
    ASSERT_TRUE(result.ok()) << result.failure();
    EXPECT_EQ(result.warning, "");
    EXPECT_EQ(result.frames, video_frames);
    EXPECT_EQ(result.data_text, file_text(data));
    EXPECT_TRUE(result.data_text.starts_with("Frames: 60\n")) << result.data_text.substr(0, 40);
    for (const int frame : c.damaged) EXPECT_TRUE(contains(result.damaged_frames, frame)) << frame;
    // Motion JPEG loses nothing but the damaged frame; the PNG decoder may
    // lose the next one with it, which then counts as damaged too.
    if (c.codec == VideoCodec::mjpg_avi) {
        EXPECT_EQ(result.damaged_frames, std::vector<int64_t>(c.damaged.begin(), c.damaged.end()));
    } else {
        // For {20, 41} at most four frames may be reported: the two damaged ones and the one after
        // each.
        EXPECT_LE(result.damaged_frames.size(), 2 * c.damaged.size());
    }
    EXPECT_FALSE(velt::damaged_frames_text(video.path().string(), result.damaged_frames).empty());

    const Track lines = velt::read_first_block(result.data_text);
    // This tracker writes no line at all where it found nothing, so its lines cannot be indexed by
    // frame. With frame 30 damaged there are 59 lines and none has Frame_N 31.
    if (c.tracker == Tracker::multiple) {
        // No line for a damaged frame; every other frame has the animal.
        ASSERT_EQ(lines.size(), video_frames - result.damaged_frames.size());
        for (const auto& line : lines) {
            const int frame = static_cast<int>(line.Frame_N) - 1;
            EXPECT_FALSE(contains(result.damaged_frames, frame)) << "frame " << frame;
            // The position is looked up by the line's own frame number; a tracker that closed the
            // gap left by a damaged frame would drift from the blob's path.
            EXPECT_LE(
                std::hypot(line.X - video.position(frame).x, line.Y - video.position(frame).y), 3.0)
                << "frame " << frame;
        }
        return;
    }
    ASSERT_EQ(lines.size(), size_t{video_frames});
    for (int i = 0; i < video_frames; ++i) {
        const auto& line = lines[i];
        EXPECT_EQ(line.Frame_N, i + 1);
        if (contains(result.damaged_frames, i)) {
            EXPECT_FALSE(line.Is_Valid) << "frame " << i;
            // A damaged frame repeats the line before it. With 30, 31 and 32 damaged, all three
            // carry the position of frame 29. Frame 0 has no line before it, so just its validity
            // is checked.
            if (i > 0) {
                EXPECT_EQ(line.X, lines[i - 1].X) << "frame " << i;
                EXPECT_EQ(line.Y, lines[i - 1].Y) << "frame " << i;
            }
        } else if (c.tracker == Tracker::absolute) {
            // Every decoded frame in its place: the animal where it was then.
            EXPECT_TRUE(line.Is_Valid) << "frame " << i;
            EXPECT_LE(std::hypot(line.X - video.position(i).x, line.Y - video.position(i).y), 3.0)
                << "frame " << i;
        }
    }
    // Motion gives no fixed position to compare with, so it is enough that the animal is found
    // again at some point after the damage. The search starts behind the last reported frame,
    // which relies on the list being in ascending order: for {30, 31, 32} it starts at line index
    // 33.
    if (c.tracker == Tracker::differential) {
        const int64_t last = result.damaged_frames.back();
        EXPECT_TRUE(std::any_of(lines.begin() + last + 1, lines.end(),
                                [](const auto& line) { return line.Is_Valid; }));
    }
}

// The first frame is damaged in a case for each tracker, since no earlier position or picture
// exists there. The names become test names and may hold only letters, digits and underscores.
const DamagedCase damaged_cases[] = {
    {"absolute_mjpg_middle", Tracker::absolute, VideoCodec::mjpg_avi, {30}},
    {"absolute_mjpg_first", Tracker::absolute, VideoCodec::mjpg_avi, {0}},
    {"absolute_png_two", Tracker::absolute, VideoCodec::png_avi, {20, 41}},
    {"differential_mjpg_first", Tracker::differential, VideoCodec::mjpg_avi, {0}},
    {"differential_mjpg_middle", Tracker::differential, VideoCodec::mjpg_avi, {30, 31, 32}},
    {"differential_png_middle", Tracker::differential, VideoCodec::png_avi, {30}},
    {"multiple_mjpg_middle", Tracker::multiple, VideoCodec::mjpg_avi, {30}},
    {"multiple_png_first", Tracker::multiple, VideoCodec::png_avi, {0}},
};

INSTANTIATE_TEST_SUITE_P(Trackers, DamagedFrames, ::testing::ValuesIn(damaged_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A split run finds the same damaged frames and writes the same file.
TEST(DamagedFramesSplit, GiveTheSequentialFileAndReport) {
    for (const Tracker tracker : {Tracker::absolute, Tracker::multiple, Tracker::differential}) {
        TempDir dir;
        const TestVideo video =
            write_test_video(dir / "walk.avi", walking_blob(VideoCodec::mjpg_avi));
        // Not within the frames OpenCV reads on when it seeks to a stretch's
        // start (16 before it): a seek through a damaged frame misses, and
        // the run is then read in one piece, which is tested above.
        damage_avi_frames(video.path(), {2, 45});
        const RunResult sequential = track(tracker, video, 1);
        ASSERT_TRUE(sequential.ok()) << tracker_name(tracker) << ": " << sequential.failure();
        // The parentheses keep the commas of the braced list from being read as separate macro
        // arguments.
        EXPECT_EQ(sequential.damaged_frames, (std::vector<int64_t>{2, 45}));
        for (const int64_t threads : {2, 3}) {
            const RunResult split = track(tracker, video, threads);
            ASSERT_TRUE(split.ok()) << split.failure();
            EXPECT_EQ(split.data_text, sequential.data_text)
                << tracker_name(tracker) << ", " << threads << " threads";
            EXPECT_EQ(split.damaged_frames, sequential.damaged_frames);
            // The differential tracker's references would move with a
            // damaged frame: its runs read such a video in one piece.
            if (tracker != Tracker::differential) {
                EXPECT_EQ(split.workers, threads) << split.why_sequential;
            }
        }
    }
}

// Frames go in counted from zero and are named from one, so 449 is reported as 450. An empty list
// gives an empty text, which callers can use to tell that there is nothing to report.
TEST(DamagedFrames, TextNamesTheFramesFromOneAndShortensALongList) {
    EXPECT_EQ(velt::damaged_frames_text("a.avi", {}), "");
    EXPECT_EQ(velt::damaged_frames_text("a.avi", {449}),
              "a.avi: 1 frame could not be decoded and count as frames where nothing was "
              "found: 450");
    std::vector<int64_t> many;
    // The frames are 100, 102 and so on to 148. The first ten are named, as 101 to 119, and the
    // other fifteen are only counted.
    for (int64_t i = 0; i < 25; ++i) many.push_back(100 + 2 * i);
    EXPECT_EQ(velt::damaged_frames_text("b.avi", many),
              "b.avi: 25 frames could not be decoded and count as frames where nothing was "
              "found: 101, 103, 105, 107, 109, 111, 113, 115, 117, 119 and 15 more");
}

// A run that reads no frame fails and keeps the data file there was.
TEST(NoFrameDecodes, EveryTrackerFailsAndKeepsTheOldTrack) {
    for (const Tracker tracker : {Tracker::absolute, Tracker::differential, Tracker::multiple}) {
        // One thread and three must end in the same error, so a split run may not report a failure
        // of its own kind.
        for (const int64_t threads : {1, 3}) {
            TempDir dir;
            const TestVideo video =
                write_test_video(dir / "walk.avi", walking_blob(VideoCodec::mjpg_avi));
            std::vector<int> all(video_frames);
            for (int i = 0; i < video_frames; ++i) all[i] = i;
            damage_avi_frames(video.path(), all);
            const std::string data = velt::fname_to_data(video.path().string());
            const std::string old_text =
                "Frames: 1\nDuration: 0.040\nVersion: v2\nFormat: {x} "
                "{y}\n[\n5 6\n]";
            ASSERT_TRUE(velt::write_file_atomic(data, old_text, fs::perms(0644)));

            const RunResult result = track(tracker, video, threads);
            EXPECT_EQ(result.outcome, RunOutcome::failed) << tracker_name(tracker);
            EXPECT_EQ(result.error, "No frame of " + video.path().string() + " could be read.")
                << tracker_name(tracker);
            // The old track is compared as a whole: neither an empty track nor part of one may
            // have been written over it.
            EXPECT_EQ(file_text(data), old_text) << tracker_name(tracker);
        }
    }
}

struct RefusedThreshold {
    const char* name;
    double fraction;
};

class ThresholdOutOfRange : public ::testing::TestWithParam<RefusedThreshold> {};

// The input is built here and not by track(), which sets the fraction to 0.0 for the multiple
// tracker and would hide the refused value from it.
TEST_P(ThresholdOutOfRange, IsRefusedBeforeTheVideoIsOpened) {
    TempDir dir;
    const TestVideo video = write_test_video(dir / "walk.mkv", walking_blob(VideoCodec::ffv1_mkv));
    const std::string data = velt::fname_to_data(video.path().string());
    EXPECT_FALSE(velt::check_fraction(GetParam().fraction));
    for (const Tracker tracker : {Tracker::absolute, Tracker::differential, Tracker::multiple}) {
        RunInput input;
        input.video_path = video.path().string();
        input.params.fraction = GetParam().fraction;
        // Two animals for the multiple tracker, so that the refusal comes from the threshold; the
        // other two run with one.
        input.params.animals = tracker == Tracker::multiple ? 2 : 1;
        const RunResult result = tracker == Tracker::differential ? velt::process_diff(input, {})
                                 : tracker == Tracker::multiple
                                     ? velt::process_multiple(input, arena_of(video), {})
                                     : velt::process2(input, arena_of(video), {});
        EXPECT_EQ(result.outcome, RunOutcome::failed) << tracker_name(tracker);
        // That the video was not opened shows the order: the threshold is checked before any
        // reading, and no data file appears.
        EXPECT_FALSE(result.opened) << tracker_name(tracker);
        EXPECT_EQ(result.error, "Threshold must be a number from 0 to 1 (0.25 for 25 %)")
            << tracker_name(tracker);
        EXPECT_FALSE(fs::exists(data)) << tracker_name(tracker);
    }
}

// Percent stands for 25 given where 0.25 is meant. NaN needs a case of its own because every
// ordered comparison with it is false: a check for below 0 or above 1 would let it pass.
INSTANTIATE_TEST_SUITE_P(Fractions, ThresholdOutOfRange,
                         ::testing::Values(RefusedThreshold{"Percent", 25.0},
                                           RefusedThreshold{"JustAboveOne", 1.0001},
                                           RefusedThreshold{"Negative", -0.1},
                                           RefusedThreshold{"NotANumber", std::nan("")}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both ends belong to the range: 0 and 1 are accepted, while 1.0001 and -0.1 are refused above.
TEST(ThresholdInRange, ZeroAndOneAndBetweenAreAccepted) {
    for (const double fraction : {0.0, 0.25, 1.0}) {
        EXPECT_TRUE(velt::check_fraction(fraction)) << fraction;
    }
}

// had_data_file decides both the end of the message and what must be on disk afterwards.
struct NothingFoundCase {
    const char* name;
    Tracker tracker;
    bool had_data_file;
};

void PrintTo(const NothingFoundCase& c, std::ostream* os) { *os << c.name; }

class NothingFound : public ::testing::TestWithParam<NothingFoundCase> {};

// Frames equal to the background: the animal is found nowhere. The run fails;
// its track, which holds no position, replaces no data file.
TEST_P(NothingFound, FailsAndWritesOnlyWhereNoDataFileWas) {
    const NothingFoundCase& c = GetParam();
    TempDir dir;
    VideoRecipe recipe = walking_blob(VideoCodec::ffv1_mkv);
    // Without blobs the video shows the bare arena. FFV1 is lossless, so decoding adds no
    // differences that a tracker could take for an animal.
    recipe.blobs.clear();
    const TestVideo video = write_test_video(dir / "empty.mkv", recipe);
    const std::string data = velt::fname_to_data(video.path().string());
    const std::string old_text =
        "Frames: 1\nDuration: 0.040\nVersion: v2\nFormat: {x} {y}\n[\n5 "
        "6\n]";
    if (c.had_data_file) {
        ASSERT_TRUE(velt::write_file_atomic(data, old_text, fs::perms(0644)));
    }

    const RunResult result = track(c.tracker, video);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.outcome, RunOutcome::failed);
    const std::string found_nothing =
        "The animal was not found in any frame of " + video.path().string() + ".";
    if (c.had_data_file) {
        EXPECT_EQ(result.error, found_nothing + " Its data file was kept as it was.");
        EXPECT_EQ(file_text(data), old_text);
        // The kept file is the old track, so there are no new lines to read from it.
        return;
    }
    EXPECT_EQ(result.error, found_nothing + " The track written holds no position.");
    EXPECT_EQ(file_text(data), result.data_text);
    const Track lines = velt::read_first_block(result.data_text);
    // As with damaged frames, this tracker leaves out frames without an animal, so here the whole
    // block is empty.
    if (c.tracker == Tracker::multiple) {
        EXPECT_TRUE(lines.empty());
        return;
    }
    ASSERT_EQ(lines.size(), size_t{video_frames});
    for (const auto& line : lines) {
        EXPECT_FALSE(line.Is_Valid);
        // With no earlier position to repeat, all 60 lines stay at 0,0 and are marked as not
        // valid.
        EXPECT_EQ(line.X, 0);
        EXPECT_EQ(line.Y, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Trackers, NothingFound,
    ::testing::Values(NothingFoundCase{"absolute_kept", Tracker::absolute, true},
                      NothingFoundCase{"absolute_new", Tracker::absolute, false},
                      NothingFoundCase{"differential_kept", Tracker::differential, true},
                      NothingFoundCase{"differential_new", Tracker::differential, false},
                      NothingFoundCase{"multiple_kept", Tracker::multiple, true},
                      NothingFoundCase{"multiple_new", Tracker::multiple, false}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// The lines expected also say which side of the limit a case is on: 150 means that the whole video
// was read. An empty warning stands for no warning at all.
struct RunOfDamage {
    const char* name;
    int damaged_in_a_row;
    int64_t lines;        // lines written
    const char* warning;  // after the video's path
};

void PrintTo(const RunOfDamage& c, std::ostream* os) { *os << c.name; }

class DamagedInARow : public ::testing::TestWithParam<RunOfDamage> {};

}  // namespace

// Up to the limit the run reads on; at the limit the rest of the file counts
// as gone, and the video ends where the damage began.
TEST_P(DamagedInARow, EndTheVideoOnlyAtTheLimit) {
    const RunOfDamage& c = GetParam();
    // The cases of 99 and 100 frames are written for this limit. If it changes, the test stops
    // here and not at counts that are hard to explain.
    ASSERT_EQ(velt::max_damaged_in_a_row, 100);
    TempDir dir;
    VideoRecipe recipe;
    recipe.size = {64, 48};
    // Damage starts at frame 20, so even 100 damaged frames end at 119 and leave 30 good ones
    // behind them. A video that ends after 20 frames was therefore cut by the limit and not by the
    // end of the file.
    recipe.frame_count = 150;
    recipe.codec = VideoCodec::mjpg_avi;
    // The leg lasts all 150 frames, so the blob is moving on both sides of the damage; the
    // differential tracker needs motion to find it.
    recipe.blobs.push_back({.start = {5, 5}, .legs = {{{60, 40}, 150}}});
    const TestVideo video = write_test_video(dir / "long.avi", recipe);
    std::vector<int> damaged;
    for (int i = 0; i < c.damaged_in_a_row; ++i) damaged.push_back(20 + i);
    damage_avi_frames(video.path(), damaged);

    const RunResult result = track(Tracker::differential, video);
    ASSERT_TRUE(result.ok()) << result.failure();
    EXPECT_EQ(result.frames, c.lines);
    EXPECT_EQ(velt::read_first_block(result.data_text).size(), static_cast<size_t>(c.lines));
    // The path is put in front only where a warning is expected, as it is known once the video has
    // been written.
    EXPECT_EQ(result.warning,
              std::string(c.warning).empty() ? "" : video.path().string() + c.warning);
    // Below the limit all 99 frames are reported as damaged. At the limit the list is empty: those
    // 100 frames lie beyond the end of the video and are covered by the warning.
    EXPECT_EQ(result.damaged_frames.size(),
              static_cast<size_t>(c.lines == 150 ? c.damaged_in_a_row : 0));
}

// One frame more makes the difference: 99 in a row keep all 150 lines, 100 leave the 20 written
// before the damage.
INSTANTIATE_TEST_SUITE_P(Limit, DamagedInARow,
                         ::testing::Values(RunOfDamage{"BelowTheLimit", 99, 150, ""},
                                           RunOfDamage{"AtTheLimit", 100, 20,
                                                       ": the video ended after 20 of 150 frames"}),
                         [](const auto& info) { return std::string(info.param.name); });
