/*
 * Measures tracks against zones and a grid, and writes the results as tables, background pictures
 * and a report. run_velt_analyze checks the options and output paths first, then builds one Study
 * that the worker threads share without changing it. Workers draw input numbers from an atomic
 * counter, and each input's rows and messages go through an InputOrder under its number. An input
 * must be finished there even when it fails, or those after it would wait for ever. Failures of
 * single inputs do not stop the run but show in the exit status.
 */
#include "cli/velt_analyze.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <opencv2/imgcodecs.hpp>
#include <thread>
#include <utility>
#include <vector>

#include "cli/velt_analyze_files.hpp"
#include "cli/velt_analyze_options.hpp"
#include "cli/velt_analyze_output.hpp"
#include "cli/velt_analyze_progress.hpp"
#include "cli/velt_analyze_report.hpp"
#include "core/analysis/study_table.hpp"
#include "core/analysis/track_checks.hpp"
#include "core/common/file_io.hpp"
#include "core/track/arena_files.hpp"
#include "core/track/calibration.hpp"
#include "core/track/coordinate_reader.hpp"
#include "core/track/data_file.hpp"
#include "core/track/redirect.hpp"
#include "core/vid/background.hpp"
#include "core/vid/frames.hpp"

namespace velt::cli {

namespace {

namespace fs = std::filesystem;

// What the whole run measures with.
struct Study {
    // `zones` and `names` run in parallel: make_study adds one name for each zone, in the same
    // order.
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
    // A default Picture, with no zones and no grid, is what measure_input uses when the study
    // needs neither.
    std::vector<FilledZone> zones;
    std::optional<CellGrid> grid;
};

// Fills the zones once per picture size, whichever thread asks first.
class PictureCache {
public:
    // Keeps a reference, so the study must outlive the cache.
    explicit PictureCache(const Study& study) : study_(study) {}

