/*
 * Runs the analysis command on small files made in temporary folders and checks its exit status,
 * messages and table text, mainly where an output meets an input or an input is unusual. Helpers
 * turn a track and a header into the text of a data file, a test writes it to its folder, and
 * run() hands back status, out and err together. Tests that compare a folder or file with its
 * earlier state record that state after set-up and before the run. Expected figures come from
 * tracks short or regular enough to work out by hand, at 0.1 s a frame. The last test leaves the
 * command aside and drives the ordered output from two threads.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/velt_analyze.hpp"
#include "cli/velt_analyze_output.hpp"
#include "core/analysis/study_table.hpp"
#include "core/common/file_io.hpp"
#include "core/track/data_file.hpp"
#include "core/track/data_writer.hpp"
#include "fixtures/analyze_run.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/tracks.hpp"
#include "fixtures/video_fixture.hpp"

using velt::testing::TempDir;
using velt::testing::track_of;

namespace {

namespace fs = std::filesystem;

using Outcome = velt::testing::AnalyzeOutcome;

Outcome run(const std::vector<std::string>& args) { return velt::testing::run_analyze(args); }

// Callers keep duration at a tenth of the frame count, so that one frame lasts 0.1 s and the
// expected times can be read off the track.
velt::HeaderFields header(int64_t frames, double duration, const std::string& units = "") {
    velt::HeaderFields fields;
    fields.frame_count = frames;
    fields.duration = duration;
    fields.units = units;
    // With units the coefficient is 1, so a distance keeps its pixel figure and just the unit
    // beside it changes; without units it is 0 and results come out in "pix".
    fields.coefficient = units.empty() ? 0.0 : 1.0;
    fields.coord_format = velt::default_template;
    return fields;
}

void write_data(const fs::path& path, const std::string& text) {
    // A failed ASSERT returns from this helper alone: the failure is recorded, but the calling
    // test goes on with its next line.
    ASSERT_TRUE(velt::write_file_atomic(path, text, fs::perms(0644)).ok()) << path;
}

std::string single(const velt::Track& track, const velt::HeaderFields& fields) {
    return velt::compose_single(fields, track);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline gives no extra empty line after a final newline, so the size of the result is the
    // header line plus the rows of a table.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every entry of `dir` with its type and content, to tell that nothing changed.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // Links are asked for first because is_regular_file follows them. Recording the target
        // instead of the content shows when a link has been replaced by a plain file holding the
        // same text.
        if (entry.is_symlink()) {
            entries[name] = "link to " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            auto text = velt::read_file(entry.path());
            entries[name] = text ? *text : "(unreadable)";
        } else {
            // The iterator does not descend, so a folder such as "r" is recorded by its presence
            // and not by its content.
            entries[name] = "(other)";
        }
    }
    return entries;
}

// A way of naming an input as an output; "<dir>" stands for the folder.
struct Overlap {
    // Becomes the name of the test case once other characters are turned into underscores, so two
    // entries must still differ after that.
    std::string what;
    std::vector<std::string> args;
};

class OutputOverInput : public ::testing::TestWithParam<Overlap> {};

}  // namespace

// Sets up one folder that serves all the cases, runs the command with the arguments of one case
// and expects a usage error, no table and an unchanged folder. The videos and pictures are plain
// text, so a run that tried to decode them first would end with another message.
TEST_P(OutputOverInput, IsRefusedBeforeAnythingIsReadOrWritten) {
    TempDir dir;
    const velt::Track track = track_of({{5, 5}, {15, 5}, {25, 5}});
    write_data(dir / "s.data", single(track, header(3, 0.3)));
    write_data(dir / "other.data", single(track, header(3, 0.3)));
    write_data(dir / "s.avi", "not really a video");
    // The mask is named without a folder and is found beside the zone file, which makes m.png an
    // input although the command line does not mention it.
    write_data(dir / "zones.txt", "m=m.png\n");
    write_data(dir / "m.png", "not really a picture");
    fs::create_symlink(dir / "s.data", dir / "link.csv");
    // Both links lead to s.data under another name, so comparing the text of the paths would not
    // reveal that the output is the input.
    fs::create_hard_link(dir / "s.data", dir / "hard.csv");
    // Inputs under the names of a report's files, in the folder itself or
    // reached through links from a report folder "r".
    write_data(dir / "charts.txt", "m=chart_2.png\n");
    write_data(dir / "chart_2.png", "not really a picture");
    write_data(dir / "t0001_a1_track.png", "not really a picture");
    fs::create_directories(dir / "r");
    // Takes the place of a picture for the second input, which is why its case passes two data
    // files. Writing through this name would change other.data.
    fs::create_hard_link(dir / "other.data", dir / "r" / "t0002_a1_heat.png");
    fs::create_symlink(dir / "zones.txt", dir / "r" / "heat_scale.png");
    // Taken after the last file is set up; anything created later would count as a change made by
    // the command.
    const auto before = snapshot(dir.path());

    std::vector<std::string> args;
    for (std::string arg : GetParam().args) {
        // Replaces the five characters of "<dir>" wherever they stand, since an argument can hold
        // them after a prefix: "m=<dir>/m.png" becomes "m=" and the full path.
        for (size_t at; (at = arg.find("<dir>")) != std::string::npos;) {
            arg.replace(at, 5, dir.path().string());
        }
        args.push_back(arg);
    }
    const Outcome outcome = run(args);
    EXPECT_EQ(outcome.status, velt::cli::exit_bad_usage) << outcome.err;
    EXPECT_TRUE(outcome.out.empty()) << outcome.out;
    // rfind with position 0 can match only at the start, so this is a test for the prefix.
    EXPECT_EQ(outcome.err.rfind("velt-analyze: ", 0), 0u) << outcome.err;
    // The first wording is for an output that falls on an input, the second for two outputs that
    // fall on each other, as with "t.csv" and "./t.csv".
    EXPECT_TRUE(outcome.err.find("would replace") != std::string::npos ||
                outcome.err.find("would write the same file") != std::string::npos)
        << outcome.err;
    EXPECT_EQ(snapshot(dir.path()), before) << "no file changed";
}

// The cases reach the same file by its own path, by another spelling, through links, and through
// files that the command works out for itself: the data file of a video, the masks a zone file
// names, the pictures of a report. --background takes a video and then the picture to write, so
// its second value is the output under test.
INSTANTIATE_TEST_SUITE_P(
    VeltAnalyze, OutputOverInput,
    ::testing::Values(
        Overlap{"table over its data file", {"--out", "<dir>/s.data", "<dir>/s.data"}},
        Overlap{"table over its video", {"--out", "<dir>/s.avi", "<dir>/s.avi"}},
        Overlap{"table over the video's data file", {"--out", "<dir>/s.data", "<dir>/s.avi"}},
        Overlap{"background over its video", {"--background", "<dir>/s.avi", "<dir>/s.avi"}},
        Overlap{"background over an input",
                {"--background", "<dir>/s.avi", "<dir>/other.data", "<dir>/other.data"}},
        Overlap{"visits over an input", {"--visits", "<dir>/s.data", "<dir>/s.data"}},
        Overlap{"table over the zone file",
                {"--zones", "<dir>/zones.txt", "--out", "<dir>/zones.txt", "<dir>/s.data"}},
        Overlap{"table over the other input",
                {"--out", "<dir>/other.data", "<dir>/s.data", "<dir>/other.data"}},
        Overlap{"table through a symbolic link", {"--out", "<dir>/link.csv", "<dir>/s.data"}},
        Overlap{"table through a hard link", {"--out", "<dir>/hard.csv", "<dir>/s.data"}},
        Overlap{"table and visits in one file",
                {"--out", "<dir>/t.csv", "--visits", "<dir>/./t.csv", "<dir>/s.data"}},
        Overlap{"table over a typed mask",
                {"--zone", "m=<dir>/m.png", "--out", "<dir>/m.png", "<dir>/s.data"}},
        Overlap{"table over a mask of the zone file",
                {"--zones", "<dir>/zones.txt", "--out", "<dir>/m.png", "<dir>/s.data"}},
        Overlap{"background over the video's track",
                {"--background", "<dir>/s.avi", "<dir>/s.data"}},
        Overlap{"report chart over a mask of the zone file",
                {"--report", "<dir>", "--zones", "<dir>/charts.txt", "<dir>/s.data"}},
        Overlap{"report track picture over a typed mask",
                {"--report", "<dir>", "--zone", "m=<dir>/t0001_a1_track.png", "<dir>/s.data"}},
        Overlap{"report heat map through a hard link to an input",
                {"--report", "<dir>/r", "<dir>/s.data", "<dir>/other.data"}},
        Overlap{"report scale through a symbolic link to the zone file",
                {"--report", "<dir>/r", "--zones", "<dir>/zones.txt", "<dir>/s.data"}}),
    [](const ::testing::TestParamInfo<Overlap>& info) {
        // GoogleTest accepts just letters, digits and underscores here: "table over its video"
        // becomes "table_over_its_video". The cast is needed because isalnum is undefined for
        // negative char values.
        std::string name;
        for (char c : info.param.what)
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// Compares whole messages, where the parameterised cases look for a fragment, so that both the
// output and the input it would replace are named by path.
TEST(VeltAnalyze, AReportOrBackgroundOverAnInputIsRefusedNamingBoth) {
    TempDir dir;
    const std::string data = (dir / "s.data").string();
    write_data(data, single(track_of({{5, 5}, {15, 5}}), header(2, 0.2)));
    write_data(dir / "s.avi", "not really a video");
    write_data(dir / "charts.txt", "m=chart_2.png\n");
    write_data(dir / "chart_2.png", "not really a picture");
    const std::string chart = (dir / "chart_2.png").string();
    const Outcome chart_over_mask =
        run({"--report", dir.path().string(), "--zones", (dir / "charts.txt").string(), data});
    EXPECT_EQ(chart_over_mask.status, velt::cli::exit_bad_usage);
    EXPECT_EQ(chart_over_mask.err,
              "velt-analyze: --report " + chart + " would replace the mask " + chart + "\n");
    // The mask's content and the absent index.html together show that the refusal comes before the
    // first file of the report.
    EXPECT_EQ(velt::read_file(chart).value(), "not really a picture");
    EXPECT_FALSE(fs::exists(dir / "index.html")) << "nothing is written";

    const std::string video = (dir / "s.avi").string();
    // The picture's destination is s.data, which is both an input and the data file belonging to
    // s.avi; the message describes it by the second role.
    const Outcome picture_over_track = run({"--background", video, data});
    EXPECT_EQ(picture_over_track.status, velt::cli::exit_bad_usage);
    EXPECT_EQ(picture_over_track.err, "velt-analyze: the background picture " + data +
                                          " would replace the data file " + data + " of " + video +
                                          "\n");
    EXPECT_EQ(velt::read_file(data).value(), single(track_of({{5, 5}, {15, 5}}), header(2, 0.2)));

    // The pictures of an earlier report in the inputs' folder are no inputs:
    // a second report replaces them.
    for (int run_number = 0; run_number < 2; ++run_number) {
        // The second round finds the first round's pictures under the names it is about to write.
        // Refusing whatever already exists would make this round fail.
        const Outcome outcome = run({"--report", dir.path().string(), data});
        EXPECT_EQ(outcome.status, velt::cli::exit_measured) << run_number << ": " << outcome.err;
    }
    EXPECT_TRUE(fs::exists(dir / "t0001_a1_track.png"));
}

// A file found beside the data file is protected if it is a video, even though the command line
// names it only as the output; a table from an earlier run is not.
TEST(VeltAnalyze, TheVideoBesideADataFileIsNeverReplacedButAnOldTableIs) {
    TempDir dir;
    velt::testing::VideoRecipe recipe;
    recipe.size = {48, 36};
    recipe.frame_count = 4;
    const auto video = velt::testing::write_test_video(dir / "clip.mkv", recipe);
    const std::string data = (dir / "clip.data").string();
    write_data(data, single(track_of({{5, 5}, {15, 5}}), header(2, 0.2)));
    auto before = velt::read_file(video.path());
    // Has to stop the test on failure, because the content is dereferenced further down.
    ASSERT_TRUE(before.ok());
    const Outcome refused = run({"--out", video.path().string(), data});
    EXPECT_EQ(refused.status, velt::cli::exit_bad_usage);
    EXPECT_EQ(refused.err, "velt-analyze: --out " + video.path().string() +
                               " would replace the video " + video.path().string() + " beside " +
                               data + "\n");
    EXPECT_EQ(velt::read_file(video.path()).value(), *before);

    // Without a video, the table an earlier run left beside the data file
    // is what video_for_data finds: it is written again.
    TempDir other;
    const std::string alone = (other / "trial.data").string();
    write_data(alone, single(track_of({{5, 5}, {15, 5}}), header(2, 0.2)));
    const std::string table = (other / "trial.csv").string();
    for (int run_number = 0; run_number < 2; ++run_number) {
        const Outcome outcome = run({"--out", table, alone});
        EXPECT_EQ(outcome.status, velt::cli::exit_measured) << outcome.err;
    }
    // One header line and three arena rows (time, distance, mean speed). Appending to the old
    // table instead of replacing it would give more than four.
    EXPECT_EQ(lines_of(velt::read_file(table).value()).size(), 4u);
}

// Opening a named pipe for reading normally blocks until someone writes, and nobody does here. A
// command that opened it in the plain way would hang this test rather than fail it.
TEST(VeltAnalyze, PipesAndFoldersAreRefusedWithoutWaiting) {
    TempDir dir;
    write_data(dir / "s.data", single(track_of({{5, 5}, {15, 5}}), header(2, 0.2)));
    ASSERT_EQ(::mkfifo((dir / "pipe.data").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir / "zones.txt").c_str(), 0600), 0);
    fs::create_directories(dir / "folder");
    const std::string data = (dir / "s.data").string();

    // The good file comes first, so its rows must survive the failure of the second. A data file
    // that cannot be read costs only its own rows, while a faulty zone argument below stops the
    // whole run.
    const Outcome piped = run({data, (dir / "pipe.data").string()});
    EXPECT_EQ(piped.status, velt::cli::exit_not_measured);
    EXPECT_EQ(piped.err, (dir / "pipe.data").string() + ": open " + (dir / "pipe.data").string() +
                             ": a named pipe, not a regular file\n");
    EXPECT_EQ(lines_of(piped.out).size(), 1u + 3) << "the other file is measured";

    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"--zones", (dir / "zones.txt").string(), data}, "a named pipe, not a regular file"},
        {{"--zone", "m=" + (dir / "pipe.png").string(), "--size", "40x30", data},
         "a named pipe, not a regular file"},
        {{"--zones", (dir / "folder").string(), data}, "a folder, not a regular file"},
    };
    for (const auto& [args, reason] : refused) {
        const Outcome outcome = run(args);
        EXPECT_EQ(outcome.status, velt::cli::exit_bad_usage) << reason;
        EXPECT_NE(outcome.err.find(reason), std::string::npos) << outcome.err;
        EXPECT_TRUE(outcome.out.empty());
    }
}

TEST(VeltAnalyze, AnOutputThatIsADeviceOrAPipeIsWrittenIntoAndNeverReplaced) {
    TempDir dir;
    const std::string data = (dir / "s.data").string();
    write_data(data, single(track_of({{5, 5}, {15, 5}}), header(2, 0.2)));
    // Its standard output is the text that the pipe must receive later on.
    const Outcome alone = run({data});
    ASSERT_EQ(alone.status, velt::cli::exit_measured) << alone.err;

    // Two outputs on one path are refused by the same rule as for plain files, although the device
    // would discard both.
    const Outcome null = run({"--out", "/dev/null", "--visits", "/dev/null", data});
    EXPECT_EQ(null.status, velt::cli::exit_bad_usage) << "two outputs in one file";
    const Outcome discarded = run({"--out", "/dev/null", data});
    EXPECT_EQ(discarded.status, velt::cli::exit_measured) << discarded.err;
    EXPECT_TRUE(discarded.out.empty());
    // The keyword struct is needed because stat is also the name of a function. The variable is
    // used again for the checks below.
    struct stat st {};
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    // Writing a temporary file and renaming it over the path would leave a regular file here, so
    // the file type tells whether the output was written into.
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "/dev/null is still a device";
    // Writes to this device fail as if the disk were full, which tests the report of a failed
    // write. Not every system has it, hence the check.
    if (fs::exists("/dev/full")) {
        const Outcome full = run({"--out", "/dev/full", data});
        EXPECT_EQ(full.status, velt::cli::exit_not_measured);
        EXPECT_NE(full.err.find("/dev/full"), std::string::npos) << full.err;
        ASSERT_EQ(::stat("/dev/full", &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode)) << "/dev/full is still a device";
    }

    const fs::path fifo = dir / "table.pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // A pipe needs a reader at its other end while the command writes, and the run below occupies
    // this thread, so reading is done in a second one.
    std::thread reader([&] {
        auto text = velt::read_file(fifo);
        if (text) received = *text;
    });
    const Outcome piped = run({"--out", fifo.string(), data});
    // Ends the reader's wait should nothing have been written.
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    // If the reader is still waiting, the open succeeds and closing it gives the reader an end of
    // file. If the reader has already finished, the non-blocking open fails and there is nothing
    // to close.
    if (fd >= 0) ::close(fd);
    // received belongs to the reader until this join; reading it earlier would be a data race.
    reader.join();
    EXPECT_EQ(piped.status, velt::cli::exit_measured) << piped.err;
    EXPECT_EQ(received, alone.out);
    EXPECT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The middle x is the largest signed 64-bit value. The file text is written by hand because
// cv::Point holds plain ints and could not carry it.
TEST(VeltAnalyze, AHugeCoordinateIsOutsideEveryZone) {
    TempDir dir;
    const std::string data = (dir / "far.data").string();
    write_data(data,
               "Frames: 3\nDuration: 0.300\nVersion: v2\nFormat: {frame_n}: {x} {y} {delta, f3}\n"
               "[\n1: 15 5 1.000\n2: 9223372036854775807 5 1.000\n3: 16 5 1.000\n]");
    const std::string other = (dir / "other.data").string();
    write_data(other, single(track_of({{5, 5}, {15, 5}}), header(2, 0.2)));
    const Outcome outcome = run(
        {"--zone", "box=10,0 20,0 20,10 10,10", "--grid", "2x2", "--size", "40x30", data, other});
    ASSERT_EQ(outcome.status, velt::cli::exit_measured) << outcome.err;
    const auto lines = lines_of(outcome.out);
    // One header line and 13 rows for each of the two files: three for the arena and ten from the
    // box and the 2x2 grid.
    EXPECT_EQ(lines.size(), 1u + 2 * (3 + 6 + 4));
    // Frames 1 and 3, at x 15 and 16, lie in the box and frame 2 does not: two frames of 0.1 s,
    // and two entries because the animal leaves in between.
    EXPECT_NE(outcome.out.find(data + ",1,box,0,0.3,time_s,0.2,s"), std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find(data + ",1,box,0,0.3,entries,2,count"), std::string::npos);
}

// Each side is just within the limit of 32767, but 32767 x 32767 is 1073676289 pixels, far over
// 67108864, so it is the total that is refused.
TEST(VeltAnalyze, AMaskLargerThanTheBoundIsRefusedFromItsHeader) {
    TempDir dir;
    // A PNG signature and an IHDR chunk promising 32767 x 32767 pixels.
    std::string png("\x89PNG\r\n\x1a\n", 8);
    png += std::string("\0\0\0\x0d", 4) + "IHDR";
    png += std::string("\0\0\x7f\xff\0\0\x7f\xff\x08\0\0\0\0", 13);
    // Four zero bytes fill the place of the checksum and no pixel data follows, so the size in the
    // message can only come from the header.
    png += std::string(4, '\0');
    const std::string mask = (dir / "huge.png").string();
    write_data(mask, png);
    const std::string data = (dir / "s.data").string();
    write_data(data, single(track_of({{5, 5}, {15, 5}}), header(2, 0.2)));
    const Outcome outcome = run({"--zone", "m=" + mask, data});
    EXPECT_EQ(outcome.status, velt::cli::exit_bad_usage);
    EXPECT_EQ(outcome.err, "velt-analyze: " + mask +
                               ": the picture is 32767x32767 pixels; a mask may have at most "
                               "32767 on a side and 67108864 in all\n");
}

TEST(VeltAnalyze, FileFaultsAreNamed) {
    TempDir dir;
    const std::string data = (dir / "s.data").string();
    write_data(data, single(track_of({{5, 5}, {15, 5}}), header(2, 0.2)));
    // A grid that does not fit the picture counts against the file and not as bad usage, unlike a
    // mask that is too large.
    const Outcome fine = run({"--grid", "1000x1000", "--size", "320x240", data});
    EXPECT_EQ(fine.status, velt::cli::exit_not_measured);
    EXPECT_EQ(fine.err, data +
                            ": the grid of 1000x1000 cells is finer than the 320x240 picture: "
                            "at most one column per pixel of its width and one row per pixel "
                            "of its height\n");

    const std::string empty = (dir / "none.data").string();
    // An empty list of tracks gives a header with no coordinates after it, which must be reported
    // rather than measured as zero.
    write_data(empty, velt::compose_multiple(header(10, 1.0), {}));
    const Outcome none = run({empty});
    EXPECT_EQ(none.status, velt::cli::exit_not_measured);
    EXPECT_EQ(none.err, empty + ": the multi-animal file holds no block of coordinates\n");

    // "µm" written by an older program in Latin-1 reaches the table as UTF-8.
    const std::string latin = (dir / "latin.data").string();
    write_data(latin, single(track_of({{5, 5}, {15, 5}}), header(2, 0.2, "\xb5m")));
    const Outcome units = run({latin});
    ASSERT_EQ(units.status, velt::cli::exit_measured) << units.err;
    // The step from (5,5) to (15,5) is 10 long and the coefficient is 1. Over 0.2 s that makes the
    // speed of 50 below. The Latin-1 byte b5 must come out as the two bytes c2 b5.
    EXPECT_NE(units.out.find(",distance,10,\xc2\xb5m\n"), std::string::npos) << units.out;
    EXPECT_NE(units.out.find(",mean_speed,50,\xc2\xb5m/s\n"), std::string::npos) << units.out;
    // Text that is already UTF-8 must not be converted a second time, which would turn its two
    // bytes into four.
    EXPECT_EQ(velt::as_utf8("\xc2\xb5m"), "\xc2\xb5m") << "valid UTF-8 stays as it is";
}

// Each bin is 7.95 s long, which is 79.5 frames, so every other border falls between two frames
// and the bins hold 80 and 79 frames by turns.
TEST(VeltAnalyze, EqualBinsCountEachFrameOnceAndPrintRoundFigures) {
    TempDir dir;
    std::vector<cv::Point> points;
    // x runs from 10 to 29 again and again, so no frame lies at (0,0), where leading frames would
    // be left out.
    for (int i = 0; i < 795; ++i) points.push_back({10 + i % 20, 10});
    const std::string data = (dir / "long.data").string();
    write_data(data, single(track_of(points), header(795, 79.5)));
    const Outcome outcome = run({"--bins", "10", data});
    ASSERT_EQ(outcome.status, velt::cli::exit_measured) << outcome.err;
    std::vector<std::string> times;
    for (const std::string& line : lines_of(outcome.out)) {
        if (line.find(",time_s,") != std::string::npos) times.push_back(line);
    }
    ASSERT_EQ(times.size(), 10u);
    // Frames 0 to 79 start before 7.95 s: 80 frames, 8 s. Frames 80 to 158 fill the next bin with
    // 7.9 s, and frame 159, at exactly 15.9 s, belongs to the bin after it. Rounding errors in the
    // sums must not show in the printed figures.
    EXPECT_EQ(times[0], data + ",1,arena,0,7.95,time_s,8,s");
    EXPECT_EQ(times[1], data + ",1,arena,7.95,15.9,time_s,7.9,s");
    EXPECT_EQ(times[3], data + ",1,arena,23.85,31.8,time_s,7.9,s");
    EXPECT_EQ(times[9], data + ",1,arena,71.55,79.5,time_s,7.9,s");
}

TEST(VeltAnalyze, LeadingFramesAtTheCornerAreLeftOutAndCounted) {
    TempDir dir;
    std::vector<cv::Point> points(3, {0, 0});
    // Each step is 3 across and 4 down, so 5 long, and the two make the distance of 10. The leap
    // from (0,0) to (30,20) must not be added.
    points.insert(points.end(), {{30, 20}, {33, 24}, {36, 28}});
    const std::string data = (dir / "late.data").string();
    write_data(data, single(track_of(points), header(6, 0.6)));
    // The zone covers the corner on purpose: if the three leading frames counted, it would show
    // 0.3 s instead of 0.
    const Outcome outcome = run({"--zone", "corner=0,0 5,0 5,5 0,5", "--size", "40x30", data});
    ASSERT_EQ(outcome.status, velt::cli::exit_measured) << outcome.err;
    EXPECT_EQ(outcome.err,
              data +
                  ": animal 1: the first 3 frames, before the animal was first found, are "
                  "left out\n");
    const auto lines = lines_of(outcome.out);
    ASSERT_GE(lines.size(), 5u);
    // The range still covers the full 0.6 s of the recording, while the time is that of the three
    // frames that remain.
    EXPECT_EQ(lines[1], data + ",1,arena,0,0.6,time_s,0.3,s");
    EXPECT_EQ(lines[2], data + ",1,arena,0,0.6,distance,10,pix");
    EXPECT_EQ(lines[4], data + ",1,corner,0,0.6,time_s,0,s");
}

TEST(VeltAnalyze, RowsOfInputsFinishedOutOfOrderComeOutInInputOrder) {
    std::ostringstream table;
    std::ostringstream err;
    velt::cli::TableOutput output(table);
    // Nothing may be kept: the second input waits for its turn at once.
    velt::cli::InputOrder order(output, nullptr, err, 0);
    // The second input starts on its own thread because its first pass may wait until the first
    // input is finished. Calling it from the main thread before that would never return.
    std::thread second([&] {
        velt::cli::InputPart part;
        part.table = "second 1\n";
        order.pass(1, part);
        // Adding to the text works because pass has taken the rows already handed over; if they
        // were left in part, "second 1" would appear twice in the table.
        part.table += "second 2\n";
        part.messages = "second: note\n";
        order.finish(1, part);
    });
    velt::cli::InputPart part;
    part.table = "first 1\n";
    order.pass(0, part);
    part.table = "first 2\n";
    // A failed input keeps the rows it has already delivered and still gives up its turn; the
    // failure shows in its message and in all_measured.
    part.failed = true;
    part.messages = "first: failed\n";
    order.finish(0, part);
    // The join must come after finish(0), for which the second thread may be waiting, and before
    // the streams are read.
    second.join();
    EXPECT_EQ(table.str(), "first 1\nfirst 2\nsecond 1\nsecond 2\n");
    EXPECT_EQ(err.str(), "first: failed\nsecond: note\n");
    EXPECT_FALSE(order.all_measured());
}
