#pragma once
// The figures of one track for a study table: for every time bin, the
// whole arena, each zone and each grid cell; and the visits to each zone.

#include <cstddef>
#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>
#include <vector>

#include "core/analysis/grid_cells.hpp"
#include "core/analysis/study_zones.hpp"
#include "core/analysis/time_bins.hpp"
#include "core/analysis/zone_stats.hpp"
#include "core/common/result.hpp"
#include "core/track/coordinate.hpp"

namespace velt {

struct MeasureOptions {
    int64_t bins = 1;                   // equal parts, as the activity graph cuts the track
    std::optional<double> bin_seconds;  // parts of this many seconds instead
    int64_t min_stay = 0;               // see zone_visits
    int64_t most_bins = 1000000;        // the most bins of bin_seconds a track may need
};

// A zone within one bin. The bin is measured as a track of its own: a bin
// that starts inside a visit starts with an entry.
struct ZoneFigures {
    double time_s = 0.0;              // samples inside, as the Stats window's Seconds
    std::optional<double> latency_s;  // from the bin's start to the first entry
    int64_t entries = 0;
    std::optional<double> mean_visit_s;      // time_s ÷ entries
    double distance = 0.0;                   // steps with both ends inside, pixels × factor
    std::optional<double> coverage_percent;  // area_painted of the bin's path; none without pixels

    bool operator==(const ZoneFigures&) const = default;
};

struct BinFigures {
    TimeBin bin;
    double time_s = 0.0;               // every measured sample of the bin
    double distance = 0.0;             // the steps from the bin's samples
    std::optional<double> mean_speed;  // distance ÷ time_s
    std::vector<ZoneFigures> zones;    // in the order of the zones
    std::vector<double> cell_time_s;   // in the grid's row order
};

struct VisitFigures {
    size_t zone = 0;
    int64_t entry_frame = 0;  // the data file's frame number of the entry
    std::optional<int64_t>
        exit_frame;  // of the first sample outside; none when the track ends inside
    double entry_s = 0.0;
    double duration_s = 0.0;
    double distance = 0.0;  // pixels × factor

    bool operator==(const VisitFigures&) const = default;
};

struct TrackFigures {
    std::vector<BinFigures> bins;
    std::vector<VisitFigures> visits;  // zone by zone, each in time order
    size_t leading_unfound = 0;        // samples before the animal was first found, not measured
};

// Measures `track` (not empty) with the timing and distance factor of its
// data file, the zones filled on its picture and, when given, a grid over
// that picture. A sample stands for one frame: a sample counts Duration ÷
// Frames seconds, and keeps its time in the video. The samples a tracker
// wrote at (0, 0) before it first found the animal (leading_unfound) are in
// no bin's figures, no zone and no cell, and no step from them counts; the
// call fails when the animal was never found.
//
// A step between two samples counts in the bin of the sample it starts
// from, so the bins' distances add up to the whole track's; in a zone, when
// both its ends belong to the same visit. Coordinates outside the picture
// are outside every zone and cell. `painted` is a scratch picture the caller
// may keep from one call to the next; it is zero again when the call returns.
Result<TrackFigures> measure_track(const Track& track, const TrackTiming& timing, double factor,
                                   const std::vector<FilledZone>& zones, const CellGrid* grid,
                                   const MeasureOptions& options, cv::Mat& painted);

}  // namespace velt
