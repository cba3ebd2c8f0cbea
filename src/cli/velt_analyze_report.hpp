#pragma once
// velt-analyze --report: the study at a glance. Each track's pictures are
// written while the track is measured; the heat maps wait for the end,
// when the study's longest time in a cell sets their one colour scale; then
// the charts, index.html and flags.csv.

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/analysis/report_page.hpp"
#include "core/analysis/report_pictures.hpp"
#include "core/analysis/study_table.hpp"
#include "core/analysis/track_checks_video.hpp"
#include "core/common/result.hpp"

namespace velt::cli {

// The video of one input, opened for the checks and the report's background.
struct InputVideo {
    std::string path;
    cv::VideoCapture capture;
    VideoEvidence evidence;
};

// The video of `input` (the input itself, or for a data file the video its
// header names, else the one beside it), when there is one that opens and
// gives its backgrounds.
std::unique_ptr<InputVideo> open_input_video(const std::string& input, bool is_data,
                                             const std::string& named_video);

// The checks of `track`, with what its video shows when there is one.
TrackChecks checks_of(InputVideo* video, const Track& track, const TrackTiming& timing);

class StudyReport {
public:
    StudyReport(std::filesystem::path folder, std::vector<std::string> zone_names);

    // Creates the folder (and those above it) when missing.
    Status prepare() const;

    // Draws the track's picture into the folder and keeps what the page and
    // the heat map need. `background` is the video's (grey; empty without a
    // video) and `picture` the size of the picture the coordinates are in.
    // Called by any worker thread; failures to write are kept for finish().
    void add(size_t input, const TrackKeys& keys, const TrackFigures& figures,
             const TrackChecks& checks, const Track& track, const TrackTiming& timing,
             const cv::Mat& background, cv::Size picture, const std::vector<FilledZone>& zones);

    // An input that could not be measured: "path: reason".
    void fail(size_t input, const std::string& message);

    // Writes the heat maps, the scale, the charts, index.html and flags.csv.
    Status finish();

private:
    struct Entry {
        ReportTrack track;
        ReportCanvas canvas;
        cv::Mat seconds;
        std::vector<std::vector<double>> bin_values;  // [measure][bin]: distance, then zones' time
    };

    Status write_picture(const std::string& name, const cv::Mat& picture) const;

    std::filesystem::path folder_;
    std::vector<std::string> zone_names_;
    std::mutex mutex_;
    std::map<std::pair<size_t, int64_t>, Entry> entries_;
    std::map<size_t, std::string> failures_;
    std::string write_failure_;
};

// The files a report into `folder` writes that must not be inputs: the
// folder, the page, the flags, the heat maps' scale, the charts of
// `measures` measures (the distance and each zone's time), and those of the
// folder's files that the tracks of `inputs` inputs are drawn into.
std::vector<std::string> report_files(const std::string& folder, size_t inputs, size_t measures);

}  // namespace velt::cli
