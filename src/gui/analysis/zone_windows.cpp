/*
 * Lets the user pick zones on the video's background and reports how the track relates to them.
 * on_polygon and on_polygon_order each build a tool window around a picking widget, add their
 * buttons and the undo shortcut, and show it last. The buttons lead to save_polygon and
 * analyze_order, which take the zones and the picture size from the widget, close the window, and
 * then fetch the track and print the text. on_polygon_all needs no zone, so it goes straight to
 * the text.
 */
#include "gui/analysis/zone_windows.hpp"

#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <functional>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "core/analysis/zone_order.hpp"
#include "core/analysis/zone_stats.hpp"
#include "core/track/leading_frames.hpp"
#include "gui/analysis/left_out_note.hpp"
#include "gui/base/dialogs.hpp"
#include "gui/base/document.hpp"
#include "gui/base/image_convert.hpp"
#include "gui/base/output.hpp"
#include "gui/base/state.hpp"
#include "gui/base/tool_window.hpp"
#include "gui/base/translate.hpp"
#include "gui/track/data_access.hpp"
#include "gui/vid/background.hpp"
#include "gui/vid/mask_window.hpp"
#include "gui/widgets/custom_calib.hpp"
#include "gui/widgets/custom_calib_serial.hpp"

namespace velt::gui {

namespace {

QPushButton* add_button(QWidget* window, QVBoxLayout* layout, const QString& text,
                        const QString& name) {
    auto* button = new QPushButton(translate(text), window);
    button->setObjectName(name);
    layout->addWidget(button);
    return button;
}

// Alt+Z anywhere in the window.
void bind_alt_z(QWidget* window, std::function<void()> action) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Z), window);
    QObject::connect(shortcut, &QShortcut::activated, window, std::move(action));
}

// Removes the last entry of `picked` (undo redraws when there is one); the
// picture is redrawn also when there is none.
template <class Widget>
void remove_last(Widget* picked) {
    // points() holds corners in one picker and whole polygons in the other, hence the template;
    // empty() works for both.
    if (picked->points().empty()) {
        picked->Draw();
    } else {
        picked->undo();
    }
}

// The window is sized from the picture plus room for the buttons: a 640 x 480 picture opens at 640
// x 544 with one button (64 extra) and at 640 x 608 with two (128 extra). The focus is set last so
// that key presses go to the picker rather than to a button.
void show_window(QWidget* window, PickingWidget* picked, int extra_height) {
    picked->Draw();
    const QSize picture = picked->base().size();
    window->resize(picture.width(), picture.height() + extra_height);
    window->show();
    picked->setFocus();
}

// The size of the base picture, not of the widget, which the layout may stretch; the zones are
// handed on together with it.
cv::Size picture_size(const PickingWidget* picked) {
    return {picked->base().width(), picked->base().height()};
}

void save_polygon(QWidget* window, const CustomCalib* picked) {
    if (picked->points().empty()) {
        show_error(window, translate("Click the corners of the zone first."));
        return;
    }
    // Zone and size are copied while the picker is certain to exist, since closing the window may
    // take the widget with it.
    const Polygon zone = picked->points();
    const cv::Size size = picture_size(picked);
    window->close();
    const Track track = get_coordinates(false);
    const std::string text = zone_stats(zone, size, track, document().data_text());
    // The statistics get the whole track, and the note adds how many records came before the
    // animal was first found.
    general_out(QString::fromStdString(text) + leading_frames_note(leading_count(track)), "Stats");
}

void analyze_order(QWidget* window, const CustomCalibSerial* picked) {
    // Unlike save_polygon, this does not stop on an empty list: zone_order is called with whatever
    // has been picked. The list and the size are again taken before the window closes.
    const std::vector<Polygon> zones = picked->points();
    const cv::Size size = picture_size(picked);
    window->close();
    const Track track = get_coordinates(false);
    general_out(QString::fromStdString(zone_order(zones, size, track)) +
                    leading_frames_note(leading_count(track)),
                "Order");
}

// Puts `picked` into `window`, filling it above the buttons added next.
QVBoxLayout* host_picker(QWidget* window, PickingWidget* picked, const QString& name) {
    // The window becomes the picker's owner, so the two are deleted together. The stretch of 1
    // lets the picture take the spare height while the buttons keep theirs.
    picked->setParent(window);
    picked->setObjectName(name);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(picked, 1);
    return layout;
}

}  // namespace

CustomCalibSerial* NewCalibSerial() {
    // The result of get_bg goes to background_picture unchecked, failure included, so no error is
    // handled at this point.
    return new CustomCalibSerial(background_picture(get_bg(), "polygon"), "polygon");
}

void on_polygon() {
    if (!document().require_video("Polygon")) return;
    QWidget* window = new_tool_window("polygon", "Polygon");
    CustomCalib* picked = NewCalib();
    QVBoxLayout* layout = host_picker(window, picked, "custom_calib");
    QPushButton* save = add_button(window, layout, "Save Polygon", "save_polygon");
    QObject::connect(save, &QPushButton::clicked, window, [=] { save_polygon(window, picked); });
    // The shortcut belongs to the window, as the picker does, so the captured pointer serves no
    // longer than the window lives.
    bind_alt_z(window, [picked] { remove_last(picked); });
    show_window(window, picked, 64);
}

void on_polygon_all() {
    if (!document().require_video("Stats")) return;
    const Track track = get_coordinates(false);
    const std::string text = track_stats(track, document().data_text());
    general_out(QString::fromStdString(text) + leading_frames_note(leading_count(track)), "Stats");
}

void on_polygon_order() {
    if (!document().require_video("Order")) return;
    QWidget* window = new_tool_window("order", "Order");
    CustomCalibSerial* picked = NewCalibSerial();
    QVBoxLayout* layout = host_picker(window, picked, "custom_calib_serial");
    QPushButton* add = add_button(window, layout, "Add Polygon", "add_polygon");
    QPushButton* analyze = add_button(window, layout, "Analyze", "analyze");
    QObject::connect(add, &QPushButton::clicked, window, [picked] {
        // Append changes the picker's list of polygons, and the Draw after it brings the picture
        // up to date.
        picked->Append();
        picked->Draw();
    });
    QObject::connect(analyze, &QPushButton::clicked, window,
                     [=] { analyze_order(window, picked); });
    bind_alt_z(window, [picked] { remove_last(picked); });
    show_window(window, picked, 128);
}

}  // namespace velt::gui
