#include "gui/widgets/calibrate_window.hpp"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/track/data_file.hpp"
#include "core/widgets/calibration_input.hpp"
#include "gui/app/current_video.hpp"
#include "gui/app/dialogs.hpp"
#include "gui/app/language.hpp"
#include "gui/app/main_widgets.hpp"
#include "gui/app/state.hpp"
#include "gui/app/tool_window.hpp"
#include "gui/vid/background.hpp"
#include "gui/vid/image_convert.hpp"
#include "gui/widgets/custom_image.hpp"

namespace velt::gui {

namespace {

// Stores the calibration, or tells why it cannot be stored and keeps the
// window open with what was typed.
void submit(QWidget* window, const CustomImage* line, const QLineEdit* length,
            const QLineEdit* units) {
    const std::string unit = units->text().toStdString();
    if (const Status usable = check_units(unit); !usable) {
        show_error(window, QString::fromStdString(usable.error()));
        return;
    }
    const auto coefficient = calibration_coefficient(line->segment(), length->text().toStdString());
    if (!coefficient) {
        show_error(window, QString::fromStdString(coefficient.error()));
        return;
    }
    auto& fields = state().header_fields;
    fields.coefficient = *coefficient;
    fields.units = unit;
    window->close();
    show_info(main_window(), "Calibration",
              QString::fromStdString(calibration_message(unit, *coefficient)));
}

}  // namespace

CustomImage* make_custom() {
    return new CustomImage(background_picture(get_bg(), "calibrate"), "calibrate",
                           state().windows.value("calibrate"));
}

void on_calibrate() {
    if (!require_video("Calibrate")) return;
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
    layout->addWidget(line, 1);
    layout->addLayout(form);
    QObject::connect(ok, &QPushButton::clicked, window,
                     [=] { submit(window, line, length, units); });

    line->Draw();
    const QSize picture = line->base().size();
    window->resize(picture.width(), picture.height() + 64);
    window->show();
    line->setFocus();
}

}  // namespace velt::gui
