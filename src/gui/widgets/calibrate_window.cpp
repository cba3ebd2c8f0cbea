/*
 * Lets the user draw a line on the background and type its length and units, and derives the
 * calibration from them. Input is checked before anything changes; then the document takes the
 * calibration, the window closes and the settings are written for later starts. Last, if the open
 * video has a track, the user is asked whether its data file should take the calibration too;
 * otherwise a message just tells the result.
 */
#include "gui/widgets/calibrate_window.hpp"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "core/app/settings.hpp"
#include "core/geometry/calibration_input.hpp"
#include "core/track/calibration.hpp"
#include "core/track/data_writer.hpp"
#include "gui/base/dialogs.hpp"
#include "gui/base/document.hpp"
#include "gui/base/image_convert.hpp"
#include "gui/base/main_widgets.hpp"
#include "gui/base/shown_texts.hpp"
#include "gui/base/state.hpp"
#include "gui/base/tool_window.hpp"
#include "gui/base/translate.hpp"
#include "gui/track/data_access.hpp"
#include "gui/vid/background.hpp"
#include "gui/widgets/custom_image.hpp"

namespace velt::gui {

namespace {

// The data file of the open video when it has a track; empty otherwise.
std::string open_track_file() {
    const std::string& video = document().video_path();
    if (video.empty() || document().data_text().empty()) return {};
    std::string path = document().data_path();
    std::error_code error;
    // With the error code, a path that cannot be examined counts as no file instead of throwing.
    return std::filesystem::is_regular_file(path, error) ? path : std::string();
}

// The open video's track gets the calibration too when the user agrees, so
// that its analyses report in the new units without tracking it again. One
// dialog tells the calibration and asks.
void offer_to_write_into_track(const std::string& path, double coefficient, const std::string& unit,
                               const QString& told) {
    // An empty unit is only shown as "pix"; the text written into the track gets the unit
    // unchanged.
    const QString question =
        translate_shown(told) + "\n\n" +
        translate("Write this calibration into %1 too? Its distances are then reported in %2.")
            .arg(QString::fromStdString(path), QString::fromStdString(unit.empty() ? "pix" : unit));
    if (!ask_question(main_window(), translate("Calibration"), question)) return;

    // Read after the user has agreed, because the question may stand open for a while. An empty
    // text counts as unreadable and ends here, so the track is never replaced by one made from
    // nothing.
    const std::string before_text = document().read_data_text();
    if (before_text.empty()) {
        show_error(main_window(),
                   translate("%1 cannot be read.").arg(QString::fromStdString(path)));
        return;
    }
    const Status written =
        document().commit(with_calibration(before_text, coefficient, unit), translate("Calibrate"));
    if (!written) show_error(main_window(), QString::fromStdString(written.error()));
}

// Stores the calibration, or tells why it cannot be stored and keeps the
// window open with what was typed.
void submit(QWidget* window, const CustomImage* line, const QLineEdit* length,
            const QLineEdit* units) {
    const auto unit = calibration_units(units->text().toStdString());
    if (!unit) {
        show_error(window, QString::fromStdString(unit.error()));
        return;
    }
    // Checks the length on its own, so that a bad number is reported before the line is
    // considered. The checked value is not kept: the coefficient below starts from the typed text
    // again.
    if (const auto typed = calibration_length(number_as_typed(length->text())); !typed) {
        show_error(window, QString::fromStdString(typed.error()));
        return;
    }
    const auto coefficient =
        calibration_coefficient(line->segment(), number_as_typed(length->text()));
    if (!coefficient) {
        show_error(window, QString::fromStdString(coefficient.error()));
        return;
    }
    // From here on the calibration is in force; a later failure is reported but does not take it
    // back. The fields are not read again once the window closes, and later messages belong to the
    // main window.
    document().set_calibration(*coefficient, *unit);
    window->close();
    // Kept for the next start too: a lab calibrates its camera once.
    if (const Status kept = save_calibration({*coefficient, *unit}); !kept) {
        constexpr const char* not_kept =
            "The calibration is set, but it cannot be kept for the next start: %1";
        show_error(main_window(), QString(not_kept).arg(QString::fromStdString(kept.error())));
    }
    const QString told =
        shown_decimals(QString::fromStdString(calibration_message(*unit, *coefficient)));
    if (const std::string track = open_track_file(); !track.empty()) {
        offer_to_write_into_track(track, *coefficient, *unit, told);
    } else {
        show_info(main_window(), "Calibration", told);
    }
}

}  // namespace

CustomImage* make_custom() {
    return new CustomImage(background_picture(get_bg(), "calibrate"), "calibrate",
                           state().windows.value("calibrate"));
}

void on_calibrate() {
    if (!document().require_video("Calibrate")) return;
    QWidget* window = new_tool_window("calibrate", "Calibrate");

    CustomImage* line = make_custom();
    line->setObjectName("custom_image");
    auto* length = new QLineEdit(window);
    length->setObjectName("length");
    auto* units = new QLineEdit(window);
    units->setObjectName("units");
    auto* ok = new QPushButton("Ok", window);
    ok->setObjectName("ok");

    auto* form = new QFormLayout;
    form->addRow(translate("Length:"), length);
    form->addRow(translate("Units:"), units);
    form->addRow(ok);
    auto* layout = new QVBoxLayout(window);
    // The picker was made without naming a parent; adding it to the window's layout makes the
    // window its owner.
    layout->addWidget(line, 1);
    layout->addLayout(form);
    // The pointers are captured by value, and with the window as context the connection ends when
    // the window is destroyed.
    QObject::connect(ok, &QPushButton::clicked, window,
                     [=] { submit(window, line, length, units); });

    line->Draw();
    const QSize picture = line->base().size();
    // The extra height is for the form below the picture: a 640 by 480 picture opens a window of
    // 640 by 544.
    window->resize(picture.width(), picture.height() + 64);
    window->show();
    line->setFocus();
}

}  // namespace velt::gui
