#include "gui/vid/ghost_notice.hpp"

#include <QApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <opencv2/core.hpp>
#include <optional>
#include <set>
#include <thread>

#include "gui/app/dialogs.hpp"
#include "gui/app/main_widgets.hpp"
#include "gui/app/state.hpp"
#include "gui/vid/background.hpp"

namespace velt::gui {

namespace {

// Videos checked or being checked; GUI thread only.
std::set<std::string>& checked_videos() {
    static std::set<std::string> videos;
    return videos;
}

bool same_picture(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// One check on its worker thread; the object lives on the GUI thread,
// receives the verdict there and then deletes itself, waiting for the thread.
class GhostCheck : public QObject {
public:
    GhostCheck(std::string video, cv::Mat used) : QObject(qApp) {
        QPointer<GhostCheck> self(this);
        worker_ = std::thread([self, video = std::move(video), used = std::move(used)] {
            auto checked = background_with_check(video, {});
            std::optional<GhostRegion> ghost;
            // A background saved by hand is what the run tracks with.
            if (checked && same_picture(used, checked->background)) ghost = checked->ghost;
            // The object waits for this thread before it goes, so it is still
            // there to receive the verdict.
            QMetaObject::invokeMethod(
                self.data(),
                [self, video, ghost] {
                    if (ghost)
                        show_info(main_window(), "Background", ghost_notice_text(video, *ghost));
                    if (self) self->deleteLater();
                },
                Qt::QueuedConnection);
        });
    }
    ~GhostCheck() override {
        if (worker_.joinable()) worker_.join();
    }

private:
    std::thread worker_;
};

}  // namespace

QString ghost_notice_text(const std::string& video, const GhostRegion& ghost) {
    return QString(
               "The background of %1 keeps an animal that rests at (%2, %3) (%4 pixels): the "
               "tracker may follow this ghost instead of the animal. Settings > Custom "
               "Background > Spread makes a background without it. Save it and process the "
               "video again.")
        .arg(QString::fromStdString(video))
        .arg(ghost.place.x)
        .arg(ghost.place.y)
        .arg(ghost.size);
}

void tell_of_ghost() {
    const std::string& video = state().video_path;
    if (video.empty() || !checked_videos().insert(video).second) return;
    auto used = get_bg();
    if (!used) return;
    new GhostCheck(video, std::move(*used));
}

}  // namespace velt::gui
