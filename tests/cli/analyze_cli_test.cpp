/*
 * Tests the velt-analyze command from its arguments to its CSV tables, messages and exit status. A
 * test that needs files writes them into its own temporary folder, calls run, and compares the
 * status, output and error text it gets back. Two tests also start the built program through
 * run_program: one checks that standard output holds the table alone, the other has Python read
 * the table back. Many expected row counts rest on one rule: per animal and bin there are 3 rows
 * for the arena, 6 for a zone and 1 for a grid cell.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <opencv2/imgcodecs.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/velt_analyze.hpp"
#include "cli/velt_analyze_options.hpp"
#include "core/analysis/png_path.hpp"
#include "core/analysis/study_table.hpp"
#include "core/analysis/zone_stats.hpp"
#include "core/common/file_io.hpp"
#include "core/track/data_file.hpp"
#include "core/track/data_writer.hpp"
#include "core/vid/background.hpp"
#include "fixtures/analyze_run.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/tracks.hpp"
#include "fixtures/video_fixture.hpp"

// The POSIX headers need not declare this variable, so the program does; run_program hands it on
// to give the child the test's own environment.
extern char** environ;

using velt::testing::TempDir;
using velt::testing::track_of;

namespace {

namespace fs = std::filesystem;

using Outcome = velt::testing::AnalyzeOutcome;

Outcome run(const std::vector<std::string>& args) { return velt::testing::run_analyze(args); }

// A line break at the end adds no empty line: "a\nb\n" gives two lines and an empty text gives
// none. The size is therefore the header plus the rows, and the tests count on that.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Frames and duration together set the time of a frame: 10 frames in 1.0 s make 0.1 s each. Units
// and coefficient stay empty and zero unless a test wants distances in a real unit, as with "cm"
// and 0.5, where one pixel counts as half a centimetre.
velt::HeaderFields header(int64_t frames, double duration, const std::string& units = "",
                          double coefficient = 0.0) {
    velt::HeaderFields fields;
    fields.frame_count = frames;
    fields.duration = duration;
    fields.units = units;
    fields.coefficient = coefficient;
    fields.coord_format = velt::default_template;
    return fields;
}

std::string write_single(const fs::path& path, const velt::Track& track,
                         const velt::HeaderFields& fields) {
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot stand in a
    // function that returns one.
    EXPECT_TRUE(velt::write_data_file(path, velt::compose_single(fields, track)).ok());
    return path.string();
}

// Along row 5 of a 40 x 30 picture: out, in, in, out, in, in, in, out, out,
// in for the zone "box" (columns 10 … 20, rows 0 … 10).
velt::Track hand_track() {
    std::vector<cv::Point> points;
    // With y fixed, a step is as long as the change in x: 10, 1, 9, 10, 1, 1, 12, 0 and 10 pixels,
    // 54 in all. The distances expected from this track are sums of these steps times the
    // coefficient.
    for (int x : {5, 15, 14, 5, 15, 16, 17, 5, 5, 15}) points.push_back({x, 5});
    return track_of(points);
}
// The outline belongs to the zone, so the box is 11 x 11 = 121 pixels, the divisor of the coverage
// values.
const std::string box = "box=10,0 20,0 20,10 10,10";

// A track wandering over the 40 x 30 picture.
velt::Track wandering(size_t n, int seed) {
    std::vector<cv::Point> points;
    cv::RNG rng(static_cast<uint64_t>(seed));
    // uniform leaves out its upper bound, so x stays in 0 to 39 and y in 0 to 29, inside the
    // picture. The same seed gives the same track on every run, and tests use different seeds
    // where the tracks must differ.
    for (size_t i = 0; i < n; ++i) points.push_back({rng.uniform(0, 40), rng.uniform(0, 30)});
    return track_of(points);
}

// The rows of `table` (its header left out) whose file is `file` and animal `animal`.
std::vector<std::string> rows_of(const std::string& table, const std::string& file,
                                 const std::string& animal) {
    std::vector<std::string> rows;
    for (const std::string& line : lines_of(table)) {
        // A match at position 0 means that the line starts with the key. The comma after the
        // animal keeps animal 1 from taking the rows of animal 10. The name is compared as it
        // stands in the table, so a file whose name gets quoted has to be passed with its quotes.
        if (line.rfind(file + "," + animal + ",", 0) == 0) rows.push_back(line);
    }
    return rows;
}

}  // namespace

// Declared ahead for the tests that stand before its definition. Both declaration and definition
// are outside the unnamed namespace; with only one of them inside, calls would be ambiguous
// between two functions.
int run_program(const std::string& program, std::vector<std::string> args,
                const std::string& out_path);

TEST(VeltAnalyze, HelpPrintsTheUsage) {
    const Outcome outcome = run({"--help"});
    EXPECT_EQ(outcome.status, velt::cli::exit_measured);
    EXPECT_EQ(outcome.out, velt::cli::analyze_usage_text());
    EXPECT_TRUE(outcome.err.empty());
}

// Runs one bad command line after another and expects the usage status, a message that starts with
// the given text, and no output. Nearly every case names a data file that reads well, so that the
// option under test is the only thing left to refuse.
TEST(VeltAnalyze, BadArgumentsExitWithTwo) {
    TempDir dir;
    const std::string data = write_single(dir / "a.data", hand_track(), header(10, 1.0));
    const std::string missing = (dir / "missing.txt").string();
    const std::string not_picture = (dir / "text.png").string();
    ASSERT_TRUE(velt::write_file_atomic(not_picture, "hello", fs::perms(0644)).ok());
    // Pairs of arguments and the start of the expected message. Some values stand just past a
    // limit, such as 100001 bins or a grid 1001 wide. The case with 100000 bins and a 1000x1000
    // grid keeps to the limit of each option and is refused for the two together. In "a=1,1 2" the
    // text has 7 characters, so character 8 is the place just after its end, where the comma after
    // the 2 is missing. A zone whose value is a file name is read as a mask, which is why a
    // missing or unreadable picture is a usage error too.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--bins", "0", data}, "Bins must be a whole number from 1 to 100000, not \"0\""},
        {{"--bins", "100001", data}, "Bins must be a whole number from 1 to 100000"},
        {{"--bins", "many", data}, "Bins must be a whole number"},
        {{"--bin-seconds", "0", data}, "Bin seconds must be a number above 0"},
        {{"--bin-seconds", "nan", data}, "Bin seconds must be a number above 0"},
        {{"--bins", "2", "--bin-seconds", "3", data}, "--bins and --bin-seconds cannot"},
        {{"--grid", "0x3", data}, "The grid must be CxR"},
        {{"--grid", "1001x1", data}, "The grid must be CxR"},
        {{"--grid", "4", data}, "The grid must be CxR"},
        {{"--min-stay", "-1", data}, "Min stay must be a whole number of frames"},
        {{"--animal", "0", data}, "The animal must be a whole number from 1"},
        {{"--size", "40000x10", data}, "The picture size must be WxH"},
        {{"--size", "20000x20000", data}, "The picture size must be WxH"},
        {{"--zone", "a=1,1 2", data}, "--zone \"a=1,1 2\": character 8: \",\" was expected"},
        {{"--zone", "arena=1,1", data}, "the zone name \"arena\" is kept"},
        {{"--zone", "a=1,1", "--zone", "a=2,2", data}, "two zones are named \"a\""},
        {{"--zones", missing, data}, missing + ": "},
        {{"--zone", "m=" + missing + ".png", data}, "open " + missing + ".png: "},
        {{"--zone", "m=" + not_picture, data}, not_picture + ": cannot be read as a picture"},
        {{"--bins", "100000", "--grid", "1000x1000", data}, "100000 bins with 0 zones"},
        {{"--background", data}, "--background needs a video and a PNG file name"},
        {{"--nonsense", data}, "unknown option --nonsense"},
        {{}, "no data file or video given"},
    };
    for (const auto& [args, message] : cases) {
        const Outcome outcome = run(args);
        EXPECT_EQ(outcome.status, velt::cli::exit_bad_usage) << message;
        // Only the start is compared, since the text after it can hold the system's own wording,
        // as for a file that cannot be opened.
        EXPECT_EQ(outcome.err.rfind("velt-analyze: " + message, 0), 0u)
            << "expected " << message << "\ngot " << outcome.err;
        EXPECT_TRUE(outcome.out.empty()) << message;
    }
}

// Checks the numbers themselves, on a track short enough to work out on paper: first the table in
// two bins together with the list of visits, then the visits again with a minimum stay. A change
// to how steps, visits or coverage are counted shows up here first.
TEST(VeltAnalyze, HandMadeTrackGivesTheHandComputedTable) {
    TempDir dir;
    const std::string data =
        write_single(dir / "t, 1.data", hand_track(), header(10, 1.0, "cm", 0.5));
    const std::string visits = (dir / "visits.csv").string();
    const Outcome outcome =
        run({"--zone", box, "--size", "40x30", "--bins", "2", "--visits", visits, data});
    EXPECT_EQ(outcome.status, velt::cli::exit_measured) << outcome.err;
    EXPECT_TRUE(outcome.err.empty()) << outcome.err;
    // The file name holds a comma, so the tables must put it in quotes, and the expected rows
    // carry them as well.
    const std::string file = "\"" + data + "\"";
    // First bin, frames 1 to 5. Frames 2, 3 and 5 are inside: 0.3 s in two visits, a mean of 0.15
    // s, and the first entry after 0.1 s. Distance takes only steps with both ends inside, 2 to 3
    // and 5 to 6, which is 2 pixels or 1 cm. The path crosses columns 10 to 15 of row 5, 6 of the
    // 121 pixels.
    const std::string box_1 = file + ",1,box,0,0.5,";
    // Second bin, frames 6 to 10, with 6, 7 and 10 inside. The visit begun at frame 5 runs across
    // the bin's edge and counts as an entry here too, with latency 0, so the bins add up to 4
    // entries for 3 visits. The way from column 17 back to 5 covers columns 10 to 17, 8 pixels.
    const std::string box_2 = file + ",1,box,0.5,1,";
    // A step belongs to the bin of the frame it starts from. The first bin takes 10 + 1 + 9 + 10 +
    // 1 = 31 pixels, 15.5 cm at 0.5 cm a pixel, and the second 1 + 12 + 0 + 10 = 23, or 11.5 cm.
    // Divided by the 0.5 s of a bin, they give the speeds 31 and 23.
    const std::vector<std::string> expected = {
        "file,animal,zone,bin_start_s,bin_end_s,measure,value,unit",
        file + ",1,arena,0,0.5,time_s,0.5,s",
        file + ",1,arena,0,0.5,distance,15.5,cm",
        file + ",1,arena,0,0.5,mean_speed,31,cm/s",
        file + ",1,arena,0.5,1,time_s,0.5,s",
        file + ",1,arena,0.5,1,distance,11.5,cm",
        file + ",1,arena,0.5,1,mean_speed,23,cm/s",
        box_1 + "time_s,0.3,s",
        box_1 + "latency_s,0.1,s",
        box_1 + "entries,2,count",
        box_1 + "mean_visit_s,0.15,s",
        box_1 + "distance,1,cm",
        box_1 + "coverage_percent," + velt::csv_number(100.0 * 6 / 121) + ",%",
        box_2 + "time_s,0.3,s",
        box_2 + "latency_s,0,s",
        box_2 + "entries,2,count",
        box_2 + "mean_visit_s,0.15,s",
        box_2 + "distance,0.5,cm",
        box_2 + "coverage_percent," + velt::csv_number(100.0 * 8 / 121) + ",%",
    };
    EXPECT_EQ(lines_of(outcome.out), expected);

    auto visit_text = velt::read_file(visits);
    ASSERT_TRUE(visit_text.ok());
    // Visits are listed whole, not cut at the bins. The exit frame is the first one outside again,
    // so 2 to 4 lasts two frames or 0.2 s, and frame 2 starts at (2 - 1) / 10 = 0.1 s. The last
    // visit is still open when the track ends: its exit field is empty, and its single frame gives
    // 0.1 s and no distance.
    EXPECT_EQ(lines_of(*visit_text), (std::vector<std::string>{
                                         "file,animal,zone,entry_frame,exit_frame,entry_s,"
                                         "duration_s,distance,unit",
                                         file + ",1,box,2,4,0.1,0.2,0.5,cm",
                                         file + ",1,box,5,8,0.4,0.3,1,cm",
                                         file + ",1,box,10,,0.9,0.1,0,cm",
                                     }));

    // Short stays and excursions ignored: one visit from frame 2 to frame 8.
    const Outcome steady = run({"--zone", box, "--size", "40x30", "--min-stay", "2", "--visits",
                                visits, "--out", (dir / "t.csv").string(), data});
    EXPECT_EQ(steady.status, velt::cli::exit_measured) << steady.err;
    // With --out the table goes to the file, and standard output stays empty.
    EXPECT_TRUE(steady.out.empty());
    visit_text = velt::read_file(visits);
    ASSERT_TRUE(visit_text.ok());
    // The one frame outside, frame 4, no longer splits the visit, so the steps out and back count
    // as well: 1 + 9 + 10 + 1 + 1 = 22 pixels, or 11 cm, over six frames. The single frame at the
    // end is too short a stay and is dropped.
    EXPECT_EQ(lines_of(*visit_text).at(1), file + ",1,box,2,8,0.1,0.6,11,cm");
    EXPECT_EQ(lines_of(*visit_text).size(), 2u);
}

// One shape is given once as a polygon and then as three kinds of mask picture, and the whole
// output must be the same text. The masks are painted from zone_image, so they hold the pixels
// that the library itself counts for the polygon.
TEST(VeltAnalyze, PolygonAndMaskZonesOfTheSameShapeGiveTheSameRows) {
    TempDir dir;
    const std::string data = write_single(dir / "w.data", wandering(300, 3), header(300, 12.0));
    const velt::Polygon shape = {{3, 4}, {30, 2}, {36, 25}, {8, 20}};
    const cv::Mat zone = velt::zone_image({40, 30}, shape);

    // A grey mask, and a colour one with the zone red on black.
    const fs::path grey = dir / "grey.png";
    ASSERT_TRUE(velt::write_png(grey, zone).ok());
    cv::Mat colour(zone.size(), CV_8UC3, cv::Scalar(0, 0, 0));
    colour.setTo(cv::Scalar(0, 0, 200), zone);
    const fs::path red = dir / "red.png";
    ASSERT_TRUE(velt::write_png(red, colour).ok());
    // With transparency: every pixel white, the zone's opaque.
    cv::Mat layer(zone.size(), CV_8UC4, cv::Scalar(255, 255, 255, 0));
    layer.setTo(cv::Scalar(255, 255, 255, 255), zone);
    const fs::path transparent = dir / "layer.png";
    ASSERT_TRUE(velt::write_png(transparent, layer).ok());

    std::string points = "z=";
    for (const cv::Point& p : shape)
        points += std::to_string(p.x) + "," + std::to_string(p.y) + " ";
    const std::vector<std::string> common = {"--bins", "4", "--grid", "3x2"};
    std::vector<std::string> args = common;
    args.insert(args.end(), {"--zone", points, "--size", "40x30", data});
    const Outcome polygon = run(args);
    ASSERT_EQ(polygon.status, velt::cli::exit_measured) << polygon.err;
    // The header, then for each of the 4 bins 3 arena rows, 6 for the zone and 6 for the cells of
    // the 3x2 grid: 61 lines.
    EXPECT_EQ(lines_of(polygon.out).size(), 1u + 4 * (3 + 6 + 6));
    for (const fs::path& mask : {grey, red, transparent}) {
        args = common;
        // No --size here: the mask itself has to supply the 40 x 30 that the polygon run was told.
        args.insert(args.end(), {"--zone", "z=" + mask.string(), data});
        const Outcome masked = run(args);
        EXPECT_EQ(masked.status, velt::cli::exit_measured) << masked.err;
        EXPECT_EQ(masked.out, polygon.out) << mask;
    }

    // Without a video, the masks give the picture's size, whatever --size says.
    args = common;
    args.insert(args.end(), {"--zone", "z=" + grey.string(), "--size", "99x99", data});
    EXPECT_EQ(run(args).out, polygon.out);
}

// Two animals in one file must give two full sets of rows, --animal must pick one set without
// changing it, and a number beyond the last animal must fail the file.
TEST(VeltAnalyze, MultiAnimalFilesGiveRowsPerAnimal) {
    TempDir dir;
    const std::vector<velt::Track> tracks = {wandering(200, 1), wandering(200, 2)};
    const fs::path path = dir / "pair.data";
    ASSERT_TRUE(velt::write_data_file(path, velt::compose_multiple(header(200, 8.0), tracks)).ok());
    const std::string data = path.string();

    const Outcome both = run({"--zone", box, "--size", "40x30", "--bins", "2", data});
    ASSERT_EQ(both.status, velt::cli::exit_measured) << both.err;
    const auto first = rows_of(both.out, data, "1");
    const auto second = rows_of(both.out, data, "2");
    EXPECT_EQ(first.size(), 2u * (3 + 6));
    EXPECT_EQ(second.size(), first.size());
    // Together with the header, the rows of the two animals make up the whole table; no row is
    // left for another key.
    EXPECT_EQ(lines_of(both.out).size(), 1 + first.size() + second.size());
    // Skips the file name, a comma and the one-digit animal number, so that the rows are compared
    // by their measures. Without that the numbers 1 and 2 alone would make them differ.
    EXPECT_NE(first.at(1).substr(data.size() + 2), second.at(1).substr(data.size() + 2))
        << "the animals' tracks differ";

    const Outcome only =
        run({"--zone", box, "--size", "40x30", "--bins", "2", "--animal", "2", data});
    ASSERT_EQ(only.status, velt::cli::exit_measured) << only.err;
    // The header constant ends in a line break, which lines_of strips from the table; its last
    // character is cut off to match.
    std::vector<std::string> expected = {
        std::string(velt::study_table_header.substr(0, velt::study_table_header.size() - 1))};
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(lines_of(only.out), expected);

    const Outcome none = run({"--animal", "3", data});
    EXPECT_EQ(none.status, velt::cli::exit_not_measured);
    EXPECT_EQ(none.err, data + ": there is no animal 3 (the file has 2)\n");
}

// Puts four bad inputs between two good ones. The run goes on past each failure, reports one line
// for each in the order of the inputs, and still ends with the status for a failed measurement.
TEST(VeltAnalyze, AFailedFileIsReportedAndTheOthersStayInTheTable) {
    TempDir dir;
    const std::string good_1 = write_single(dir / "g1.data", wandering(50, 1), header(50, 2.0));
    const std::string good_2 = write_single(dir / "g2.data", wandering(60, 2), header(60, 2.4));
    const std::string missing = (dir / "missing.data").string();
    // Zero frames over 2 s: the track reads well, but no time of a frame can be worked out from
    // the header.
    const std::string untimed = write_single(dir / "u.data", wandering(50, 3), header(0, 2.0));
    const std::string no_video = (dir / "gone.avi").string();
    const std::string empty = write_single(dir / "e.data", {}, header(10, 1.0));

    const Outcome outcome = run({good_1, missing, untimed, no_video, empty, good_2});
    EXPECT_EQ(outcome.status, velt::cli::exit_not_measured);
    const auto errors = lines_of(outcome.err);
    ASSERT_EQ(errors.size(), 4u) << outcome.err;
    EXPECT_EQ(errors[0].rfind(missing + ": ", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1],
              untimed + ": the header's Frames and Duration do not give the time of a frame");
    EXPECT_EQ(errors[2].rfind(no_video + ": its data file ", 0), 0u) << errors[2];
    EXPECT_EQ(errors[3], empty + ": animal 1: the track has no coordinates");

    const auto table = lines_of(outcome.out);
    // Without zones, bins or a grid a track gives just the three arena rows, here for the two good
    // files.
    ASSERT_EQ(table.size(), 1u + 3 + 3);
    EXPECT_EQ(rows_of(outcome.out, good_1, "1").size(), 3u);
    EXPECT_EQ(rows_of(outcome.out, good_2, "1").size(), 3u);
    EXPECT_EQ(table[1].rfind(good_1 + ",", 0), 0u) << "rows follow the order of the inputs";
}

// A line of a block that does not read fails its file, named with the line:
// the track is never measured short.
TEST(VeltAnalyze, ALineThatDoesNotReadFailsItsFileNamingTheLine) {
    TempDir dir;
    const std::string format = "{frame_n}: {x} {y} {delta, f3}";
    // Begins with the quote that closes the spoiled line in the message, so it can be joined
    // straight onto that line's text.
    const std::string unreadable =
        "\", does not read as a coordinate line of the Format \"" + format + "\"";
    // Frame 27's line stands after the header's four lines and the opener.
    auto spoiled = [](std::string text, const std::string& from, const std::string& to) {
        // The search has to succeed before the replacement: replace throws for a position past the
        // end, so the test stops there and saves no unspoiled file.
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    const velt::Track track = wandering(120, 4);
    // The leading line break ties the match to the start of a line, so that "127: " could not
    // match. The text stops before the delta, which stays in the file behind the new coordinates.
    const std::string line_27 =
        "\n27: " + std::to_string(track[26].X) + " " + std::to_string(track[26].Y) + " ";
    const std::string single =
        spoiled(velt::compose_single(header(120, 4.8), track), line_27, "\n27: -1 61 ");
    const fs::path bad = dir / "bad.data";
    ASSERT_TRUE(velt::write_data_file(bad, single).ok());
    const std::string good = write_single(dir / "good.data", wandering(30, 5), header(30, 1.2));

    const Outcome outcome = run({bad.string(), good});
    EXPECT_EQ(outcome.status, velt::cli::exit_not_measured);
    const auto errors = lines_of(outcome.err);
    ASSERT_EQ(errors.size(), 1u) << outcome.err;
    // Checked in two parts, because the delta left standing between them depends on the track.
    EXPECT_EQ(errors[0].rfind(bad.string() + ": line 32, \"27: -1 61 ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(unreadable), std::string::npos) << errors[0];
    EXPECT_TRUE(rows_of(outcome.out, bad.string(), "1").empty()) << outcome.out;
    EXPECT_FALSE(rows_of(outcome.out, good, "1").empty()) << outcome.out;

    // The second animal's block of a multi-animal file, and the data file of
    // a video given in its place.
    const std::vector<velt::Track> tracks = {wandering(20, 6), wandering(20, 7)};
    // Looks for the place where one block closes and the next opens, and puts two lines in front
    // of the second animal's own. The first of them reads well and the second has a letter for y,
    // so the error must name the second.
    const std::string pair = spoiled(velt::compose_multiple(header(20, 0.8), tracks),
                                     "]\n[\n1: ", "]\n[\n1: 7 7 0.000\n2: 8 x 1.000\n1: ");
    const fs::path pair_path = dir / "pair.data";
    ASSERT_TRUE(velt::write_data_file(pair_path, pair).ok());
    const fs::path video = dir / "clip.avi";
    // Only the data file is written, not the video. The run is expected to fail on the data file,
    // and its message has to name both the video and that file.
    ASSERT_TRUE(velt::write_data_file(dir / "clip.data", single).ok());
    const Outcome more = run({pair_path.string(), video.string()});
    EXPECT_EQ(more.status, velt::cli::exit_not_measured);
    const auto more_errors = lines_of(more.err);
    ASSERT_EQ(more_errors.size(), 2u) << more.err;
    EXPECT_EQ(more_errors[0], pair_path.string() + ": line 30, \"2: 8 x 1.000" + unreadable);
    EXPECT_EQ(
        more_errors[1].rfind(
            video.string() + ": its data file " + (dir / "clip.data").string() + ": line 32, ", 0),
        0u)
        << more_errors[1];
    // The header is printed even when no input could be measured.
    EXPECT_EQ(lines_of(more.out).size(), 1u) << more.out;
}

// Gives the video itself and then its data file as input and expects the same coverage, taken from
// the video's 48 x 36 picture although --size says 200x200. The rest covers a mask of the wrong
// size and the background picture, with and without a table.
TEST(VeltAnalyze, AVideoGivesItsPictureAndItsBackground) {
    TempDir dir;
    velt::testing::VideoRecipe recipe;
    recipe.size = {48, 36};
    recipe.frame_count = 8;
    const auto video = velt::testing::write_test_video(dir / "clip.mkv", recipe);
    const velt::Track track = track_of({{40, 30}, {47, 35}, {44, 20}, {46, 34}, {2, 2}});
    const std::string data =
        write_single(velt::fname_to_data(video.path().string()), track, header(5, 0.2));

    // A zone reaching beyond the picture: only its pixels in the picture count.
    const velt::Polygon shape = {{30, 15}, {60, 15}, {60, 50}, {30, 50}};
    const std::string zone = "far=30,15 60,15 60,50 30,50";
    // Within the picture the zone keeps columns 30 to 47 and rows 15 to 35, 18 x 21 = 378 pixels.
    // Counting the whole outline, 31 x 36 = 1116, would give a smaller percentage.
    const double coverage = velt::area_painted(velt::zone_image({48, 36}, shape), track);
    const std::string png = (dir / "bg.png").string();
    for (const std::string& input : {video.path().string(), data}) {
        const std::vector<std::string> args = {
            "--zone", zone, "--size", "200x200", "--background", video.path().string(), png, input};
        const Outcome outcome = run(args);
        ASSERT_EQ(outcome.status, velt::cli::exit_measured) << outcome.err;
        const auto rows = rows_of(outcome.out, input, "1");
        // Three arena rows and six for the zone, of which coverage is the last. The size is
        // asserted first because rows[8] has no bounds check.
        ASSERT_EQ(rows.size(), 9u);
        EXPECT_EQ(rows[8],
                  input + ",1,far,0,0.2,coverage_percent," + velt::csv_number(coverage) + ",%");
        // The program's standard output holds the table and nothing else,
        // although it opens a video on the way.
        const std::string printed = (dir / "printed.csv").string();
        // Runs the same arguments in a separate process, since text that a video library prints by
        // itself may not pass through the output that run collects.
        ASSERT_EQ(run_program(VELT_ANALYZE_PROGRAM, args, printed), velt::cli::exit_measured);
        auto text = velt::read_file(printed);
        ASSERT_TRUE(text.ok());
        EXPECT_EQ(*text, outcome.out);
    }
    // A mask must have the size of the video's picture.
    const std::string small = (dir / "small.png").string();
    // The same outline painted on 40 x 30. With a video the mask does not set the picture's size
    // as it does for a data file alone, so the difference is an error.
    ASSERT_TRUE(velt::write_png(small, velt::zone_image({40, 30}, shape)).ok());
    const Outcome mismatch = run({"--zone", "m=" + small, video.path().string()});
    EXPECT_EQ(mismatch.status, velt::cli::exit_not_measured);
    EXPECT_EQ(mismatch.err, video.path().string() + ": the mask " + small +
                                " is 40x30 pixels, the video's picture 48x36\n");

    // The clean background, as velt-track --background clean tracks with.
    auto background =
        velt::get_bg_chosen(video.path().string(), {velt::BackgroundChoice::Rule::clean, {}});
    ASSERT_TRUE(background.ok());
    const cv::Mat written = cv::imread(png, cv::IMREAD_UNCHANGED);
    // Sizes must agree before the comparison, because norm throws on matrices of different size. A
    // largest difference of 0 then means that every pixel is equal.
    ASSERT_EQ(written.size(), background->size());
    EXPECT_EQ(cv::norm(written, *background, cv::NORM_INF), 0.0);

    // Only the background: no table.
    const std::string alone = (dir / "alone.png").string();
    const Outcome only = run({"--background", video.path().string(), alone});
    EXPECT_EQ(only.status, velt::cli::exit_measured) << only.err;
    EXPECT_TRUE(only.out.empty());
    EXPECT_TRUE(fs::exists(alone));
    // A background that cannot be made counts as a failed measurement and not as bad usage, even
    // with no table asked for.
    const Outcome broken = run({"--background", (dir / "none.avi").string(), alone});
    EXPECT_EQ(broken.status, velt::cli::exit_not_measured);
}

// Fixes the form of single fields. A comma, a quote or a leading space puts a field in quotes, and
// quotes inside are doubled. A value that is missing or not a number becomes an empty field.
TEST(VeltAnalyze, FieldsAndNumbersAsReadCsvReadsThem) {
    EXPECT_EQ(velt::csv_field("plain"), "plain");
    EXPECT_EQ(velt::csv_field("a,b"), "\"a,b\"");
    EXPECT_EQ(velt::csv_field("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(velt::csv_field(" padded"), "\" padded\"");
    EXPECT_EQ(velt::csv_number(0.1), "0.1");
    EXPECT_EQ(velt::csv_number(2.0), "2");
    EXPECT_EQ(velt::csv_number(1.0 / 3.0), "0.333333333333");
    // Rounded to twelve significant digits, then as short as it reads back.
    EXPECT_EQ(velt::csv_number(13.999999999999998), "14");
    // Binary fractions miss these values slightly: 0.1 + 0.2 is 0.30000000000000004 as a double.
    // Rounding to twelve digits removes the tail, so the expected tables can be written with plain
    // decimals.
    EXPECT_EQ(velt::csv_number(3.0 / 10.0 * 79.5), "23.85");
    EXPECT_EQ(velt::csv_number(0.1 + 0.2), "0.3");
    EXPECT_EQ(velt::csv_number(-2.5e-7), "-2.5e-07");
    EXPECT_EQ(velt::csv_number(123456.789012345), "123456.789012");
    EXPECT_EQ(velt::csv_number(std::nullopt), "");
    EXPECT_EQ(velt::csv_number(std::numeric_limits<double>::quiet_NaN()), "");
}

// Runs the built program with `args`, its standard output into `out_path`.
int run_program(const std::string& program, std::vector<std::string> args,
                const std::string& out_path) {
    // The program's name goes in before the pointers are taken, since an insertion can move the
    // strings. args is a copy because argv needs writable characters, and it must stay unchanged
    // until the spawn.
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    // The argument list has no length of its own; the null pointer marks its end.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The child opens the file as its standard output, emptied first if it exists. Its error
    // output is not redirected and shows among the test's own.
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, out_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // Searches PATH for a name without a slash, which lets "python3" be given by name alone.
    const int spawned = posix_spawnp(&pid, program.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) return -1;
    int status = 0;
    // A child ended by a signal has no exit status; it gives -1, as a failed start does, which no
    // real status from 0 to 255 can equal.
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

namespace {

// Reads the table with Python's csv module: prints the column names, then
// the number of rows per file and animal, then how many distinct keys
// (file, animal, zone, bin, measure) there are and how many values are
// neither empty nor a number.
const char* python_reader = R"py(
import csv, sys
from collections import Counter
with open(sys.argv[1], newline="") as f:
    reader = csv.DictReader(f)
    print(",".join(reader.fieldnames))
    per_track = Counter()
    keys = set()
    bad = 0
    rows = 0
    for row in reader:
        rows += 1
        per_track[(row["file"], row["animal"])] += 1
        keys.add((row["file"], row["animal"], row["zone"], row["bin_start_s"], row["measure"]))
        try:
            if row["value"] != "":
                float(row["value"])
            float(row["bin_start_s"]); float(row["bin_end_s"])
        except ValueError:
            bad += 1
for (file, animal), n in sorted(per_track.items()):
    print(file.rsplit("/", 1)[-1], animal, n)
print(len(keys), rows, bad)
)py";

}  // namespace

// Runs the built program on three files with four tracks and lets a second CSV reader judge the
// table: a file name with a comma must come back whole, no two rows may share a key, and the
// values must be numbers or empty.
TEST(VeltAnalyze, TheBuiltProgramWritesATableThatPythonReads) {
    TempDir dir;
    const std::string a = write_single(dir / "a, first.data", wandering(90, 1), header(90, 3.6));
    const std::string b =
        write_single(dir / "b.data", wandering(91, 2), header(91, 3.64, "cm", 0.1));
    const fs::path pair = dir / "c.data";
    const std::vector<velt::Track> tracks = {wandering(80, 3), wandering(80, 4)};
    ASSERT_TRUE(velt::write_data_file(pair, velt::compose_multiple(header(80, 3.2), tracks)).ok());
    const fs::path zones = dir / "zones.txt";
    // The zones file holds one zone per line, in the form that --zone takes.
    ASSERT_TRUE(
        velt::write_file_atomic(zones, box + "\nleft=0,0 9,0 9,29 0,29\n", fs::perms(0644)).ok());
    const std::string table = (dir / "table.csv").string();
    const std::string visits = (dir / "visits.csv").string();
    const std::string stdout_path = (dir / "stdout.txt").string();

    const int status =
        run_program(VELT_ANALYZE_PROGRAM,
                    {"--zones", zones.string(), "--bins", "3", "--grid", "2x2", "--size", "40x30",
                     "--out", table, "--visits", visits, a, b, pair.string()},
                    stdout_path);
    ASSERT_EQ(status, velt::cli::exit_measured);
    auto printed = velt::read_file(stdout_path);
    ASSERT_TRUE(printed.ok());
    EXPECT_TRUE(printed->empty()) << "the table went to --out";

    // Per track and bin: 3 arena rows, 6 per zone, 1 per cell.
    const size_t per_track = 3 * (3 + 2 * 6 + 4);
    auto text = velt::read_file(table);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(lines_of(*text).size(), 1 + 4 * per_track);

    const std::string script = (dir / "read.py").string();
    ASSERT_TRUE(velt::write_file_atomic(script, python_reader, fs::perms(0644)).ok());
    const std::string python_out = (dir / "python.txt").string();
    const int python = run_program("python3", {script, table}, python_out);
    // -1 or 127 means that Python could not be started, 127 being the usual status for a command
    // not found. The checks on the table's size have run by then, so only the reading back is
    // skipped.
    if (python == -1 || python == 127) GTEST_SKIP() << "python3 is not available";
    ASSERT_EQ(python, 0);
    auto read_back = velt::read_file(python_out);
    ASSERT_TRUE(read_back.ok());
    const std::string n = std::to_string(per_track);
    // The script sorts by file and animal, which fixes the order of these lines. The last one has
    // as many distinct keys as rows, 228 of each, and 0 bad values.
    EXPECT_EQ(lines_of(*read_back),
              (std::vector<std::string>{
                  "file,animal,zone,bin_start_s,bin_end_s,measure,value,unit",
                  "a, first.data 1 " + n, "b.data 1 " + n, "c.data 1 " + n, "c.data 2 " + n,
                  std::to_string(4 * per_track) + " " + std::to_string(4 * per_track) + " 0"}));
}
