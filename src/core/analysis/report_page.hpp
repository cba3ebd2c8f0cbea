#pragma once
// The page of a study report (index.html) and its list of flags
// (flags.csv). The page is plain HTML with its style inline: it opens from
// the folder in any browser, offline and without script.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/track_checks.hpp"
#include "core/analysis/track_measures.hpp"

namespace velt {

struct ReportZone {
    std::string name;
    double time_s = 0.0;
    int64_t entries = 0;
};

// One track of the study, with the names of its pictures in the folder.
struct ReportTrack {
    std::string file;
    int64_t animal = 1;
    std::string track_png;  // empty when it could not be drawn
    std::string heat_png;
    double time_s = 0.0;
    double distance = 0.0;
    std::string unit;
    std::vector<ReportZone> zones;
    TrackChecks checks;
    std::vector<TrackFlag> flags;
};

// A chart of the study's values per bin.
struct ReportChart {
    std::string title;
    std::string png;
};

struct ReportPage {
    std::vector<ReportTrack> tracks;  // in the order of the inputs
    std::vector<ReportChart> charts;
    std::string scale_png;
    double scale_most_s = 0.0;
    std::vector<std::string> failures;  // "path: reason" of inputs not measured
};

// The whole-track figures of `figures` for `zone_names`: time, distance,
// each zone's time and number of visits.
void set_figures(ReportTrack& track, const TrackFigures& figures,
                 const std::vector<std::string>& zone_names);

// `text` with &, <, >, " and ' written as entities, and each byte that is no
// part of a UTF-8 character as U+FFFD, the replacement character.
std::string html_escape(std::string_view text);

// The page: the tracks to check first, each with its reasons and a link to
// its pictures; the heat maps' scale; the charts; then every track's
// pictures and figures.
std::string report_html(const ReportPage& page);

inline constexpr std::string_view flags_header = "file,animal,reason\n";

// flags_header, then a line per flag of every track, in the page's order.
std::string flags_csv(const std::vector<ReportTrack>& tracks);

}  // namespace velt
