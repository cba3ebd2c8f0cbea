#include "gui/vid/ghost_notice.hpp"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <opencv2/core.hpp>
#include <optional>
#include <set>

#include "core/common/diagnostics.hpp"
#include "core/tracking/data_targets.hpp"
#include "gui/base/background_work.hpp"
#include "gui/base/dialogs.hpp"
#include "gui/base/document.hpp"
#include "gui/base/main_widgets.hpp"
#include "gui/base/state.hpp"
#include "gui/base/translate.hpp"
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

// The notice may be answered long after the run: by then another video may
// be the current one, whose settings and undo history are not this one's.
void press_track_again(const std::string& video, const TrackAgain& track_again,
                       const QString& command) {
    const std::string& current = document().video_path();
    if (current.empty() || !same_file(video, current)) {
        show_info(main_window(), "Background",
                  QString("%1 is no longer the current video: select it (File > Select) to "
                          "track it again with Automatic.")
                      .arg(QString::fromStdString(video)));
        return;
    }
    if (track_again) track_again(command);
}

// Shown without waiting for an answer: a modal box would hold up the
// progress window's Cancel for as long as it is open.
void show_ghost_notice(const std::string& video, const GhostRegion& ghost,
                       const TrackAgain& track_again) {
    auto* box = new QMessageBox(QMessageBox::Information, translate("Background"),
                                ghost_notice_text(video, ghost), QMessageBox::Ok, main_window());
    box->setObjectName("ghost_notice");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    const QString command = translate("Track again with Automatic");
    QPushButton* again = box->addButton(command, QMessageBox::ActionRole);
    again->setObjectName("track_again");
    QObject::connect(again, &QPushButton::clicked, box, [video, track_again, command] {
        press_track_again(video, track_again, command);
    });
    box->show();
}

}  // namespace

QString ghost_notice_text(const std::string& video, const GhostRegion& ghost) {
    // The table of translations keeps no ";", so the sentences are joined here.
    return translate(
               "The background of %1 keeps an animal that rests at (%2, %3) (%4 pixels): the "
               "tracker may follow this ghost instead of the animal.")
               .arg(QString::fromStdString(video), QString::number(ghost.place.x),
                    QString::number(ghost.place.y), QString::number(ghost.size)) +
           " " + translate("Settings > Custom Background > Automatic tracks the video without it") +
           "; " +
           translate("save it and process the video again, or press Track again with Automatic.");
}

void tell_of_ghost(const std::string& video, TrackAgain track_again) {
    if (video.empty() || !checked_videos().insert(video).second) return;
    std::optional<cv::Mat> used;
    const std::string& current = document().video_path();
    if (!current.empty() && same_file(video, current)) {
        auto cached = get_bg_mul(video);
        if (!cached) return;
        used = std::move(*cached);
    }
    // The application receives the verdict: the check outlives any window.
    run_off_gui_thread<std::optional<GhostRegion>>(
        qApp,
        [video, used = std::move(used)]() -> std::optional<GhostRegion> {
            auto checked = background_with_check(video, {});
            // A background saved by hand is what the run tracks with.
            if (checked && (!used || same_picture(*used, checked->background)))
                return checked->ghost;
            return std::nullopt;
        },
        [video, track_again = std::move(track_again)](std::optional<GhostRegion> ghost) {
            if (ghost) show_ghost_notice(video, *ghost, track_again);
        },
        [](const std::string& failure) { diagnostic_line("ghost check: " + failure); });
}

}  // namespace velt::gui
