#include "cli/velt_analyze.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "cli/velt_analyze_options.hpp"
#include "core/analysis/png_path.hpp"
#include "core/analysis/study_table.hpp"
#include "core/app/redirect.hpp"
#include "core/common/file_io.hpp"
#include "core/track/calibration.hpp"
#include "core/track/coordinate_reader.hpp"
#include "core/track/data_file.hpp"
#include "core/vid/background.hpp"
#include "core/vid/frames.hpp"

namespace velt::cli {

namespace {

namespace fs = std::filesystem;

// What the whole run measures with.
struct Study {
    std::vector<StudyZone> zones;
    std::vector<std::string> names;
    std::optional<cv::Size> mask_size;
    std::optional<cv::Size> picture;  // --size
    std::optional<GridSize> grid;
    MeasureOptions measure;
    bool needs_picture = false;
};

// The zones and the grid on one picture size.
struct Picture {
    std::vector<FilledZone> zones;
    std::optional<CellGrid> grid;
};

// Fills the zones once per picture size, whichever thread asks first.
class PictureCache {
public:
    explicit PictureCache(const Study& study) : study_(study) {}

    Result<std::shared_ptr<const Picture>> get(cv::Size size) {
        const std::lock_guard lock(mutex_);
        const auto key = std::pair{size.width, size.height};
        if (auto found = pictures_.find(key); found != pictures_.end()) return found->second;
        auto zones = fill_zones(study_.zones, size);
        if (!zones) return Error{zones.error()};
        auto picture = std::make_shared<Picture>();
        picture->zones = std::move(*zones);
        if (study_.grid) {
            auto grid = cell_grid(size, *study_.grid);
            if (!grid) return Error{grid.error()};
            picture->grid = std::move(*grid);
        }
        pictures_.emplace(key, picture);
        return std::shared_ptr<const Picture>(picture);
    }

private:
    const Study& study_;
    std::mutex mutex_;
    std::map<std::pair<int, int>, std::shared_ptr<const Picture>> pictures_;
};

// What one input gave: its rows, its visits and its failures.
struct InputResult {
    std::string rows;
    std::string visits;
    std::vector<std::string> failures;
};

Result<std::vector<ZoneText>> zone_texts(const AnalyzeOptions& options) {
    std::vector<ZoneText> texts;
    for (const ZoneSource& source : options.zones) {
        if (source.zone) {
            texts.push_back(*source.zone);
            continue;
        }
        auto content = read_file(source.file);
        if (!content) return Error{source.file + ": " + content.error()};
        const fs::path folder = fs::path(source.file).parent_path();
        auto read = parse_zone_lines(*content, folder.empty() ? "." : folder.string());
        if (!read) return Error{source.file + ": " + read.error()};
        texts.insert(texts.end(), read->begin(), read->end());
    }
    if (auto names = check_zone_names(texts); !names) return Error{names.error()};
    return texts;
}

Result<Study> make_study(const AnalyzeOptions& options) {
    Study study;
    auto texts = zone_texts(options);
    if (!texts) return Error{texts.error()};
    auto zones = load_zones(*texts);
    if (!zones) return Error{zones.error()};
    study.zones = std::move(*zones);
    for (const StudyZone& zone : study.zones) study.names.push_back(zone.text.name);
    auto masks = mask_size(study.zones);
    if (!masks) return Error{masks.error()};
    study.mask_size = *masks;
    study.picture = options.picture;
    study.grid = options.grid;
    study.needs_picture = !study.zones.empty() || study.grid.has_value();
    const int64_t per_bin = rows_per_bin(study.zones.size(), study.grid);
    const int64_t most = std::min(most_bins, most_rows_per_track / per_bin);
    if (!options.bin_seconds && options.bins > most) {
        return Error{std::to_string(options.bins) + " bins with " +
                     std::to_string(study.zones.size()) + " zones" +
                     (study.grid ? " and the grid" : "") + " would give " +
                     std::to_string(options.bins * per_bin) + " rows per track; at most " +
                     std::to_string(most_rows_per_track) + " are allowed"};
    }
    study.measure.bins = options.bins;
    study.measure.bin_seconds = options.bin_seconds;
    study.measure.min_stay = options.min_stay;
    study.measure.most_bins = most;
    return study;
}

// The size of the video's pictures, from its first frame.
std::optional<cv::Size> video_size(const std::string& video) {
    auto frame = get_first_frame(video);
    if (!frame || frame->empty()) return std::nullopt;
    return frame->size();
}

Result<cv::Size> picture_size(const Study& study, const std::string& input, bool is_data) {
    std::string video = input;
    if (is_data) {
        auto beside = video_for_data(input);
        video = beside ? *beside : std::string();
    }
    if (!video.empty()) {
        if (auto size = video_size(video)) return *size;
    }
    if (study.mask_size) return *study.mask_size;
    if (study.picture) return *study.picture;
    return Error{
        "no video gives the picture size for the zones and the grid: give the video, a "
        "mask zone or --size WxH"};
}

InputResult measure_input(const Study& study, const AnalyzeOptions& options, PictureCache& pictures,
                          const std::string& input, cv::Mat& painted) {
    InputResult result;
    const auto fail = [&](const std::string& reason) {
        result.failures.push_back(input + ": " + reason);
        return result;
    };
    const bool is_data = is_data_path(input);
    const std::string data_path = is_data ? input : fname_to_data(input);
    auto text = read_file(data_path);
    if (!text) return fail(is_data ? text.error() : "its data file " + text.error());
    if (auto format = check_data_format(*text); !format) return fail(format.error());
    const TrackTiming timing = track_timing(*text);
    if (timing.frames <= 0 || !(timing.duration > 0) || !std::isfinite(timing.duration)) {
        return fail("the header's Frames and Duration do not give the time of a frame");
    }
    const Calibration unit = calibration(*text);

    std::vector<Track> tracks;
    if (is_multi_animal(*text)) {
        tracks = read_all_blocks(*text);
    } else {
        tracks.push_back(read_first_block(*text));
    }
    int64_t first_animal = 1;
    if (options.animal) {
        if (*options.animal > static_cast<int64_t>(tracks.size())) {
            return fail("there is no animal " + std::to_string(*options.animal) +
                        " (the file has " + std::to_string(tracks.size()) + ")");
        }
        first_animal = *options.animal;
        tracks = {tracks[static_cast<size_t>(first_animal - 1)]};
    }

    std::shared_ptr<const Picture> picture = std::make_shared<Picture>();
    if (study.needs_picture) {
        auto size = picture_size(study, input, is_data);
        if (!size) return fail(size.error());
        auto filled = pictures.get(*size);
        if (!filled) return fail(filled.error());
        picture = *filled;
    }

    TrackKeys keys;
    keys.file = input;
    keys.zones = study.names;
    keys.grid_columns = picture->grid ? picture->grid->columns() : 0;
    keys.unit = unit.unit;
    for (size_t k = 0; k < tracks.size(); ++k) {
        keys.animal = first_animal + static_cast<int64_t>(k);
        auto figures =
            measure_track(tracks[k], timing, unit.factor, picture->zones,
                          picture->grid ? &*picture->grid : nullptr, study.measure, painted);
        if (!figures) {
            result.failures.push_back(input + ": animal " + std::to_string(keys.animal) + ": " +
                                      figures.error());
            continue;
        }
        result.rows += study_rows(keys, *figures);
        if (!options.visits_path.empty()) result.visits += visit_rows(keys, *figures);
    }
    return result;
}

std::vector<InputResult> measure_inputs(const Study& study, const AnalyzeOptions& options) {
    const std::vector<std::string>& inputs = options.inputs;
    std::vector<InputResult> results(inputs.size());
    PictureCache pictures(study);
    std::atomic<size_t> next{0};
    auto work = [&] {
        cv::Mat painted;
        for (size_t i = next.fetch_add(1); i < inputs.size(); i = next.fetch_add(1)) {
            results[i] = measure_input(study, options, pictures, inputs[i], painted);
        }
    };
    const size_t threads =
        std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), inputs.size());
    std::vector<std::thread> workers;
    for (size_t t = 1; t < threads; ++t) workers.emplace_back(work);
    work();
    for (std::thread& worker : workers) worker.join();
    return results;
}

