// velt-track --animals: the multi-animal tracker from the command line.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_options.hpp"
#include "cli/velt_track.hpp"
#include "core/common/file_io.hpp"
#include "core/track/data_file.hpp"
#include "core/tracking/multi_tracker.hpp"
#include "core/tracking/tracking_run.hpp"
#include "core/vid/background.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/track_run.hpp"
#include "fixtures/video_fixture.hpp"

using velt::testing::TempDir;
using velt::testing::TestVideo;
using velt::testing::VideoRecipe;

namespace {

// The animals walk in opposite directions on rows 12 and 60, so they stay 48 pixels apart even
// where they pass each other halfway.
VideoRecipe two_walking() {
    VideoRecipe recipe;
    recipe.size = {96, 72};
    recipe.frame_count = 24;
    recipe.blobs.push_back({.start = {10, 12}, .legs = {{{85, 12}, 24}}});
    recipe.blobs.push_back({.start = {85, 60}, .legs = {{{10, 60}, 24}}});
    return recipe;
}

velt::testing::TrackOutcome run(const std::vector<std::string>& args) {
    return velt::testing::run_track(args);
}

// An unreadable file gives a marker instead of an error, so the comparison that follows fails and
// prints it.
std::string text_of(const std::string& path) {
    auto text = velt::read_file(path);
    return text.ok() ? *text : std::string("<unreadable>");
}

}  // namespace

TEST(VeltTrackAnimals, TwoOrMoreTakeTheMultiAnimalDefaultsAndOthersKeepTheirs) {
    // Asking for several animals changes two defaults together: blur becomes 6 and the threshold
    // fraction 0.
    auto many = velt::cli::parse_cli(std::vector<std::string>{"--animals", "3", "a.avi"});
    ASSERT_TRUE(many.ok()) << many.error();
    EXPECT_EQ(many->params.animals, 3);
    EXPECT_EQ(many->params.blur, 6);
    EXPECT_EQ(many->params.fraction, 0.0);

    // A value given by the user wins over the multi-animal default on either side of the option:
    // here the threshold stands before --animals and the blur after it. The defaults must
    // therefore not overwrite what was already read.
    auto given = velt::cli::parse_cli(
        std::vector<std::string>{"--threshold=0.3", "--animals=2", "--blur", "4", "a.avi"});
    ASSERT_TRUE(given.ok()) << given.error();
    EXPECT_EQ(given->params.blur, 4);
    EXPECT_EQ(given->params.fraction, 0.3);

    // One animal is the ordinary tracker, so naming the option with 1 leaves blur at 5 and the
    // fraction at 0.25.
    auto one = velt::cli::parse_cli(std::vector<std::string>{"--animals", "1", "a.avi"});
    ASSERT_TRUE(one.ok()) << one.error();
    EXPECT_EQ(one->params.blur, 5);
    EXPECT_EQ(one->params.fraction, 0.25);
}

TEST(VeltTrackAnimals, RefusedWithExitStatusTwo) {
    // Out of range (0, -1, 1001), not a number, or combined with an option that several animals do
    // not go with. a.avi is not created here, so these have to fail on the arguments themselves.
    const std::vector<std::vector<std::string>> refused = {
        {"--animals", "0", "a.avi"},
        {"--animals", "-1", "a.avi"},
        {"--animals", "two", "a.avi"},
        {"--animals", "1001", "a.avi"},
        {"--animals", "2", "--method", "differential", "a.avi"},
        {"--animals", "2", "--format", "{frame_n} {x} {y}", "a.avi"},
    };
    for (const auto& args : refused) {
        const velt::testing::TrackOutcome outcome = run(args);
        EXPECT_EQ(outcome.status, velt::cli::exit_usage) << args[1] << " " << args[2];
        // The message has to name --animals even when the clash is with --method or --format.
        EXPECT_NE(outcome.err.find("--animals"), std::string::npos) << outcome.err;
    }
}

TEST(VeltTrackAnimals, HelpSaysWhatTheOptionDoes) {
    // The help text repeats the defaults checked above, so a change to blur 6 or threshold 0 has
    // to be made in both places.
    const velt::testing::TrackOutcome help = run({"--help"});
    EXPECT_EQ(help.status, velt::cli::exit_tracked);
    for (const char* part : {"--animals N", "blur 6 and threshold 0", "Pairwise >"}) {
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    }
}

TEST(VeltTrackAnimals, WritesTheFileOfTheMultiAnimalTracker) {
    TempDir dir;
    const TestVideo video = velt::testing::write_test_video(dir / "pair.mkv", two_walking());
    const std::string path = video.path().string();
    const velt::testing::TrackOutcome outcome = run({"--quiet", "--animals", "2", path});
    ASSERT_EQ(outcome.status, velt::cli::exit_tracked) << outcome.err;
    const std::string written = text_of(velt::fname_to_data(path));
    EXPECT_NE(written.find("\nVersion: v2-m\n"), std::string::npos) << written;
    // The count closes the header, and the first block after the bracket begins with the number of
    // its animal.
    EXPECT_NE(written.find("\nAnimals: 2\n[\n1: "), std::string::npos) << written;

    // The same video tracked in this process with the form's defaults.
    const std::string copy = (dir / "copy.mkv").string();
    // The direct run gets its own copy under another name. As the two texts are compared whole,
    // nothing in a data file may depend on the path of its video.
    std::filesystem::copy_file(path, copy);
    velt::RunInput input;
    input.video_path = copy;
    input.params.animals = 2;
    input.params.blur = 6;
    input.params.fraction = 0.0;
    // The background comes as a function that the tracker calls. Its cache lives inside that
    // function, so the background is made anew from the copy and shares nothing with the command's
    // run.
    const velt::RunResult direct = velt::process_multiple(input,
                                                          [&copy] {
                                                              velt::BackgroundCache cache;
                                                              return velt::get_bg_mul(cache, copy);
                                                          },
                                                          {});
    ASSERT_TRUE(direct.ok()) << direct.failure();
    EXPECT_EQ(written, direct.data_text);
}
