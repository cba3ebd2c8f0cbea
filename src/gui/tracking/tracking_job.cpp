#include "gui/tracking/tracking_job.hpp"

#include <QMetaObject>

#include "core/common/diagnostics.hpp"
#include "gui/vid/image_convert.hpp"

namespace velt::gui {

TrackingJob::TrackingJob(Method method, RunInput input, BackgroundSource background, Sinks sinks,
                         QObject* parent)
    : QObject(parent),
      method_(method),
      input_(std::move(input)),
      before_run_(input_.video_path),
      background_(std::move(background)),
      sinks_(std::move(sinks)) {}

TrackingJob::~TrackingJob() {
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
}

void TrackingJob::start() {
    if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
}

void TrackingJob::cancel() { cancel_ = true; }

void TrackingJob::run() {
    RunCallbacks callbacks;
    callbacks.cancel = &cancel_;
    callbacks.progress = [this](int64_t processed, int64_t frame_count) {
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
        if (!image.ok()) return;
        if (mailbox_.put(index, std::move(*image))) {
            QMetaObject::invokeMethod(
                this, [this] { deliver_picture(); }, Qt::QueuedConnection);
        }
    };
    callbacks.diagnostic = [](const std::string& line) { diagnostic_line(line); };

    RunResult result = [&] {
        switch (method_) {
            case Method::differential:
                return process_diff(input_, callbacks);
            case Method::multiple:
                return process_multiple(input_, background_, callbacks);
            case Method::absolute:
                break;
        }
        return process2(input_, background_, callbacks);
    }();
    QMetaObject::invokeMethod(
        this, [this, result = std::move(result)] { deliver_end(result); }, Qt::QueuedConnection);
}

void TrackingJob::deliver_progress() {
    progress_posted_ = false;
    const int64_t frame_count = frame_count_.load();
    const double share =
        frame_count > 0 ? static_cast<double>(processed_.load()) / static_cast<double>(frame_count)
                        : 0.0;
    if (sinks_.progress) sinks_.progress(share);
}

void TrackingJob::deliver_picture() {
    std::optional<PictureMailbox::Picture> picture = mailbox_.take();
    if (!picture || picture->index <= shown_) return;
    shown_ = picture->index;
    if (sinks_.picture) sinks_.picture(picture->index, picture->image);
}

void TrackingJob::deliver_end(const RunResult& result) {
    done_ = true;
    before_run_.record();
    if (sinks_.finished) sinks_.finished(result);
}

}  // namespace velt::gui
