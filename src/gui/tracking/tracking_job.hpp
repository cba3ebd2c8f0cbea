#pragma once
// A tracking run on a worker thread. Its progress and display pictures reach
// the GUI thread as queued calls, in frame order and never faster than the
// GUI takes them: the tracker never waits for painting, and pictures the GUI
// had no time for are skipped (never shown after a newer one). The end of
// the run arrives last.

#include <QImage>
#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/tracking/arena_run.hpp"
#include "core/tracking/tracking_run.hpp"
#include "gui/base/background_work.hpp"
#include "gui/tracking/picture_mailbox.hpp"

namespace velt::gui {

class TrackingJob : public QObject {
public:
    enum class Method { absolute, differential, multiple };

    // Called on the GUI thread; each may be left empty.
    struct Sinks {
        std::function<void(double share)> progress;  // frames done / frame count
        std::function<void(int64_t index, const QImage& picture)> picture;
        std::function<void(const RunResult& result)> finished;  // once, last
    };

    // `background` is used by the absolute and multiple methods.
    TrackingJob(Method method, RunInput input, BackgroundSource background, Sinks sinks,
                QObject* parent = nullptr);
    // Cancels a run still going and waits for it.
    ~TrackingJob() override;

    // Starts the run (once).
    void start();
    // Asks the run to stop before its next frame; it then writes nothing.
    void cancel();

    bool done() const { return done_; }
    // Replaces the tracker the run calls (before start), so that a test can
    // make it fail in ways a real video cannot.
    void set_run(std::function<RunResult(const RunCallbacks&)> run) {
        run_override_ = std::move(run);
    }
    const std::string& video_path() const { return input_.video_path; }
    // Tracks `arenas` of the video in the one run (before start), each into
    // its own data file; the run's result tells of the arena whose data file
    // is `shown`, and its warnings of every arena.
    void set_arenas(std::vector<ArenaShape> arenas, std::string shown);

private:
    RunResult run();  // on the worker thread
    void deliver_progress();
    void deliver_picture();
    void deliver_end(const RunResult& result);

    const Method method_;
    const RunInput input_;
    std::vector<ArenaShape> arenas_;
    std::string shown_arena_file_;
    const BackgroundSource background_;
    const Sinks sinks_;
    std::atomic<bool> cancel_{false};
    std::atomic<int64_t> processed_{0};
    std::atomic<int64_t> frame_count_{0};
    std::atomic<bool> progress_posted_{false};
    PictureMailbox mailbox_;
    int64_t shown_ = -1;  // the newest frame index shown
    bool done_ = false;
    std::function<RunResult(const RunCallbacks&)> run_override_;
    bool started_ = false;
    WorkHandle work_;
};

}  // namespace velt::gui
