/*
 * Builds the three smoothing windows and connects their buttons to the commands that read, smooth
 * and write the track. Each opener first asks for a video, then creates its widgets as children of
 * a new tool window. Update Preview smooths without writing and draws the returned track; Ok
 * smooths again with writing on and closes the window, so it works from the values typed at that
 * moment, not from the last preview. Typed text is turned into numbers on each click, and a
 * rejected value or a reported error leaves the window open for another try.
 */
#include "gui/editing/smoothing_windows.hpp"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>
#include <string>

#include "core/common/bounded_number.hpp"
#include "core/common/number_text.hpp"
#include "gui/analysis/track_image_commands.hpp"
#include "gui/base/dialogs.hpp"
#include "gui/base/document.hpp"
#include "gui/base/image_canvas.hpp"
#include "gui/base/image_convert.hpp"
#include "gui/base/main_widgets.hpp"
#include "gui/base/output.hpp"
#include "gui/base/state.hpp"
#include "gui/base/tool_window.hpp"
#include "gui/base/translate.hpp"
#include "gui/editing/smoothing_commands.hpp"
#include "gui/track/data_access.hpp"
#include "gui/vid/background.hpp"

namespace velt::gui {

namespace {

std::string entry_text(const QLineEdit* entry) { return entry->text().trimmed().toStdString(); }

// A typed real number; text that does not parse counts as 0.
double entry_real(const QLineEdit* entry) { return real_or_zero(number_as_typed(entry->text())); }

// A typed whole number; anything else, 2.5 included, counts as 0.
int64_t entry_integer(const QLineEdit* entry) {
    // A radius typed as "12" gives 12, while "2.5" or an empty entry gives 0 and is passed on
    // without a message.
    return parse_integer(entry_text(entry)).value_or(0);
}

// The typed step when it lies from 0 to max_smoothing_distance; otherwise
// the window says why, and nothing is smoothed.
std::optional<double> usable_step(QWidget* window, const char* label, const QLineEdit* entry) {
    // Text that does not parse arrives here as 0, which lies in the range, so an empty entry
    // counts as a step of 0 and is not reported. The label names the entry in the error text.
    auto step = bounded_real(label, entry_real(entry), 0, max_smoothing_distance);
    if (!step) {
        show_error(window, QString::fromStdString(step.error()));
        return std::nullopt;
    }
    return *step;
}

// The preview, starting with the cached background of the current video.
ImageCanvas* new_preview(const QString& name, QWidget* window) {
    // Stays a null image when the background cannot be had or converted; the window still opens,
    // with an empty preview that a later Update Preview can fill.
    QImage image;
    auto background = get_bg();
    if (!background) {
        handle_error(background.error());
    } else if (auto converted = mat_to_image(*background)) {
        image = std::move(*converted);
    }
    auto* preview = new ImageCanvas(image, ImageCanvas::Fill::Contain, window);
    preview->setObjectName("preview");
    // Registered under the window's name; opening the same window again replaces the entry with
    // the newer canvas.
    state().canvas_images[name] = preview;
    return preview;
}

QLineEdit* new_entry(const QString& name, const QString& text, QWidget* window) {
    auto* entry = new QLineEdit(text, window);
    entry->setObjectName(name);
    return entry;
}

QPushButton* new_button(const QString& name, const QString& text, QWidget* window) {
    auto* button = new QPushButton(text, window);
    button->setObjectName(name);
    return button;
}

// Draws a smoothed track into the preview; an empty one leaves it as it was.
void show_preview(QWidget* window, ImageCanvas* preview, const Track& track) {
    if (track.empty()) return;
    // Only the picture is made from the passed track here. The data file keeps its own track, so
    // previews can be repeated with other values.
    auto image = on_draw_coords(track);
    if (!image) {
        show_error(window, QString::fromStdString(image.error()));
        return;
    }
    preview->set_image(std::move(*image));
}

// Preview on top, then the form with its Ok, then Update Preview.
void lay_out_form(QWidget* window, ImageCanvas* preview, QFormLayout* form, QPushButton* ok,
                  QPushButton* update) {
    // A row of one widget spans both the label and the field column.
    form->addRow(ok);
    auto* layout = new QVBoxLayout(window);
    // The stretch of 1 gives the preview the spare height when the window grows; the form and the
    // button below keep theirs.
    layout->addWidget(preview, 1);
    layout->addLayout(form);
    layout->addWidget(update);
}

}  // namespace

void on_smoothen() {
    if (!document().require_video("Smoothen")) return;
    QWidget* window = new_tool_window("smoothen", "Smoothen Track");
    ImageCanvas* preview = new_preview("smoothen", window);
    QLineEdit* time = new_entry("time", "", window);
    QLineEdit* radius = new_entry("radius", "", window);
    QPushButton* ok = new_button("ok", "Ok", window);
    QPushButton* update = new_button("update_preview", "Update Preview", window);

    auto* form = new QFormLayout;
    form->addRow(translate("Time:"), time);
    form->addRow(translate("Radius:"), radius);
    lay_out_form(window, preview, form, ok, update);

    // Update Preview and Ok smooth alike; only Ok writes the track.
    auto run = [=](bool write) -> std::optional<Track> {
        // The entries are read at the click, the radius as whole pixels and the time as seconds
        // that may have a fraction: "12" and "1.5" become smoothen(12, write, 1.5).
        auto smoothed = smoothen(entry_integer(radius), write, entry_real(time));
        if (!smoothed) {
            show_error(window, QString::fromStdString(smoothed.error()));
            return std::nullopt;
        }
        return std::move(smoothed.value());
    };
    // The lambdas copy the widget pointers because these locals end when the function returns.
    // With the window as context object the connection ends with the window, so no click reaches
    // deleted entries.
    QObject::connect(update, &QPushButton::clicked, window, [=] {
        if (auto smoothed = run(false)) show_preview(window, preview, *smoothed);
    });
    QObject::connect(ok, &QPushButton::clicked, window, [=] {
        // After a failure, already shown by run, the window stays open with its values.
        if (run(true)) window->close();
    });
    window->show();
}

void on_smoothen2() {
    if (!document().require_video("Smoothen by Dist.")) return;
    QWidget* window = new_tool_window("smoothen2", "Smoothen Track by Distance");
    ImageCanvas* preview = new_preview("smoothen2", window);
    auto* units = new QComboBox(window);
    units->setObjectName("units");
    units->setPlaceholderText("(Select one)");
    units->addItem("pix");
    const QString calibrated = QString::fromStdString(get_variable("Units")).trimmed();
    // Listing "pix" twice is avoided when the data file is itself in pixels. The list is filled
    // once, at opening, while the conversion reads the calibration again at each click.
    if (!calibrated.isEmpty() && calibrated != "pix") units->addItem(calibrated);
    units->setCurrentIndex(0);
    QLineEdit* step = new_entry("radius", "10.0", window);
    QPushButton* ok = new_button("ok", "Ok", window);
    QPushButton* update = new_button("update_preview", "Update Preview", window);

    auto* form = new QFormLayout;
    form->addRow(translate("Units:"), units);
    form->addRow(translate("Radius:"), step);
    lay_out_form(window, preview, form, ok, update);

    QObject::connect(update, &QPushButton::clicked, window, [=] {
        const auto typed = usable_step(window, "Radius", step);
        // The range check applies to the number as typed, before conversion to pixels. With a
        // calibration factor of 0.5, a step of 10 in the calibrated unit is smoothed as 10 / 0.5 =
        // 20 pixels.
        if (typed) show_preview(window, preview, smoothen2(units->currentText(), false, *typed));
    });
    QObject::connect(ok, &QPushButton::clicked, window, [=] {
        const auto typed = usable_step(window, "Radius", step);
        if (!typed) return;
        // The returned track is not needed, as the command itself writes it and refreshes the main
        // window.
        smoothen2(units->currentText(), true, *typed);
        window->close();
    });
    window->show();
}

void on_smoothen3() {
    if (!document().require_video("Smoothen Test")) return;
    QWidget* window = new_tool_window("smoothen3", "Smoothen Track by Distance");
    QLineEdit* step = new_entry("step", "", window);
    step->setPlaceholderText("Set Step...");
    QPushButton* test = new_button("smoothen_test", "Smoothen Test", window);

    auto* layout = new QVBoxLayout(window);
    layout->addWidget(step);
    layout->addWidget(test);

    QObject::connect(test, &QPushButton::clicked, window, [=] {
        const auto typed = usable_step(window, "Step", step);
        if (!typed) return;
        // The step goes in as pixels, with no unit to choose; the data file's units affect only
        // the reported lengths. Nothing is written to the track, and the window stays open so that
        // several steps can be compared.
        const SmoothingTest result = smoothing_test(*typed);
        general_out(QString::fromStdString(result.text), QString::fromStdString(result.title));
    });
    window->show();
}

}  // namespace velt::gui