bool write_backgrounds(const AnalyzeOptions& options, std::ostream& err) {
    bool written = true;
    for (const auto& [video, png] : options.backgrounds) {
        BackgroundCache cache;
        auto background = get_bg_mul(cache, video);
        Status saved = background ? write_png(png, *background) : Status(Error{background.error()});
        if (!saved) {
            err << video << ": " << saved.error() << "\n";
            written = false;
        }
    }
    return written;
}

}  // namespace

int run_velt_analyze(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    auto parsed = parse_analyze_options(args);
    if (!parsed) {
        err << "velt-analyze: " << parsed.error() << "\n\n" << analyze_usage_text() << std::flush;
        return exit_bad_usage;
    }
    const AnalyzeOptions& options = *parsed;
    if (options.help) {
        out << analyze_usage_text() << std::flush;
        return exit_measured;
    }
    auto study = make_study(options);
    if (!study) {
        err << "velt-analyze: " << study.error() << "\n" << std::flush;
        return exit_bad_usage;
    }

    bool complete = write_backgrounds(options, err);
    if (options.inputs.empty()) return complete ? exit_measured : exit_not_measured;

    std::string table(study_table_header);
    std::string visits(visit_table_header);
    for (const InputResult& result : measure_inputs(*study, options)) {
        table += result.rows;
        visits += result.visits;
        for (const std::string& failure : result.failures) err << failure << "\n";
        complete = complete && result.failures.empty();
    }
    if (!options.visits_path.empty()) {
        if (auto saved = write_file_atomic(options.visits_path, visits, fs::perms(0644)); !saved) {
            err << options.visits_path << ": " << saved.error() << "\n";
            complete = false;
        }
    }
    if (options.out_path.empty()) {
        out << table << std::flush;
    } else if (auto saved = write_file_atomic(options.out_path, table, fs::perms(0644)); !saved) {
        err << options.out_path << ": " << saved.error() << "\n";
        complete = false;
    }
    err << std::flush;
    return complete ? exit_measured : exit_not_measured;
}

}  // namespace velt::cli
