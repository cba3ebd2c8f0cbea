/*
 * Runs a tracker on a worker thread and hands what it reports to the sinks on the GUI thread.
 * start() launches run(), which picks the tracker and gives it callbacks; these leave progress in
 * atomics and pictures in the mailbox, then queue the deliver_ methods that pass them on. The
 * result comes back through deliver_end, also when the tracker throws. Arenas have to be set
 * before start(), since run() reads them without a lock.
 */
#include "gui/tracking/tracking_job.hpp"

#include <QMetaObject>

#include "core/common/diagnostics.hpp"
#include "core/tracking/absolute_tracker.hpp"
#include "core/tracking/differential_tracker.hpp"
#include "core/tracking/multi_tracker.hpp"
#include "gui/base/image_convert.hpp"

namespace velt::gui {

TrackingJob::TrackingJob(Method method, RunInput input, BackgroundSource background, Sinks sinks,
                         QObject* parent)
    : QObject(parent),
      method_(method),
      input_(std::move(input)),
      background_(std::move(background)),
      sinks_(std::move(sinks)) {}

TrackingJob::~TrackingJob() {
    // Set before the wait, so that the run stops at its next look at the flag instead of tracking
    // the rest of the video.
    cancel_ = true;
    // The run reads this object's members until it returns.
    work_.wait();
}

void TrackingJob::start() {
    // A second start would replace work_ while the first run still uses the same members.
    if (started_) return;
    started_ = true;
    work_ = run_off_gui_thread<RunResult>(
        this, [this] { return run(); }, [this](RunResult result) { deliver_end(result); },
        [this](const std::string& failure) {
            // An exception is this video's failure, never the program's end.
            RunResult result;
            result.outcome = RunOutcome::failed;
            result.error = input_.video_path + ": " + failure;
            deliver_end(result);
        });
}

void TrackingJob::cancel() { cancel_ = true; }

void TrackingJob::set_arenas(std::vector<ArenaShape> arenas, std::string shown) {
    // The worker may be reading both members by now, so a late call changes nothing.
    if (started_) return;
    arenas_ = std::move(arenas);
    shown_arena_file_ = std::move(shown);
}

namespace {

// The run over several arenas as the windows take a run: the video's
// outcome, the shown arena's data file and text, the first write that
// failed, and every warning.
RunResult as_one_run(ArenasResult arenas, const std::string& shown) {
    // The video's own result is the base; its data fields stay as they are when no arena's data
    // path equals `shown`.
    RunResult result = std::move(arenas.video);
    std::string warnings = result.warning;
    for (RunResult& arena : arenas.arenas) {
        // The line break goes only between texts: warnings "a", "" and "b" become "a", a line
        // break and "b".
        if (!arena.warning.empty()) warnings += (warnings.empty() ? "" : "\n") + arena.warning;
        if (!arena.write_status.ok() && result.write_status.ok())
            result.write_status = arena.write_status;
        // Arenas that are not shown add their warning and a failed write, but not their data.
        if (arena.data_path != shown) continue;
        result.data_path = arena.data_path;
        result.data_text = std::move(arena.data_text);
        result.header = arena.header;
    }
    result.warning = std::move(warnings);
    return result;
}

}  // namespace

RunResult TrackingJob::run() {
    RunCallbacks callbacks;
    callbacks.cancel = &cancel_;
    callbacks.progress = [this](int64_t processed, int64_t frame_count) {
        // Stored before the flag is tested: a delivery that is still posted has not cleared the
        // flag yet, so it will read these values.
        processed_.store(processed);
        frame_count_.store(frame_count);
        // One queued call at a time; it reads the newest values when it runs.
        if (!progress_posted_.exchange(true)) {
            QMetaObject::invokeMethod(
                this, [this] { deliver_progress(); }, Qt::QueuedConnection);
        }
    };
    callbacks.wants_picture = [this] { return mailbox_.empty(); };
    callbacks.picture = [this](int64_t index, cv::Mat picture) {
        auto image = mat_to_image(picture);
        // A picture that cannot be converted is dropped and the tracking goes on.
        if (!image.ok()) return;
        if (mailbox_.put(index, std::move(*image))) {
            QMetaObject::invokeMethod(
                this, [this] { deliver_picture(); }, Qt::QueuedConnection);
        }
    };
    callbacks.diagnostic = [](const std::string& line) { diagnostic_line(line); };

    // The override comes first, then the arenas, then the method. With arenas set, all that counts
    // of the method is whether it is differential.
    if (run_override_) return run_override_(callbacks);
    if (!arenas_.empty()) {
        return as_one_run(
            track_arenas(input_, arenas_, method_ == Method::differential, background_, callbacks),
            shown_arena_file_);
    }
    switch (method_) {
        case Method::differential:
            return process_diff(input_, callbacks);
        case Method::multiple:
            return process_multiple(input_, background_, callbacks);
        case Method::absolute:
            break;
    }
    return process2(input_, background_, callbacks);
}

void TrackingJob::deliver_progress() {
    // Cleared before the counts are read: a count stored after that posts a new call, so the
    // newest one is not lost.
    progress_posted_ = false;
    const int64_t frame_count = frame_count_.load();
    const double share =
        frame_count > 0 ? static_cast<double>(processed_.load()) / static_cast<double>(frame_count)
                        : 0.0;
    if (sinks_.progress) sinks_.progress(share);
}

void TrackingJob::deliver_picture() {
    std::optional<PictureMailbox::Picture> picture = mailbox_.take();
    // The mailbox may already be empty, or hold a frame no newer than the one shown. shown_ starts
    // at -1, so frame 0 passes.
    if (!picture || picture->index <= shown_) return;
    shown_ = picture->index;
    if (sinks_.picture) sinks_.picture(picture->index, picture->image);
}

void TrackingJob::deliver_end(const RunResult& result) {
    // Set before the sink is called, so that done() is already true inside it.
    done_ = true;
    if (sinks_.finished) sinks_.finished(result);
}

}  // namespace velt::gui
