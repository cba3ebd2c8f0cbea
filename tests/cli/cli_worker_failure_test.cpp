// An exception escaping the work on one input is that input's failure, with
// the exception's text: the command goes on with the others and reports.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/velt_analyze.hpp"
#include "cli/velt_track.hpp"
#include "core/track/data_file.hpp"
#include "core/track/data_writer.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/tracks.hpp"
#include "fixtures/video_fixture.hpp"

namespace {

namespace fs = std::filesystem;

struct Thrown {
    std::string name;
    bool standard = true;  // a std::exception, or an int
    std::string text;      // what the failure line says after "path: "
    int jobs = 1;
};

// An int is not derived from std::exception, so a handler for that type alone would let the 7
// through. The 7 also carries no text to quote, so the table expects a fixed phrase for it.
void throw_as(const Thrown& thrown) {
    if (thrown.standard) throw std::runtime_error("the decoder broke");
    throw 7;
}

// The measuring suite takes the first two rows by position, so the rows with one job have to stay
// at the top; a row inserted above them changes what that suite runs.
const Thrown thrown_cases[] = {
    {"StdException", true, "the decoder broke", 1},
    {"Anything", false, "unknown failure", 1},
    {"StdExceptionTwoJobs", true, "the decoder broke", 2},
    {"AnythingTwoJobs", false, "unknown failure", 2},
};

// GoogleTest appends this to the test's name, so it must be unique within the suite and hold only
// letters, digits and underscores.
std::string name_of(const ::testing::TestParamInfo<Thrown>& info) { return info.param.name; }

// Compares whole lines, so extra words before or after the expected text count as a miss, where a
// plain find would accept them.
bool has_line(const std::string& text, const std::string& line) {
    std::istringstream in(text);
    for (std::string got; std::getline(in, got);) {
        if (got == line) return true;
    }
    return false;
}

velt::testing::VideoRecipe walking_blob(int frames) {
    velt::testing::VideoRecipe recipe;
    recipe.size = {96, 72};
    recipe.frame_count = frames;
    recipe.blobs.push_back({.start = {10, 20}, .legs = {{{85, 20}, frames}}});
    return recipe;
}

class TrackWorkerFailure : public ::testing::TestWithParam<Thrown> {};

TEST_P(TrackWorkerFailure, OtherVideosAreTrackedAndTheFailureReported) {
    const Thrown& thrown = GetParam();
    velt::testing::TempDir dir;
    const auto first = velt::testing::write_test_video(dir / "first.mkv", walking_blob(20));
    const auto broken = velt::testing::write_test_video(dir / "broken.mkv", walking_blob(20));
    const auto last = velt::testing::write_test_video(dir / "last.mkv", walking_blob(20));
    const std::string broken_path = broken.path().string();
    // The broken video stands in the middle: with one job, a run that went in argument order and
    // stopped at the failure would leave the last video without a data file.
    const std::vector<std::string> args = {"--jobs", std::to_string(thrown.jobs),
                                           first.path().string(), broken_path,
                                           last.path().string()};
    // Passed in as the tracking step. For the broken path it throws before track_video is reached;
    // the others get the real work, so their data files can be checked on disk. The match is on
    // the exact string given in args. With two jobs it may be called from two threads, and it only
    // reads what it captures.
    const auto track = [&](const velt::cli::CliOptions& options, const std::string& video,
                           const velt::RunCallbacks& callbacks,
                           const std::function<void(const std::string&)>& warn) {
        if (video == broken_path) throw_as(thrown);
        return velt::cli::track_video(options, video, callbacks, warn);
    };
    std::ostringstream out;
    std::ostringstream err;
    const std::atomic<bool> interrupt{false};
    ::testing::internal::CaptureStdout();
    // What reaches the process's own stdout is captured and dropped; the checks use the status,
    // err and the disk.
    const int status = velt::cli::run_velt_track(args, out, err, interrupt, false, track);
    ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(status, velt::cli::exit_not_tracked);
    EXPECT_TRUE(has_line(err.str(), broken_path + ": " + thrown.text)) << err.str();
    EXPECT_TRUE(fs::exists(velt::fname_to_data(first.path().string())));
    EXPECT_TRUE(fs::exists(velt::fname_to_data(last.path().string())));
    EXPECT_FALSE(fs::exists(velt::fname_to_data(broken_path)));
}

INSTANTIATE_TEST_SUITE_P(Thrown, TrackWorkerFailure, ::testing::ValuesIn(thrown_cases), name_of);

class AnalyzeWorkerFailure : public ::testing::TestWithParam<Thrown> {};

TEST_P(AnalyzeWorkerFailure, OtherFilesAreMeasuredAndTheFailureReported) {
    const Thrown& thrown = GetParam();
    velt::testing::TempDir dir;
    velt::HeaderFields fields;
    fields.frame_count = 4;
    fields.duration = 1.0;
    fields.coord_format = velt::default_template;
    const velt::Track track = velt::testing::track_of({{1, 1}, {2, 1}, {3, 1}, {4, 1}});
    std::vector<std::string> files;
    for (const char* name : {"a.data", "b.data", "c.data"}) {
        const fs::path path = dir / name;
        ASSERT_TRUE(velt::write_data_file(path, velt::compose_single(fields, track)).ok());
        files.push_back(path.string());
    }
    const std::string& broken = files[1];
    std::ostringstream out;
    std::ostringstream err;
    // The callback receives an input's path and measures nothing itself: returning lets the
    // command go on with that file, throwing makes the file fail.
    const int status = velt::cli::run_velt_analyze(files, out, err, [&](const std::string& input) {
        if (input == broken) throw_as(thrown);
    });

    EXPECT_EQ(status, velt::cli::exit_not_measured);
    EXPECT_TRUE(has_line(err.str(), broken + ": " + thrown.text)) << err.str();
    const std::string table = out.str();
    // The leading newline pins the path to the start of a row, so the same path inside another
    // line does not count.
    EXPECT_NE(table.find("\n" + files[0] + ",1,"), std::string::npos) << table;
    EXPECT_NE(table.find("\n" + files[2] + ",1,"), std::string::npos) << table;
    EXPECT_EQ(table.find("\n" + broken + ",1,"), std::string::npos) << table;
}

// velt-analyze takes no --jobs: the rows that differ only in it are left out.
INSTANTIATE_TEST_SUITE_P(Thrown, AnalyzeWorkerFailure,
                         ::testing::ValuesIn(thrown_cases, thrown_cases + 2), name_of);

}  // namespace