    // The lock is held while the zones are filled, so two threads that ask for the same size do
    // the work once; threads asking for another size wait too. A failure is not stored: the next
    // input of that size tries again and reports the error as its own.
    Result<std::shared_ptr<const Picture>> get(cv::Size size) {
        const std::lock_guard lock(mutex_);
        const auto key = std::pair{size.width, size.height};
        if (auto found = pictures_.find(key); found != pictures_.end()) return found->second;
        auto zones = fill_zones(study_.zones, size);
        if (!zones) return error_of(zones);
        auto picture = std::make_shared<Picture>();
        picture->zones = std::move(*zones);
        if (study_.grid) {
            // Tested before cell_grid so that the message can name both sizes: 700 columns on a
            // picture 640 pixels wide are refused, 640 pass.
            if (study_.grid->columns > size.width || study_.grid->rows > size.height) {
                return Error{"the grid of " + std::to_string(study_.grid->columns) + "x" +
                             std::to_string(study_.grid->rows) + " cells is finer than the " +
                             std::to_string(size.width) + "x" + std::to_string(size.height) +
                             " picture: at most one column per pixel of its width and one row "
                             "per pixel of its height"};
            }
            auto grid = cell_grid(size, *study_.grid);
            if (!grid) return error_of(grid);
            picture->grid = std::move(*grid);
        }
        // The map and the caller share ownership, and the picture is not changed after this, so
        // workers read it without the lock.
        pictures_.emplace(key, picture);
        return std::shared_ptr<const Picture>(picture);
    }

private:
    const Study& study_;
    std::mutex mutex_;
    std::map<std::pair<int, int>, std::shared_ptr<const Picture>> pictures_;
};

// Zones typed as options and zones from files are joined in the order of the options. The names
// are checked on the joined list, because names from different sources meet nowhere earlier.
Result<std::vector<ZoneText>> zone_texts(const AnalyzeOptions& options) {
    std::vector<ZoneText> texts;
    for (const ZoneSource& source : options.zones) {
        if (source.zone) {
            texts.push_back(*source.zone);
            continue;
        }
        auto content = read_regular_file(source.file);
        if (!content) return Error{source.file + ": " + content.error()};
        // A bare file name such as "tank.zones" has an empty parent path, so "." is passed as its
        // folder.
        const fs::path folder = fs::path(source.file).parent_path();
        auto read = parse_zone_lines(*content, folder.empty() ? "." : folder.string());
        if (!read) return Error{source.file + ": " + read.error()};
        texts.insert(texts.end(), read->begin(), read->end());
    }
    if (auto names = check_zone_names(texts); !names) return error_of(names);
    return texts;
}

// Any error here ends the run as bad usage, before a table is opened. The path check comes before
// the masks are loaded, and the limit on bins comes last because it depends on the number of
// zones.
Result<Study> make_study(const AnalyzeOptions& options) {
    Study study;
    auto texts = zone_texts(options);
    if (!texts) return error_of(texts);
    // The masks that zone files name, and the charts of their zones, are
    // known only now: no output may replace any input.
    std::vector<NamedFile> read = files_read(options);
    for (const ZoneText& text : *texts) {
        if (!text.mask_path.empty()) {
            read.push_back({text.mask_path, "the mask " + text.mask_path});
        }
    }
    if (auto apart = check_written_files(read, files_written(options, texts->size())); !apart) {
        return error_of(apart);
    }
    auto zones = load_zones(*texts);
    if (!zones) return error_of(zones);
    study.zones = std::move(*zones);
    for (const StudyZone& zone : study.zones) study.names.push_back(zone.text.name);
    auto masks = mask_size(study.zones);
    if (!masks) return error_of(masks);
    study.mask_size = *masks;
    study.picture = options.picture;
    study.grid = options.grid;
    // Without zones or a grid no picture size is looked for, so a data file can be measured even
    // when its video is gone.
    study.needs_picture = !study.zones.empty() || study.grid.has_value();
    const int64_t per_bin = rows_per_bin(study.zones.size(), study.grid);
    // The division rounds down, so the rows of a track stay within the limit: 12 rows per bin
    // under a limit of 1000 rows would allow 83 bins, or 996 rows.
    const int64_t most = std::min(most_bins, most_rows_per_track / per_bin);
    // With bin_seconds the number of bins is not known yet, as it depends on how long a track
    // lasts. The limit therefore also goes into study.measure.most_bins.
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
    // A video that cannot be read gives no size instead of an error, so that picture_size can go
    // on to its next source.
    auto frame = get_first_frame(video);
    if (!frame || frame->empty()) return std::nullopt;
    return frame->size();
}

// What a data file's header says of its picture: the size an arena's file
// records and the video it names.
struct HeaderPicture {
    std::optional<cv::Size> size;
    std::string video;
};

Result<cv::Size> picture_size(const Study& study, const std::string& input, bool is_data,
                              const HeaderPicture& header) {
    // The sources are tried in a fixed order: the size in the header, the video's first frame, the
    // masks, then --size. A recorded size thus saves opening the video, and --size counts only
    // when the others give nothing.
    if (header.size) return *header.size;
    std::string video = input;
    if (is_data) {
        auto beside =
            header.video.empty() ? video_for_data(input) : Result<std::string>(header.video);
        // No video found for a data file is not an error yet: the empty path skips the video, and
        // the masks or --size may still give the size.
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

// The picture a report draws a track of `input` on: the video's, else that
// of the zones and the grid (`zones_size`, when they were measured on one),
// else the box from the origin to the track's farthest position.
cv::Size report_picture(const Study& study, const std::string& input, bool is_data,
                        const HeaderPicture& header, const InputVideo* video,
                        std::optional<cv::Size> zones_size, const std::vector<Track>& tracks) {
    if (video) return video->evidence.background.size();
    if (zones_size) return *zones_size;
    if (auto size = picture_size(study, input, is_data, header)) return *size;
    int64_t width = 1;
    int64_t height = 1;
    for (const Track& track : tracks) {
        for (const Coordinate& c : track) {
            // Positions count from 0, so one at x = 639 needs a picture 640 wide.
            width = std::max(width, c.X + 1);
            height = std::max(height, c.Y + 1);
        }
    }
    // The cap is applied to the 64-bit values, before they are narrowed to int.
    return {static_cast<int>(std::min<int64_t>(width, largest_picture_side)),
            static_cast<int>(std::min<int64_t>(height, largest_picture_side))};
}

// Measures input `index` and passes its rows on in `order`.
void measure_input(const Study& study, const AnalyzeOptions& options, PictureCache& pictures,
                   size_t index, InputOrder& order, cv::Mat& painted, StudyReport* report) {
    const std::string& input = options.inputs[index];
    InputPart part;
    // The way out for an input that cannot be measured at all. It finishes the input's turn as
    // well as recording the reason, so a new early return has to go through it too.
    const auto fail = [&](const std::string& reason) {
        if (report) report->fail(index, input + ": " + reason);
        part.messages += input + ": " + reason + "\n";
        part.failed = true;
        order.finish(index, part);
    };
    const bool is_data = is_data_path(input);
    const std::string data_path = is_data ? input : fname_to_data(input);
    auto text = read_regular_file(data_path);
    if (!text) return fail(is_data ? text.error() : "its data file " + text.error());
    // A line that does not read would shorten the track and every figure of it.
    if (auto lines = check_data_lines(*text); !lines) {
        return fail(is_data ? lines.error() : "its data file " + data_path + ": " + lines.error());
    }
    const TrackTiming timing = track_timing(*text);
    // Written as !(duration > 0) so that NaN is refused along with zero and negative durations.
    if (timing.frames <= 0 || !(timing.duration > 0) || !std::isfinite(timing.duration)) {
        return fail("the header's Frames and Duration do not give the time of a frame");
    }
    const Calibration unit = calibration(*text);

    std::vector<Track> tracks;
    if (is_multi_animal(*text)) {
        tracks = read_all_blocks(*text);
        if (tracks.empty()) return fail("the multi-animal file holds no block of coordinates");
    } else {
        tracks.push_back(read_first_block(*text));
    }
    HeaderPicture header;
    // Only a data file given directly and carrying an arena's name fills the header. For other
    // inputs it stays empty, and picture_size turns to the video.
    if (is_data && !arena_of(*text).empty()) {
        header.size = header_picture(*text);
        if (auto video = video_of_data(data_path, *text)) header.video = *video;
    }
    // Several workers may hold a whole data file at once, so the text is freed before the
    // measuring. Anything read from it must be taken above this point.
    text->clear();
    text->shrink_to_fit();
    int64_t first_animal = 1;
    if (options.animal) {
        if (*options.animal > static_cast<int64_t>(tracks.size())) {
            return fail("there is no animal " + std::to_string(*options.animal) +
                        " (the file has " + std::to_string(tracks.size()) + ")");
        }
        // Keeps the animal's number from the file although its track moves to index 0: with animal
        // 2 chosen, first_animal is 2 and the loop below labels its only track 2 + 0.
        first_animal = *options.animal;
        tracks = {tracks[static_cast<size_t>(first_animal - 1)]};
    }

    std::shared_ptr<const Picture> picture = std::make_shared<Picture>();
    std::optional<cv::Size> zones_size;
    if (study.needs_picture) {
        auto size = picture_size(study, input, is_data, header);
        if (!size) return fail(size.error());
        zones_size = *size;
        auto filled = pictures.get(*size);
        if (!filled) return fail(filled.error());
        picture = *filled;
    }

    std::unique_ptr<InputVideo> video;
    // The pointer may stay null; the report then gets an empty background, and report_picture
    // finds a size by other means.
    if (options.checks) video = open_input_video(input, is_data, header.video);
    const cv::Size report_size =
        report ? report_picture(study, input, is_data, header, video.get(), zones_size, tracks)
               : cv::Size();

    TrackKeys keys;
    keys.file = input;
    keys.zones = study.names;
    keys.grid_columns = picture->grid ? picture->grid->columns() : 0;
    keys.unit = as_utf8(unit.unit);
    // Animals are measured independently: one that fails marks the input as failed, but the rows
    // of the others are still written.
    for (size_t k = 0; k < tracks.size(); ++k) {
        keys.animal = first_animal + static_cast<int64_t>(k);
        const std::string animal = input + ": animal " + std::to_string(keys.animal) + ": ";
        auto figures =
            measure_track(tracks[k], timing, unit.factor, picture->zones,
                          picture->grid ? &*picture->grid : nullptr, study.measure, painted);
        if (!figures) {
            if (report) report->fail(index, animal + figures.error());
            part.messages += animal + figures.error() + "\n";
            part.failed = true;
            // Swapping with an empty track releases the memory at once, where clear() would keep
            // the capacity.
            Track().swap(tracks[k]);
            continue;
        }
        std::optional<TrackChecks> checks;
        if (options.checks) checks = checks_of(video.get(), tracks[k], timing);
        if (report) {
            // `checks` must hold a value here, so a report needs options.checks to be on.
            report->add(index, keys, *figures, *checks, tracks[k], timing,
                        video ? video->evidence.background : cv::Mat(), report_size,
                        picture->zones);
        }
        Track().swap(tracks[k]);
        if (figures->leading_unfound > 0) {
            part.messages += animal + "the first " + std::to_string(figures->leading_unfound) +
                             " frames, before the animal was first found, are left out\n";
        }
        // The rows arrive in pieces and are offered to `order` after each one, so the whole table
        // of an input need not be gathered here first.
        study_rows(keys, *figures, [&](std::string_view rows) {
            part.table += rows;
            order.pass(index, part);
        });
        if (checks) {
            part.table += check_rows(keys, *checks);
            order.pass(index, part);
        }
        if (!options.visits_path.empty()) {
            part.visits += visit_rows(keys, *figures);
            order.pass(index, part);
        }
    }
    order.finish(index, part);
}

void measure_inputs(const Study& study, const AnalyzeOptions& options, InputOrder& order,
                    const std::function<void(const std::string&)>& before_input,
                    StudyReport* report, AnalyzeProgress& progress) {
    const std::vector<std::string>& inputs = options.inputs;
    PictureCache pictures(study);
    std::atomic<size_t> next{0};
    auto work = [&] {
        // One buffer per worker, handed to measure_track for input after input and never shared
        // between threads.
        cv::Mat painted;
        // fetch_add gives each index to exactly one worker. Counting goes on past the end, which
        // just ends the loop.
        for (size_t i = next.fetch_add(1); i < inputs.size(); i = next.fetch_add(1)) {
            std::string failure;
            // An exception that left a worker thread would end the whole program, so it becomes
            // this input's failure. The callback before_input is covered as well.
            try {
                if (before_input) before_input(inputs[i]);
                measure_input(study, options, pictures, i, order, painted, report);
                progress.measured();
                continue;
            } catch (const std::exception& e) {
                failure = e.what();
            } catch (...) {
                failure = "unknown failure";
            }
            // The input's turn must still pass, or the inputs after it wait for ever.
            InputPart part;
            part.messages = inputs[i] + ": " + failure + "\n";
            part.failed = true;
            if (report) report->fail(i, inputs[i] + ": " + failure);
            order.finish(i, part);
            // The exception may have left the buffer half changed, so the next input starts with
            // an empty one.
            painted.release();
            progress.measured();
        }
    };
    // hardware_concurrency may return 0 when the number is unknown, hence the 1. There are no more
    // threads than inputs: 3 inputs on 8 cores use 3, the calling thread and two workers.
    const size_t threads =
        std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), inputs.size());
    std::vector<std::thread> workers;
    for (size_t t = 1; t < threads; ++t) workers.emplace_back(work);
    work();
    for (std::thread& worker : workers) worker.join();
}

// Writes `background` as a PNG picture into the output `png`.
Status write_background(const std::string& png, const cv::Mat& background) {
    // The picture is encoded in memory first, so a failed encoding leaves the output file
    // untouched. imencode can report failure by throwing or by returning false, and both become an
    // Error.
    std::vector<uchar> bytes;
    bool encoded = false;
    try {
        encoded = cv::imencode(".png", background, bytes);
    } catch (const cv::Exception& e) {
        return Error{"cannot encode " + png + " as PNG: " + e.what()};
    }
    if (!encoded) return Error{"cannot encode " + png + " as PNG"};
    const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return write_output_file(png, content, fs::perms(0666));
}

// A background that cannot be made or written is reported and the remaining ones are still tried;
// the result is true only when all were written.
bool write_backgrounds(const AnalyzeOptions& options, std::ostream& err) {
    bool written = true;
    for (const auto& [video, png] : options.backgrounds) {
        // The picture mask zones are drawn on: the arena without its animals,
        // also where one rests at the start and stays in the automatic one.
        auto background = get_bg_chosen(video, {BackgroundChoice::Rule::clean, {}});
        Status saved =
            background ? write_background(png, *background) : Status(error_of(background));
        if (!saved) {
            err << video << ": " << saved.error() << "\n";
            written = false;
        }
    }
    return written;
}

// The destination of a table: standard output, or the file `path` opened
// for writing.
Result<std::unique_ptr<TableOutput>> open_output(const std::string& path, std::ostream& out) {
    // Standard output is borrowed through a reference, while a file's writer is moved into the
    // TableOutput, which then owns it.
    if (path.empty()) return std::make_unique<TableOutput>(out);
    auto file = FileWriter::output(path, fs::perms(0644));
    if (!file) return error_of(file);
    return std::make_unique<TableOutput>(std::move(*file));
}

}  // namespace

// Problems with the options, the paths or the study return exit_bad_usage; from the backgrounds
// on, a failure gives exit_not_measured.
int run_velt_analyze(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                     const std::function<void(const std::string&)>& before_input,
                     bool live_progress) {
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
    // Before anything is read: no output may replace an input or another
    // output. The zones of --zones files are counted once they are read.
    const auto typed_zones =
        static_cast<size_t>(std::count_if(options.zones.begin(), options.zones.end(),
                                          [](const ZoneSource& z) { return z.zone.has_value(); }));
    // Counts just the zones typed as options. make_study repeats the check with the full number
    // once the zone files are read.
    const std::vector<NamedFile> written = files_written(options, typed_zones);
    if (auto apart = check_written_files(files_read(options), written); !apart) {
        err << "velt-analyze: " << apart.error() << "\n" << std::flush;
        return exit_bad_usage;
    }
    if (auto apart = check_videos_beside(options.inputs, written); !apart) {
        err << "velt-analyze: " << apart.error() << "\n" << std::flush;
        return exit_bad_usage;
    }
    auto study = make_study(options);
    if (!study) {
        err << "velt-analyze: " << study.error() << "\n" << std::flush;
        return exit_bad_usage;
    }

    bool complete = write_backgrounds(options, err);
    // A command that asks for backgrounds alone ends here, before a table or its header is
    // written.
    if (options.inputs.empty()) return complete ? exit_measured : exit_not_measured;

    // The outputs are opened before the measuring, so a path that cannot be written fails before
    // the long work starts.
    auto table = open_output(options.out_path, out);
    if (!table) {
        err << "velt-analyze: " << table.error() << "\n" << std::flush;
        return exit_not_measured;
    }
    std::unique_ptr<TableOutput> visits;
    if (!options.visits_path.empty()) {
        auto opened = open_output(options.visits_path, out);
        if (!opened) {
            err << "velt-analyze: " << opened.error() << "\n" << std::flush;
            return exit_not_measured;
        }
        visits = std::move(*opened);
        visits->write(visit_table_header);
    }
    std::unique_ptr<StudyReport> report;
    if (!options.report_folder.empty()) {
        report = std::make_unique<StudyReport>(options.report_folder, study->names);
        if (auto prepared = report->prepare(); !prepared) {
            err << "velt-analyze: " << prepared.error() << "\n" << std::flush;
            return exit_not_measured;
        }
    }
    (*table)->write(study_table_header);
    {
        // The block ends the progress display before the report and the outputs add their own
        // errors to `err`. `order` is declared after `progress`, whose lines it uses, and is
        // therefore destroyed first.
        AnalyzeProgress progress(err, options.inputs.size(), live_progress);
        InputOrder order(**table, visits.get(), progress.lines());
        measure_inputs(*study, options, order, before_input, report.get(), progress);
        complete = complete && order.all_measured();
    }
    if (report) {
        if (auto finished = report->finish(); !finished) {
            err << "velt-analyze: " << finished.error() << "\n";
            complete = false;
        }
    }
    // Both tables are finished even when some inputs failed, so the rows that were measured are
    // kept. `visits` is null when no visit table was asked for.
    for (TableOutput* output : {visits.get(), table->get()}) {
        if (!output) continue;
        if (auto finished = output->finish(); !finished) {
            err << finished.error() << "\n";
            complete = false;
        }
    }
    err << std::flush;
    return complete ? exit_measured : exit_not_measured;
}

}  // namespace velt::cli
