/*
 * Opens a window in which the user picks a polygon over a background, and turns its corners into
 * the document's mask image. Both commands share one form and differ in the background their
 * widget is built on. Saving builds the mask first; the window closes and the document changes
 * after that has succeeded.
 */
#include "gui/vid/mask_window.hpp"

#include <QPushButton>
#include <QVBoxLayout>

#include "core/vid/arena_mask.hpp"
#include "gui/base/dialogs.hpp"
#include "gui/base/document.hpp"
#include "gui/base/image_convert.hpp"
#include "gui/base/state.hpp"
#include "gui/base/tool_window.hpp"
#include "gui/base/translate.hpp"
#include "gui/vid/background.hpp"
#include "gui/widgets/custom_calib.hpp"

namespace velt::gui {

namespace {

// The polygon widget over `background`; a background that cannot be read or
// shown is reported on the "polygon" window and the widget is built empty.
CustomCalib* polygon_widget(const Result<cv::Mat>& background) {
    return new CustomCalib(background_picture(background, "polygon"), "polygon",
                           state().windows.value("polygon"));
}

void save_mask(QWidget* window, const CustomCalib* picked) {
    // The size is that of the picture the corners were picked on, so mask and polygon share one
    // pixel grid.
    const QSize size = picked->base().size();
    auto mask = arena_mask({size.width(), size.height()}, picked->points());
    if (!mask) {
        show_error(window, QString::fromStdString(mask.error()));
        return;
    }
    // A failed mask has returned by now, leaving the window open with its corners; the finished
    // mask is a local value and outlives the widgets.
    window->close();
    document().set_mask_image(std::move(*mask));
}

void open_mask_form(CustomCalib* (*make_widget)()) {
    if (!document().require_video("Set Mask")) return;
    QWidget* window = new_tool_window("polygon", "Polygon");

    // The widget is made through a function so that no background is fetched before the video
    // check has passed.
    CustomCalib* picked = make_widget();
    picked->setObjectName("custom_calib");
    auto* save = new QPushButton(translate("Save Mask"), window);
    save->setObjectName("save_mask");
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(picked, 1);
    layout->addWidget(save);
    QObject::connect(save, &QPushButton::clicked, window, [=] { save_mask(window, picked); });

    picked->Draw();
    const QSize picture = picked->base().size();
    window->resize(picture.width(), picture.height() + 64);
    window->show();
    picked->setFocus();
}

}  // namespace

CustomCalib* NewCalib() { return polygon_widget(get_bg()); }

CustomCalib* NewCalibMul() { return polygon_widget(get_bg_mul(document().video_path())); }

void on_mask() { open_mask_form(&NewCalib); }

void on_mask_multiple() { open_mask_form(&NewCalibMul); }

}  // namespace velt::gui
