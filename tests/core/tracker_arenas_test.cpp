/*
 * Checks that tracking several arenas of one video gives what tracking every arena in a video of
 * its own would give. The recipes are drawn side by side into one grid video and track_arenas runs
 * over it with one polygon per recipe; then each recipe is written alone and tracked by an
 * ordinary tracker, and the two tracks must agree line by line once the arena's place is added.
 * Both runs take their parameters from input_of, so a difference between them comes from the
 * arenas. Two more tests cover an arena without movement and arenas that must be refused before a
 * data file is written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/track/arena_files.hpp"
#include "core/track/coordinate_reader.hpp"
#include "core/track/data_file.hpp"
#include "core/tracking/absolute_tracker.hpp"
#include "core/tracking/arena_run.hpp"
#include "core/tracking/differential_tracker.hpp"
#include "core/tracking/multi_tracker.hpp"
#include "fixtures/arena_grid_video.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/tracker_inputs.hpp"

using velt::ArenaShape;
using velt::RunInput;
using velt::RunResult;
using velt::Track;
using velt::testing::ArenaGridVideo;
using velt::testing::estimated_background;
using velt::testing::file_text;
using velt::testing::TempDir;
using velt::testing::VideoRecipe;

namespace {

// Recipe k: a blob walking two legs, away from the picture's edges, so that
// the blurred difference near the arena's border is the same in the grid.
VideoRecipe arena_recipe(int k, int frames = 40) {
    VideoRecipe r;
    r.size = {96, 72};
    r.frame_count = frames;
    r.texture_seed = static_cast<unsigned>(k + 1);
    // With 40 frames, recipe 0 goes from 10,14 to 84,16 in 20 frames and to 40,58 in the other 20;
    // recipe 5 starts at 25,49 and turns at 74,21. The remainder by 40 keeps the starting y from
    // 14 to 53 and the turning y from 16 to 55, within the height of 72. The second leg takes what
    // the first leaves, so an odd count still adds up to the whole video.
    r.blobs.push_back(
        {.start = {10 + 3 * k, 14 + (7 * k) % 40},
         .legs = {{{84 - 2 * k, 16 + (9 * k) % 40}, frames / 2}, {{40, 58}, frames - frames / 2}}});
    return r;
}

// Names count from one and indices from zero: arena 0 is A1. The order is that of the grid, so
// result k belongs to recipe k and place k.
std::vector<ArenaShape> shapes_of(const ArenaGridVideo& grid) {
    std::vector<ArenaShape> shapes;
    for (size_t k = 0; k < grid.arenas.size(); ++k) {
        shapes.push_back({"A" + std::to_string(k + 1), grid.polygon(k), {}});
    }
    return shapes;
}

// The runs below fill this by position, so moving a member changes what they mean: {"four_split",
// 4, 2, false, 1, 3} is one animal on three threads.
struct GridRun {
    std::string name;
    int arenas = 4;
    int columns = 2;
    bool differential = false;
    int64_t animals = 1;
    int64_t threads = 1;
};

// Reads the animals and threads of the setup but not its arenas, columns or differential, which
// callers apply themselves.
RunInput input_of(const std::filesystem::path& video, const GridRun& setup) {
    RunInput input;
    input.video_path = video.string();
    input.params.fraction = 0.25;
    input.params.blur = 5;
    input.params.animals = setup.animals;
    input.threads = setup.threads;
    return input;
}

// The run of the arena's own video with the same parameters.
RunResult own_run(const std::filesystem::path& video, const GridRun& setup) {
    const RunInput input = input_of(video, setup);
    // Motion is decided first because process_diff takes no background; the other two need one
    // estimated from the arena's own video.
    if (setup.differential) return velt::process_diff(input, {});
    const auto background = estimated_background(input.video_path);
    if (setup.animals >= 2) return velt::process_multiple(input, background, {});
    return velt::process2(input, background, {});
}

// A single-animal text becomes a list of one track, so that the comparison can loop over animals
// in both cases.
std::vector<Track> tracks_of(const std::string& text) {
    if (velt::is_multi_animal(text)) return velt::read_all_blocks(text);
    return {velt::read_first_block(text)};
}

class ArenaGrid : public ::testing::TestWithParam<GridRun> {};

TEST_P(ArenaGrid, EachArenaIsItsOwnVideosTrackMovedToItsPlace) {
    const GridRun& setup = GetParam();
    TempDir dir;
    std::vector<VideoRecipe> recipes;
    for (int k = 0; k < setup.arenas; ++k) recipes.push_back(arena_recipe(k));
    const ArenaGridVideo grid =
        velt::testing::write_arena_grid(dir / "grid.mkv", recipes, setup.columns);

    const RunInput input = input_of(grid.path, setup);
    const velt::ArenasResult result = velt::track_arenas(
        input, shapes_of(grid), setup.differential, estimated_background(input.video_path), {});
    ASSERT_TRUE(result.ok()) << result.failure();
    ASSERT_EQ(result.arenas.size(), grid.arenas.size());
    // A run asked for several threads must really have been split, or the split cases would only
    // repeat the sequential ones.
    EXPECT_EQ(result.video.workers > 1, setup.threads > 1) << result.video.why_sequential;

    for (size_t k = 0; k < grid.arenas.size(); ++k) {
        const std::string name = "A" + std::to_string(k + 1);
        const std::string path = (dir / ("grid." + name + ".data")).string();
        EXPECT_EQ(result.arenas[k].data_path, path);
        EXPECT_TRUE(result.arenas[k].warning.empty()) << result.arenas[k].warning;
        const std::string text = file_text(path);
        EXPECT_EQ(velt::get_variable(text, "Video"), "grid.mkv");
        EXPECT_EQ(velt::arena_of(text), name);
        // The header gives the size of the whole grid, not that of the arena, because the arena's
        // coordinates are those of the grid.
        EXPECT_EQ(velt::header_picture(text), grid.size);

        velt::testing::write_test_video(dir / ("own" + std::to_string(k) + ".mkv"), recipes[k]);
        const RunResult own = own_run(dir / ("own" + std::to_string(k) + ".mkv"), setup);
        ASSERT_TRUE(own.ok()) << own.failure();
        // The arena's header may go on after the lines both have, but it must begin with those of
        // the own video's header; a shorter or reordered one fails.
        EXPECT_EQ(velt::kept_header(own.data_text),
                  velt::kept_header(text).substr(0, velt::kept_header(own.data_text).size()));

        const std::vector<Track> arena = tracks_of(text);
        const std::vector<Track> alone = tracks_of(own.data_text);
        // Fatal checks, here and for the lines below, because the loops index both lists by the
        // size of the first.
        ASSERT_EQ(arena.size(), alone.size()) << name;
        for (size_t a = 0; a < arena.size(); ++a) {
            ASSERT_EQ(arena[a].size(), alone[a].size()) << name << " animal " << a + 1;
            for (size_t i = 0; i < arena[a].size(); ++i) {
                const velt::Coordinate& got = arena[a][i];
                const velt::Coordinate& want = alone[a][i];
                SCOPED_TRACE(name + " animal " + std::to_string(a + 1) + " line " +
                             std::to_string(i + 1));
                EXPECT_EQ(got.Frame_N, want.Frame_N);
                // The place is added exactly, without tolerance: a position of 30 in an arena
                // placed at x 100 must be 130. Lines without a valid position are moved as well.
                EXPECT_EQ(got.X, want.X + grid.places[k].x);
                EXPECT_EQ(got.Y, want.Y + grid.places[k].y);
                EXPECT_EQ(got.Is_Valid, want.Is_Valid);
                EXPECT_DOUBLE_EQ(got.Delta, want.Delta);
            }
        }
    }
}

// Between them the runs cover one, two and three rows, both ways of tracking, two animals, and
// splits over two and three threads.
INSTANTIATE_TEST_SUITE_P(Runs, ArenaGrid,
                         ::testing::Values(GridRun{"four", 4, 2}, GridRun{"six_in_two_rows", 6, 3},
                                           GridRun{"four_split", 4, 2, false, 1, 3},
                                           GridRun{"four_differential", 4, 4, true},
                                           GridRun{"six_two_animals", 6, 3, false, 2},
                                           GridRun{"six_two_animals_split", 6, 2, false, 2, 2}),
                         [](const ::testing::TestParamInfo<GridRun>& info) {
                             return info.param.name;
                         });

TEST(ArenaRun, AnArenaWhereNothingMovesGetsATrackAndAWarning) {
    TempDir dir;
    VideoRecipe still = arena_recipe(1);
    still.blobs.clear();
    const ArenaGridVideo grid =
        velt::testing::write_arena_grid(dir / "pair.mkv", {arena_recipe(0), still}, 2);
    // A default setup stands for one animal on one thread; its count of four arenas has no effect
    // on this grid of two.
    RunInput input = input_of(grid.path, GridRun{});
    const velt::ArenasResult result = velt::track_arenas(
        input, shapes_of(grid), false, estimated_background(input.video_path), {});
    // One arena without movement does not fail the run: it is reported as a warning of that arena,
    // and the other one has none.
    ASSERT_TRUE(result.ok()) << result.failure();
    ASSERT_EQ(result.arenas.size(), 2u);
    EXPECT_TRUE(result.arenas[0].warning.empty());
    EXPECT_NE(result.arenas[1].warning.find("nothing moved in arena A2"), std::string::npos)
        << result.arenas[1].warning;
    const Track track = velt::read_first_block(file_text(result.arenas[1].data_path));
    ASSERT_EQ(track.size(), 40u);
    for (const velt::Coordinate& c : track) {
        EXPECT_FALSE(c.Is_Valid);
        // The position is 0,0 within the arena, which after the move is the arena's place in the
        // grid.
        EXPECT_EQ(c.X, grid.places[1].x);
        EXPECT_EQ(c.Y, grid.places[1].y);
    }
}

struct Refusal {
    std::string name;
    std::vector<ArenaShape> shapes;
    std::string existing;  // a file made beside the video first
    std::string existing_text;
    std::string error;
};

class ArenaRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(ArenaRefusals, ComeBeforeAnyDataFileIsWritten) {
    const Refusal& c = GetParam();
    TempDir dir;
    const ArenaGridVideo grid =
        velt::testing::write_arena_grid(dir / "v.mkv", {arena_recipe(0)}, 1);
    // Most cases leave the name empty and need no file. The file is made before the entries are
    // counted, so it is part of the count.
    if (!c.existing.empty()) {
        std::FILE* f = std::fopen((dir / c.existing).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(c.existing_text.c_str(), f);
        std::fclose(f);
    }
    const auto before = std::distance(std::filesystem::directory_iterator(dir.path()),
                                      std::filesystem::directory_iterator());
    const velt::ArenasResult result =
        velt::track_arenas(input_of(grid.path, GridRun{}), c.shapes, false,
                           estimated_background(grid.path.string()), {});
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.failure().find(c.error), std::string::npos) << result.failure();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              before);
}

// A triangle that fits the 108 x 84 picture, so a case using it is refused for its names or files
// and not for its shape.
const velt::Polygon inside = {{10, 10}, {50, 10}, {50, 50}};

// Arenas "a" and "A" would share a file where file names ignore case. Arena B of v.mkv writes
// v.B.data, which is also the data file of a video v.B.avi; an empty file of that name is enough
// for the refusal. The last case puts a track there whose header names neither a video nor an
// arena. For two corners just the start of the message is checked.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArenaRefusals,
    ::testing::Values(
        Refusal{"same_name",
                {{"A", inside, {}}, {"A", inside, {}}},
                "",
                "",
                "two arenas are named \"A\""},
        Refusal{"names_differing_in_case",
                {{"a", inside, {}}, {"A", inside, {}}},
                "",
                "",
                "would share one data file"},
        Refusal{"outside",
                {{"A", {{10, 10}, {50, 10}, {50, 90}}, {}}},
                "",
                "",
                "the corner 50,90 of arena A is outside the video's picture (108 x 84 pixels)"},
        Refusal{"two_corners", {{"A", {{10, 10}, {50, 10}}, {}}}, "", "", "arena A: "},
        Refusal{"another_videos_track",
                {{"B", inside, {}}},
                "v.B.avi",
                "",
                "would replace the track of the video"},
        Refusal{"a_foreign_data_file",
                {{"B", inside, {}}},
                "v.B.data",
                "Frames: 3\nDuration: 1.000\nVersion: v2\nFormat: {frame_n}: {x} {y}\n[\n]",
                "holds another track"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.name; });

}  // namespace
