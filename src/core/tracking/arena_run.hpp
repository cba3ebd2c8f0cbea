#pragma once
// A tracking run over several arenas of one video: the video is decoded once
// and every frame feeds each arena's step (arena_step.hpp); at the end each
// arena's track, moved into the whole picture's pixels, is written to the
// arena's data file (arena_files.hpp). The trackers are the usual ones: the
// absolute tracker, the multi-animal tracker with params.animals of 2 or
// more (that many animals in each arena), or the differential tracker. A
// split run (RunInput::threads) splits the one decode among workers.
//
// An arena where nothing moved gets its track all the same, a position-less
// one, with a warning: one empty tank must not cost the others their tracks.
// Nothing moved where no frame gave a position, and, with a background, where
// the video's samples agree all over the arena (anything_moved in
// tracker_loop.hpp): positions found there are noise.
// A cancelled or failed run writes nothing.

#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "core/common/result.hpp"
#include "core/geometry/polygon.hpp"
#include "core/tracking/arena_step.hpp"
#include "core/tracking/tracking_run.hpp"

namespace velt {

// An arena as typed: a polygon, or else a mask picture (non-zero in the arena).
struct ArenaShape {
    std::string name;
    Polygon points;
    cv::Mat mask;
};

// Each arena on a picture of `picture`, limited further by the run's arena
// mask `run_mask` when that is not empty. Refuses an arena with a corner
// outside the picture, a polygon of fewer than three corners, a mask of
// another size and an arena without a pixel.
Result<std::vector<ArenaPlace>> place_arenas(const std::vector<ArenaShape>& shapes,
                                             cv::Size picture, const cv::Mat& run_mask);

struct ArenasResult {
    // The run over the video: its outcome, error, frames, damaged frames,
    // workers and warning; it writes no data file of its own.
    RunResult video;
    // Finished runs: one per arena, in order, with its data file, its text,
    // how writing it went and a warning when nothing moved in the arena.
    std::vector<RunResult> arenas;

    // Finished, and every arena's data file written.
    bool ok() const;
    // Why not; empty when ok().
    std::string failure() const;
};

// Tracks the arenas of the video at input.video_path in one run; the
// differential tracker when `differential`, else with the background that
// `background` gives.
ArenasResult track_arenas(const RunInput& input, const std::vector<ArenaShape>& arenas,
                          bool differential, const BackgroundSource& background,
                          const RunCallbacks& callbacks);

}  // namespace velt
