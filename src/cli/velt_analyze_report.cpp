/*
 * Finds and opens the video behind an input, runs the track checks and fills the report folder.
 * add() draws a track's picture at once and stores the rest under (input, animal). finish() walks
 * that sorted map, so pages and charts come out in the same order whichever thread was first.
 * prepare() goes before the first add(), which writes into the folder; finish() goes after the
 * last add() and fail(), because it reads the shared maps without the mutex.
 */
#include "cli/velt_analyze_report.hpp"

#include <re2/re2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "core/analysis/png_path.hpp"
#include "core/common/file_io.hpp"
#include "core/track/redirect.hpp"
#include "core/vid/frames.hpp"

namespace velt::cli {

namespace fs = std::filesystem;

namespace {

constexpr const char* scale_name = "heat_scale.png";

// The picture `what` ("track", "heat") of an animal of input `input`
// (counted from 0).
std::string picture_name(size_t input, int64_t animal, const std::string& what) {
    // The input number is padded to four digits: input 0, animal 2 and "track" give
    // t0001_a2_track.png, while input 12344 takes five digits. Two numbers of 20 characters still
    // fit the buffer with "track" or "heat".
    char name[64];
    std::snprintf(name, sizeof name, "t%04zu_a%lld_%s.png", input + 1,
                  static_cast<long long>(animal), what.c_str());
    return name;
}

// The chart of measure `measure` (counted from 0): the distance, then each
// zone's time.
std::string chart_name(size_t measure) { return "chart_" + std::to_string(measure + 1) + ".png"; }

// Whether picture_name gives `name` for an animal of one of the first
// `inputs` inputs.
bool is_track_picture(const std::string& name, size_t inputs) {
    static const RE2 pattern(R"(t(\d+)_a(\d+)_(track|heat)\.png)");
    size_t input = 0;
    int64_t animal = 0;
    std::string what;
    // A number too large for its variable also makes the match fail.
    if (!RE2::FullMatch(name, pattern, &input, &animal, &what)) return false;
    // The lower bound is tested first, so input - 1 cannot wrap round. Building the name again
    // rejects other spellings: t1_a2_heat.png reads as input 1, animal 2, but picture_name gives
    // t0001_a2_heat.png.
    return input >= 1 && input <= inputs && animal >= 1 &&
           picture_name(input - 1, animal, what) == name;
}

}  // namespace

// Null stands for each way of having no usable video, and the reason is not passed on. checks_of()
// accepts that null and leaves out the comparison with the video.
std::unique_ptr<InputVideo> open_input_video(const std::string& input, bool is_data,
                                             const std::string& named_video) {
    auto video = std::make_unique<InputVideo>();
    video->path = input;
    if (is_data) {
        auto beside =
            named_video.empty() ? video_for_data(input) : Result<std::string>(named_video);
        if (!beside) return nullptr;
        video->path = *beside;
    }
    if (!open_video(video->capture, video->path)) return nullptr;
    auto evidence = video_evidence(video->capture, video->path);
    if (!evidence) return nullptr;
    video->evidence = std::move(*evidence);
    return video;
}

TrackChecks checks_of(InputVideo* video, const Track& track, const TrackTiming& timing) {
    TrackChecks checks = check_track(track, timing);
    if (video) {
        check_against_video(video->capture, video->path, video->evidence, track, timing, checks);
    }
    return checks;
}

StudyReport::StudyReport(fs::path folder, std::vector<std::string> zone_names)
    : folder_(std::move(folder)), zone_names_(std::move(zone_names)) {}

Status StudyReport::prepare() const {
    std::error_code error;
    fs::create_directories(folder_, error);
    // A folder that already exists is no error, so a report can go into the same place again.
    if (error || !fs::is_directory(folder_, error)) {
        return Error{"--report " + folder_.string() + ": not a folder that can be written to"};
    }
    return {};
}

Status StudyReport::write_picture(const std::string& name, const cv::Mat& picture) const {
    return write_png(folder_ / name, picture);
}

void StudyReport::add(size_t input, const TrackKeys& keys, const TrackFigures& figures,
                      const TrackChecks& checks, const Track& track, const TrackTiming& timing,
                      const cv::Mat& background, cv::Size picture,
                      const std::vector<FilledZone>& zones) {
    Entry entry;
    entry.track.file = keys.file;
    entry.track.animal = keys.animal;
    entry.track.unit = keys.unit;
    entry.track.checks = checks;
    entry.track.flags = track_flags(checks);
    set_figures(entry.track, figures, zone_names_);
    entry.canvas = report_canvas(background, picture, zones);
    entry.seconds = occupancy(entry.canvas, track, timing);
    // Row 0 is the distance and row 1 + z the time in zone z: two zones and three bins give three
    // rows of three values. The inner loop stops at the shorter of the names and the bin's zones.
    entry.bin_values.assign(1 + zone_names_.size(), {});
    for (const BinFigures& bin : figures.bins) {
        entry.bin_values[0].push_back(bin.distance);
        for (size_t z = 0; z < zone_names_.size() && z < bin.zones.size(); ++z) {
            entry.bin_values[1 + z].push_back(bin.zones[z].time_s);
        }
    }
    const std::string name = picture_name(input, keys.animal, "track");
    Status written = write_picture(name, track_picture(entry.canvas, track));
    if (written) entry.track.track_png = name;
    // The drawing above works on this call's own entry, so threads hold each other up only while
    // the entry is stored.
    const std::lock_guard lock(mutex_);
    // Only the first failure is kept. The entry is stored even so, with its track_png left unset.
    if (!written && write_failure_.empty()) write_failure_ = written.error();
    // emplace keeps what is there: a second add() for the same input and animal changes nothing in
    // the map.
    entries_.emplace(std::pair{input, keys.animal}, std::move(entry));
}

void StudyReport::fail(size_t input, const std::string& message) {
    const std::lock_guard lock(mutex_);
    // Several messages of one input are joined as they come, with nothing put between them, and
    // make one item on the page.
    failures_[input] += message;
}

Status StudyReport::finish() {
    // A picture that failed in add() ends the report here, before anything more is written.
    if (!write_failure_.empty()) return Error{write_failure_};
    ReportPage page;
    double most = 0.0;
    // The maximum over all tracks is needed before the first heat map is drawn: with peaks of 4 s
    // and 10 s, both maps are drawn against 10.
    for (const auto& [key, entry] : entries_) {
        double largest = 0.0;
        cv::minMaxLoc(entry.seconds, nullptr, &largest);
        most = std::max(most, largest);
    }
    for (auto& [key, entry] : entries_) {
        const std::string name = picture_name(key.first, key.second, "heat");
        if (auto written = write_picture(name, heat_picture(entry.canvas, entry.seconds, most));
            !written) {
            return written;
        }
        entry.track.heat_png = name;
        page.tracks.push_back(entry.track);
    }
    // Without a single track there is no scale and no chart, but flags.csv and the page are still
    // written, the page with the failures.
    if (!entries_.empty()) {
        page.scale_png = scale_name;
        page.scale_most_s = most;
        if (auto written = write_picture(page.scale_png, heat_scale(most)); !written)
            return written;
    }

    // One chart per measure: the arena's distance, then each zone's time.
    size_t bins = 0;
    // The labels cover the track with the most bins: tracks of 3 and 5 bins give labels 1 to 5,
    // and the shorter row is passed on as it is.
    for (const auto& [key, entry] : entries_) bins = std::max(bins, entry.bin_values[0].size());
    std::vector<std::string> labels;
    for (size_t b = 0; b < bins; ++b) labels.push_back(std::to_string(b + 1));
    std::string unit;
    if (!entries_.empty()) unit = entries_.begin()->second.track.unit;
    for (size_t m = 0; m < 1 + zone_names_.size() && !entries_.empty(); ++m) {
        std::vector<std::vector<double>> values;
        for (const auto& [key, entry] : entries_) values.push_back(entry.bin_values[m]);
        ReportChart chart;
        // Measure 0 is the distance, so zone names are shifted by one: m = 2 is zone_names_[1].
        chart.title = m == 0 ? "distance (" + unit + ") per bin"
                             : "time in " + zone_names_[m - 1] + " (s) per bin";
        chart.png = chart_name(m);
        if (auto written = write_picture(chart.png, bin_chart(chart.title, labels, values));
            !written) {
            return written;
        }
        page.charts.push_back(chart);
    }
    for (const auto& [input, message] : failures_) page.failures.push_back(message);

    if (auto written =
            write_output_file(folder_ / "flags.csv", flags_csv(page.tracks), fs::perms(0644));
        !written) {
        return written;
    }
    // The page comes last: an earlier return leaves no new page that names pictures which were not
    // written.
    return write_output_file(folder_ / "index.html", report_html(page), fs::perms(0644));
}

std::vector<std::string> report_files(const std::string& folder, size_t inputs, size_t measures) {
    const fs::path base(folder);
    std::vector<std::string> files{folder, (base / "index.html").string(),
                                   (base / "flags.csv").string(), (base / scale_name).string()};
    for (size_t m = 0; m < measures; ++m) files.push_back((base / chart_name(m)).string());
    // How many animals each track has is known only once it is read; a
    // picture not there yet can be no input.
    std::error_code error;
    // With the error code, a missing folder gives an error instead of an exception; the loop body
    // then never runs and just the fixed names are returned.
    for (fs::directory_iterator entry(base, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // With two inputs, an existing t0002_a1_heat.png is listed and t0003_a1_heat.png is not.
        if (is_track_picture(name, inputs)) files.push_back((base / name).string());
    }
    return files;
}

}  // namespace velt::cli
