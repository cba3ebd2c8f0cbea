// velt-track --arenas: one run per video over all the arenas of a file.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/velt_track.hpp"
#include "core/track/coordinate_reader.hpp"
#include "core/track/data_file.hpp"
#include "fixtures/analyze_run.hpp"
#include "fixtures/arena_grid_video.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/track_run.hpp"
#include "fixtures/tracker_inputs.hpp"

using velt::testing::ArenaGridVideo;
using velt::testing::file_text;
using velt::testing::TempDir;
using velt::testing::VideoRecipe;

namespace {

velt::testing::TrackOutcome run(const std::vector<std::string>& args) {
    return velt::testing::run_track(args);
}

// Each k gives another start, (12, 14) for 0 and (24, 29) for 3, so tracks written to the wrong
// arena's file would not match.
VideoRecipe tank(int k) {
    VideoRecipe r = velt::testing::walking_right_then_down(48, static_cast<unsigned>(k + 3));
    r.blobs[0].start = {12 + 4 * k, 14 + 5 * k};
    return r;
}

// The stream is a temporary: it is flushed and closed at the end of the statement, before the
// tracker opens the file. Binary mode keeps the line ends as given.
void write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// One set of options, passed alike to the run over the arenas and to the runs over the single
// videos.
struct Case {
    std::string name;
    std::vector<std::string> options;
};

class VeltTrackArenas : public ::testing::TestWithParam<Case> {};

// The same tanks are tracked twice: side by side in one grid video with an arenas file, then each
// in a video of its own. The two tracks of a tank must agree line by line, apart from the tank's
// place in the grid.
TEST_P(VeltTrackArenas, WriteEachArenasTrackAsItsOwnVideoWouldHaveIt) {
    TempDir dir;
    const std::vector<VideoRecipe> recipes = {tank(0), tank(1), tank(2), tank(3)};
    const ArenaGridVideo grid = velt::testing::write_arena_grid(dir / "tanks.mkv", recipes, 2);
    std::string lines;
    for (size_t k = 0; k < recipes.size(); ++k) {
        // Each line takes its outline from the grid, so the arenas fit the tanks exactly. The
        // names tank_1 to tank_4 come back below in the names of the data files.
        lines += grid.arena_line(k, "tank_" + std::to_string(k + 1)) + "\n";
    }
    write(dir / "tanks.arenas", lines);

    std::vector<std::string> args = GetParam().options;
    args.insert(args.end(),
                {"-q", "--arenas", (dir / "tanks.arenas").string(), grid.path.string()});
    const velt::testing::TrackOutcome arenas = run(args);
    ASSERT_EQ(arenas.status, 0) << arenas.err;
    // With arenas the tracks go to one file each, tanks.tank_1.data and so on, and the video's
    // usual data file is not written.
    EXPECT_FALSE(std::filesystem::exists(dir / "tanks.data"));

    for (size_t k = 0; k < recipes.size(); ++k) {
        const std::string own = (dir / ("own" + std::to_string(k) + ".mkv")).string();
        velt::testing::write_test_video(own, recipes[k]);
        std::vector<std::string> own_args = GetParam().options;
        own_args.insert(own_args.end(), {"-q", own});
        ASSERT_EQ(run(own_args).status, 0);
        const velt::Track alone = velt::read_first_block(file_text(velt::fname_to_data(own)));
        const std::string text =
            file_text((dir / ("tanks.tank_" + std::to_string(k + 1) + ".data")).string());
        const velt::Track arena = velt::read_first_block(text);
        // Asserted rather than expected, because the loop below indexes both tracks with the same
        // i.
        ASSERT_EQ(arena.size(), alone.size());
        for (size_t i = 0; i < arena.size(); ++i) {
            SCOPED_TRACE("arena " + std::to_string(k + 1) + " line " + std::to_string(i + 1));
            // Arena files hold the whole picture's pixels. If a tank lay at x = 100 in the grid, a
            // position of 12 in its own video would be 112 here. The shift must hold on lines
            // without a valid position too.
            EXPECT_EQ(arena[i].X, alone[i].X + grid.places[k].x);
            EXPECT_EQ(arena[i].Y, alone[i].Y + grid.places[k].y);
            EXPECT_EQ(arena[i].Is_Valid, alone[i].Is_Valid);
        }
    }
}

// The cases cover the ways the background is chosen, work split over threads, and the differential
// method. The name of a case becomes part of the test's name, where GoogleTest takes letters,
// digits and underscores and wants no name twice.
INSTANTIATE_TEST_SUITE_P(
    Options, VeltTrackArenas,
    ::testing::Values(Case{"first_background", {}}, Case{"spread", {"--background", "spread"}},
                      Case{"chosen_frames", {"--background", "2,17,30,44"}},
                      Case{"split", {"--threads", "3"}},
                      Case{"differential", {"--method", "differential", "--buffer", "8"}}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(VeltTrackArenasFile, MistakesAreNamedBeforeAnyVideoIsRead) {
    TempDir dir;
    // The blank in "right side" is character 6. Zone names may hold a blank, but an arena's name
    // goes into the name of its data file and follows a stricter rule.
    write(dir / "bad.arenas", "left=0,0 10,0 10,10\nright side=20,0 30,0 30,10\n");
    const velt::testing::TrackOutcome bad =
        run({"--arenas", (dir / "bad.arenas").string(), (dir / "x.avi").string()});
    // x.avi does not exist, so the usage status shows that the arenas file was judged before the
    // video was opened.
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("bad.arenas: line 2, character 6: an arena name may hold only"),
              std::string::npos)
        << bad.err;

    // Both arenas would write x.a.data, so the second name cannot stand.
    write(dir / "twice.arenas", "a=0,0 10,0 10,10\na=20,0 30,0 30,10\n");
    const velt::testing::TrackOutcome twice =
        run({"--arenas", (dir / "twice.arenas").string(), (dir / "x.avi").string()});
    EXPECT_EQ(twice.status, 2);
    EXPECT_NE(twice.err.find("two arenas are named \"a\""), std::string::npos) << twice.err;
}

TEST(VeltTrackArenasFile, JobsTrackSeveralVideosAndRefuseAnotherVideosTrack) {
    TempDir dir;
    const ArenaGridVideo first =
        velt::testing::write_arena_grid(dir / "day1.mkv", {tank(0), tank(1)}, 2);
    const ArenaGridVideo second =
        velt::testing::write_arena_grid(dir / "day2.mkv", {tank(2), tank(3)}, 2);
    // One arenas file serves both videos; its outlines are taken from the first grid.
    write(dir / "t.arenas", first.arena_line(0, "L") + "\n" + first.arena_line(1, "R") + "\n");
    // day2.R.data is the data file of this file's video.
    write(dir / "day2.R.avi", "");
    const velt::testing::TrackOutcome outcome =
        run({"-q", "--jobs", "2", "--arenas", (dir / "t.arenas").string(), first.path.string(),
             second.path.string()});
    // One refused video is enough for status 1, although the other was tracked in full.
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("would replace the track of the video"), std::string::npos)
        << outcome.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "day1.L.data"));
    EXPECT_TRUE(std::filesystem::exists(dir / "day1.R.data"));
    // Only arena R is in conflict, yet L has no file either: a video is refused as a whole, before
    // any of its arenas is written.
    EXPECT_FALSE(std::filesystem::exists(dir / "day2.L.data"));
}

