#include "gui/vid/ghost_notice.hpp"

#include <QApplication>
#include <QMessageBox>
#include <opencv2/core.hpp>
#include <optional>
#include <set>

#include "core/common/diagnostics.hpp"
#include "core/tracking/data_targets.hpp"
#include "gui/base/background_work.hpp"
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

// Shown without waiting for an answer: a modal box would hold up the
// progress window's Cancel for as long as it is open.
void show_ghost_notice(const std::string& video, const GhostRegion& ghost) {
    auto* box = new QMessageBox(QMessageBox::Information, translate("Background"),
                                ghost_notice_text(video, ghost), QMessageBox::Ok, main_window());
    box->setObjectName("ghost_notice");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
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
           " " + translate("Settings > Custom Background > Clean makes a background without it") +
           "; " + translate("Save it and process the video again.");
}

void tell_of_ghost(const std::string& video) {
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
        [video](std::optional<GhostRegion> ghost) {
            if (ghost) show_ghost_notice(video, *ghost);
        },
        [](const std::string& failure) { diagnostic_line("ghost check: " + failure); });
}

}  // namespace velt::gui
