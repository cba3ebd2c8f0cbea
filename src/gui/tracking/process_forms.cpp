#include "gui/tracking/process_forms.hpp"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <filesystem>
#include <iostream>
#include <memory>

#include "core/common/file_io.hpp"
#include "core/track/arena_files.hpp"
#include "core/track/data_file.hpp"
#include "core/track/track_view.hpp"
#include "core/tracking/arenas_file.hpp"
#include "core/tracking/data_targets.hpp"
#include "core/tracking/parallel_frames.hpp"
#include "gui/analysis/track_image_commands.hpp"
#include "gui/base/document.hpp"
#include "gui/base/image_convert.hpp"
#include "gui/base/main_widgets.hpp"
#include "gui/base/output.hpp"
#include "gui/base/state.hpp"
#include "gui/base/translate.hpp"
#include "gui/base/undo_history.hpp"
#include "gui/tracking/form_values.hpp"
#include "gui/tracking/notification.hpp"
#include "gui/tracking/params_form.hpp"
#include "gui/tracking/progress_window.hpp"
#include "gui/tracking/tracking_job.hpp"
#include "gui/vid/background.hpp"
#include "gui/vid/ghost_notice.hpp"

namespace velt::gui {

namespace {

// The run in progress, if any; it deletes itself once it has ended.
QPointer<TrackingJob> active_job;

// The steps after every run, also a cancelled or failed one: the main window
// shows the current video again as its data file now stands. A track that
// could not be written stays in the data text instead, so that it is not
// lost and can still be saved once the cause is mended.
void refresh_main_window(TrackingKind kind, const RunResult& result, bool keep_unwritten_text) {
    const bool pairwise = kind == TrackingKind::pairwise;
    if (!pairwise) {
        if (auto first = get_first_frame(document().video_path()); first.ok())
            show_in_display(*first);
    }
    const std::string data_path = document().data_path();
    if (kind != TrackingKind::diff_process && std::filesystem::exists(data_path))
        document().set_data_flag(true);
    document().set_data_text(keep_unwritten_text ? result.data_text : document().read_data_text());
    // A run of several animals may have changed how many the data holds.
    if (pairwise) document().announce_animals();
    // The animals' paths over the background of the current video, which
    // the run may or may not have tracked; without its data, nothing to draw.
    if (pairwise && document().data_flag()) on_draw_mul();
    // Only a track that is on disk is a success; a cancelled or failed run
    // has already said what happened.
    if (kind == TrackingKind::process && result.ok())
        send_notification("Success", "Video processed successfully");
}

void run_ended(TrackingKind kind, const std::string& video, ProgressWindow* window,
               const RunResult& result) {
    if (result.opened) {
        document().take_run_header(result.header, kind == TrackingKind::pairwise);
    }
    switch (result.outcome) {
        case RunOutcome::failed:
            // After an opening failure the window stays until the user
            // closes it; later failures end the run, and so its window.
            if (result.opened && window) window->close();
            handle_error(result.error);
            break;
        case RunOutcome::finished:
            if (window) window->close();
            if (!result.write_status.ok()) handle_error(result.write_status.error());
            // A video that ended early is tracked, but the researcher must know.
            if (!result.warning.empty()) handle_error(result.warning);
            break;
        case RunOutcome::cancelled:
            // Cancel closed the window without a word: the status bar has it.
            document().tell(translate("Cancelled: nothing written"));
            break;
    }
    // The frames passed over are part of the track; the researcher must know them.
    if (result.outcome != RunOutcome::cancelled)
        handle_error(damaged_frames_text(video, result.damaged_frames));
    // The data text mirrors the current video: a run on a video that is no
    // longer current never lends it its track.
    const bool unwritten = result.outcome == RunOutcome::finished && !result.write_status.ok();
    refresh_main_window(
        kind, result,
        unwritten && !document().video_path().empty() && same_file(document().video_path(), video));
}

// The background a run compares its frames with, for the methods that use one.
BackgroundSource run_background(TrackingKind kind, const std::string& video) {
    switch (kind) {
        case TrackingKind::process:
            // Taken now, with the video: a video selected during the run must
            // not lend the run its background through the shared cache.
            return [bg = get_bg()] { return bg; };
        case TrackingKind::pairwise:
            if (!document().video_path().empty() && same_file(video, document().video_path())) {
                return [bg = get_bg_mul(video)] { return bg; };
            }
            // The shared cache holds the current video's background, never
            // another's: this video's own is estimated on the run's thread.
            return [video] {
                BackgroundCache own;
                return velt::get_bg_mul(own, video);
            };
        case TrackingKind::diff_process:
            break;
    }
    return {};
}

TrackingJob::Method job_method(TrackingKind kind) {
    switch (kind) {
        case TrackingKind::process:
            break;
        case TrackingKind::diff_process:
            return TrackingJob::Method::differential;
        case TrackingKind::pairwise:
            return TrackingJob::Method::multiple;
    }
    return TrackingJob::Method::absolute;
}

// Every file the run may write or delete, so that one undo step takes the
// whole run back.
std::vector<std::string> run_files(TrackingKind kind, const std::string& video,
                                   const std::vector<ArenaShape>& arenas) {
    std::vector<std::string> names;
    for (const ArenaShape& arena : arenas) names.push_back(arena.name);
    return run_output_paths(video, names, kind == TrackingKind::pairwise);
}

void open_form(TrackingKind kind, const FormTexts& texts, const QString& command);

// Whether a run of `kind` on `video` tracks with the automatic background:
// the current video's choice, which no other video inherits.
bool tracks_automatic(TrackingKind kind, const std::string& video) {
    const std::string& current = document().video_path();
    return kind != TrackingKind::diff_process && document().automatic_background() &&
           !current.empty() && same_file(video, current);
}

// The ghost notice's cure: the run that showed the ghost, again with the
// automatic background, which the video then keeps for its later runs.
void track_again_with_automatic(TrackingKind kind, const std::string& video,
                                const TrackerParams& params, const QString& command) {
    if (refuse_while_running()) return;
    document().choose_automatic_background({});
    start_run(kind, video, params, command);
}

}  // namespace

void start_run(TrackingKind kind, const std::string& video, const TrackerParams& params,
               const QString& command) {
    // With arenas drawn, File > Process tracks them all in one run.
    std::vector<ArenaShape> arenas;
    if (kind == TrackingKind::process && !document().arenas().empty()) {
        auto loaded = load_arenas(arenas_file_path(video));
        if (!loaded) {
            handle_error(loaded.error());
            return;
        }
        arenas = std::move(*loaded);
    }
    auto& st = state();
    if (kind != TrackingKind::pairwise) document().set_coord_format(params.coord_template);

    RunInput input;
    input.video_path = video;
    input.params = params;
    const bool automatic = tracks_automatic(kind, video);
    if (automatic) input.params.background.rule = BackgroundChoice::Rule::automatic;
    input.header = document().header_fields();
    if (document().mask_image()) input.mask = *document().mask_image();
    input.pointer = st.pointer_image;
    // The background trackers split a long video among the cores; the
    // display then shows only the progress until the end.
    if (kind != TrackingKind::diff_process) input.threads = available_cores();
    BackgroundSource background = run_background(kind, video);

    // Each window's Cancel stops its own run only: a window left open after
    // a failed start must not stop a later run.
    auto own_job = std::make_shared<QPointer<TrackingJob>>();
    QPointer<ProgressWindow> window = new ProgressWindow([own_job] {
        if (*own_job) (*own_job)->cancel();
    });

    auto before_run =
        std::make_shared<const FilesSnapshot>(video, run_files(kind, video, arenas), command);
    TrackingJob::Sinks sinks;
    sinks.progress = [window](double share) {
        if (window) window->set_progress(share);
    };
    sinks.picture = [](int64_t, const QImage& picture) { show_in_display(picture); };
    sinks.finished = [kind, video, window, own_job, before_run](const RunResult& result) {
        if (*own_job) (*own_job)->deleteLater();
        before_run->record();
        run_ended(kind, video, window, result);
    };
    active_job = new TrackingJob(job_method(kind), std::move(input), std::move(background),
                                 std::move(sinks), qApp);
    *own_job = active_job;
    if (!arenas.empty()) active_job->set_arenas(std::move(arenas), document().data_path());
    active_job->start();
    // The methods that track against a background may follow its ghost;
    // the automatic background holds none.
    if (kind != TrackingKind::diff_process && !automatic) {
        tell_of_ghost(video, [kind, video, params](const QString& again) {
            track_again_with_automatic(kind, video, params, again);
        });
    }
}

bool refuse_while_running() {
    if (!tracking_running()) return false;
    handle_error(QString("A video is being processed. Wait until it is done or cancel it first."));
    if (QWidget* loading = state().windows.value("loading")) loading->raise();
    return true;
}

namespace {

void submit(TrackingKind kind, const FormTexts& texts, const QString& command) {
    const FormValues values = convert_form(texts, kind == TrackingKind::diff_process);
    for (const QString& error : values.errors) handle_error(error);
    if (values.refused || refuse_while_running()) {
        open_form(kind, texts, command);
        return;
    }
    start_run(kind, document().video_path(), values.params, command);
}

void open_form(TrackingKind kind, const FormTexts& texts, const QString& command) {
    new ParamsForm(kind == TrackingKind::diff_process, texts,
                   [kind, command](const FormTexts& typed) { submit(kind, typed, command); });
}

void open_processing(TrackingKind kind) {
    if (document().video_path().empty()) return;
    // Refused before any question: its track would replace the video itself.
    if (const Status own = check_own_data_file(document().video_path()); !own) {
        handle_error(own.error());
        return;
    }
    if (auto background = get_bg(); !background.ok()) {
        handle_error(background.error());
    } else if (auto picture = mat_to_image(*background); !picture.ok()) {
        handle_error(picture.error());
    } else {
        show_in_display(*picture);
    }
    std::cout << "Launching Processing..." << std::endl;
    // Named after the menu item that opened the form.
    open_form(kind, FormTexts{}, last_command());
}

}  // namespace

void on_process() { open_processing(TrackingKind::process); }

void on_process_diff() { open_processing(TrackingKind::diff_process); }

bool tracking_running() { return active_job && !active_job->done(); }

}  // namespace velt::gui
