/*
 * Lets the user mark two places on the video's background and shows the stretches of track that
 * join them. on_draw_paths fetches the background and hands it to ShowImageWindow, which builds
 * the window around it. Pressing the button runs show_paths, which takes the marks and numbers as
 * they stand at that moment and passes them with the track to GraphLines. The resulting picture
 * goes to both the window and the main frame display, and the lengths go to a text window.
 */
#include "gui/analysis/draw_paths_window.hpp"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>

#include "core/analysis/graph_lines.hpp"
#include "core/common/number_text.hpp"
#include "core/track/leading_frames.hpp"
#include "gui/analysis/left_out_note.hpp"
#include "gui/base/dialogs.hpp"
#include "gui/base/document.hpp"
#include "gui/base/image_convert.hpp"
#include "gui/base/main_widgets.hpp"
#include "gui/base/output.hpp"
#include "gui/base/state.hpp"
#include "gui/base/translate.hpp"
#include "gui/base/window_icon.hpp"
#include "gui/track/data_access.hpp"
#include "gui/vid/background.hpp"
#include "gui/widgets/clickable_image.hpp"

namespace velt::gui {

namespace {

std::string entry_text(const QLineEdit* entry) { return entry->text().trimmed().toStdString(); }

void show_paths(QWidget* window, ClickableImage* picture, const QLineEdit* radius_entry,
                const QLineEdit* coefficient_entry) {
    const Track track = get_coordinates(false);
    // From the first found record on: no path starts at the picture's corner.
    const Track coords = without_leading_unfound(track);
    // Neither field reports a typing error: a radius or a coefficient that does not parse counts
    // as 0.
    const double radius = static_cast<double>(parse_integer(entry_text(radius_entry)).value_or(0));
    const double coefficient = real_or_zero(number_as_typed(coefficient_entry->text()));

    // A fresh copy, so that the marking crosses stay out of the result.
    cv::Mat canvas = picture->mat().clone();
    auto result = GraphLines(canvas, coords, picture->x0(), picture->y0(), radius, coefficient,
                             picture->x1(), picture->y1());
    if (!result) {
        show_error(window, QString::fromStdString(result.error()));
        return;
    }
    picture->show_picture(result->matrix);
    handle_error(show_in_display(result->matrix).error());
    // Without lengths to list, the two pictures have still been replaced, but no text window
    // opens.
    if (result->lengths.empty()) return;

    // The note counts from the full track, because coords has already lost its leading records and
    // would give 0.
    general_out(QString::fromStdString(
                    path_data_text(result->lengths, calibration(document().data_text()))) +
                    leading_frames_note(leading_count(track)),
                path_data_title);
}

}  // namespace

QWidget* ShowImageWindow(const QImage& image) {
    auto* window = new QWidget;
    // The window has no parent to delete it, so it must free itself on closing; the picture and
    // the fields go with it as its children.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName("draw_paths");
    window->setWindowTitle("Connect Two Areas via Animal Paths");
    set_builtin_icon(window);

    auto* picture = new ClickableImage(image, window);
    picture->setObjectName("clickable_image");

    auto* radius = new QLineEdit("50", window);
    radius->setObjectName("radius");
    radius->setPlaceholderText("Selected regions' radius");
    auto* coefficient = new QLineEdit("5.0", window);
    coefficient->setObjectName("coefficient");
    coefficient->setPlaceholderText("Maximal curve coefficient");
    auto* button = new QPushButton("Show Paths", window);
    button->setObjectName("show_paths");
    // The window is the connection's context, so the connection ends with it and the captured
    // pointers are not used after their widgets are gone.
    QObject::connect(button, &QPushButton::clicked, window,
                     [=] { show_paths(window, picture, radius, coefficient); });

    auto* controls = new QVBoxLayout;
    controls->addWidget(radius);
    controls->addWidget(coefficient);
    controls->addWidget(button);
    auto* layout = new QVBoxLayout(window);
    // The stretch of 1 gives spare height to the picture rather than to the controls.
    layout->addWidget(picture, 1);
    layout->addLayout(controls);

    window->resize(800, 600);
    window->show();
    return window;
}

void on_draw_paths() {
    if (!document().require_video("Draw Paths")) return;
    auto background = get_bg();
    if (!background) {
        handle_error(background.error());
        return;
    }
    auto image = mat_to_image(*background);
    if (!image) {
        handle_error(image.error());
        return;
    }
    ShowImageWindow(*image);
}

}  // namespace velt::gui