// An arena's data file that is, by a link, the data file of another arena
// not written yet would take that arena's track: the video is refused
// before it is read, and nothing is written through the link.
TEST(VeltTrackArenasFile, AnArenasDataFileLinkedToAnothersIsRefused) {
    TempDir dir;
    const ArenaGridVideo grid =
        velt::testing::write_arena_grid(dir / "day.mkv", {tank(0), tank(1)}, 2);
    write(dir / "t.arenas", grid.arena_line(0, "L") + "\n" + grid.arena_line(1, "R") + "\n");
    // The link is made while its target does not exist yet, so comparing existing files alone
    // would not show that both names lead to one file.
    std::filesystem::create_symlink(dir / "day.L.data", dir / "day.R.data");
    const velt::testing::TrackOutcome outcome =
        run({"-q", "--arenas", (dir / "t.arenas").string(), grid.path.string()});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("the data files of arenas L and R are one file"), std::string::npos)
        << outcome.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "day.L.data"));
    // is_symlink looks at the link itself and holds although the target is missing. It shows that
    // the link was not replaced by a plain file.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "day.R.data"));
}

}  // namespace

namespace {

// The table's rows without their first column (the file).
std::vector<std::string> rows_without_file(const std::string& table) {
    std::vector<std::string> rows;
    std::istringstream in(table);
    // "f,a,b" becomes "a,b". A line without a comma stays whole, because npos + 1 wraps round to
    // 0. The path in the first column must hold no comma itself.
    for (std::string line; std::getline(in, line);) rows.push_back(line.substr(line.find(',') + 1));
    return rows;
}

TEST(VeltAnalyzeArenas, MeasuresAnArenasFileInTheWholePicturesPixels) {
    TempDir dir;
    const std::vector<VideoRecipe> recipes = {tank(0), tank(1)};
    const ArenaGridVideo grid = velt::testing::write_arena_grid(dir / "pair.mkv", recipes, 2);
    write(dir / "pair.arenas", grid.arena_line(0, "L") + "\n" + grid.arena_line(1, "R") + "\n");
    // Both tracks must exist before the grid video is removed below; the analysis then works from
    // the data files alone.
    ASSERT_EQ(run({"-q", "--arenas", (dir / "pair.arenas").string(), grid.path.string()}).status,
              0);
    const std::string own = (dir / "own.mkv").string();
    velt::testing::write_test_video(own, recipes[1]);
    ASSERT_EQ(run({"-q", own}).status, 0);
    // The arena's file needs no video: its header gives the picture.
    std::filesystem::remove(grid.path);

    const cv::Point at = grid.places[1];
    // The zone covers the left part of the tank, 0 to 47 across and 0 to 71 down. The second text
    // is the same rectangle moved by the tank's place in the grid, so both zones lie alike around
    // the animal.
    const std::string zone = "left=0,0 47,0 47,71 0,71";
    const std::string moved = "left=" + std::to_string(at.x) + "," + std::to_string(at.y) + " " +
                              std::to_string(at.x + 47) + "," + std::to_string(at.y) + " " +
                              std::to_string(at.x + 47) + "," + std::to_string(at.y + 71) + " " +
                              std::to_string(at.x) + "," + std::to_string(at.y + 71);
    const std::string arena_file = (dir / "pair.R.data").string();
    const auto arena = velt::testing::run_analyze({"--zone", moved, "--grid", "2x2", arena_file});
    ASSERT_EQ(arena.status, 0) << arena.err;
    const auto alone = velt::testing::run_analyze({"--zone", zone, velt::fname_to_data(own)});
    ASSERT_EQ(alone.status, 0) << alone.err;
    // The path is checked here because the two files differ in it and the rows are compared
    // without it.
    EXPECT_NE(arena.out.find(arena_file), std::string::npos) << arena.out;
    const std::vector<std::string> arena_rows = rows_without_file(arena.out);
    const std::vector<std::string> alone_rows = rows_without_file(alone.out);
    ASSERT_EQ(alone_rows.size(), 10u) << alone.out;
    // The 2x2 grid adds one row per cell: 10 rows for the single video, 14 for the arena.
    ASSERT_EQ(arena_rows.size(), alone_rows.size() + 4) << arena.out;
    // The header, the arena's rows and the zone's agree; the grid's cells
    // cover the whole picture and have no counterpart.
    for (size_t i = 0; i < alone_rows.size(); ++i) {
        EXPECT_EQ(arena_rows[i], alone_rows[i]) << "row " << i;
    }
}

}  // namespace
