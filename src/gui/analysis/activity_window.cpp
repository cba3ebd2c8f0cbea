/*
 * Turns the numbers typed into a small form into an activity graph, a CSV table and a list of
 * lengths. on_rects builds the form, and its Ok button passes the texts to submit, which parses
 * them, checks them and asks for a path before it calls draw_rects. draw_rects can also be called
 * without the form, so it fetches the track and checks the numbers again itself. The track is
 * fetched after Ok is pressed, not when the form opens.
 */
#include "gui/analysis/activity_window.hpp"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <string>
#include <vector>

#include "core/analysis/activity.hpp"
#include "core/analysis/zone_stats.hpp"
#include "core/common/diagnostics.hpp"
#include "core/common/number_text.hpp"
#include "core/common/text_lines.hpp"
#include "core/track/calibration.hpp"
#include "gui/analysis/left_out_note.hpp"
#include "gui/base/dialogs.hpp"
#include "gui/base/document.hpp"
#include "gui/base/main_widgets.hpp"
#include "gui/base/output.hpp"
#include "gui/base/state.hpp"
#include "gui/base/tool_window.hpp"
#include "gui/base/translate.hpp"
#include "gui/track/data_access.hpp"

namespace velt::gui {

namespace {

QLineEdit* new_entry(const QString& name, const QString& text, QWidget* window) {
    auto* entry = new QLineEdit(text, window);
    entry->setObjectName(name);
    return entry;
}

// A typed whole number; anything else is reported on the main window and
// counts as 0.
int64_t typed_integer(const QString& label, const QString& text) {
    if (const auto number = parse_integer(trim_blanks(text.toStdString()))) return *number;
    show_error(main_window(), QString("%1 \"%2\" is not a whole number.").arg(label, text));
    return 0;
}

// Reports what keeps the graph from being drawn; true when nothing does.
bool can_draw(const Track& track, int64_t width, int64_t height, int64_t parts) {
    const Status checked = check_activity(track, width, height, parts);
    if (!checked) show_error(main_window(), translate(QString::fromStdString(checked.error())));
    return checked.ok();
}

// A text that does not parse goes on as 0 instead of stopping here. A width of "abc" is thus
// reported by typed_integer first and then, being below 1, by can_draw, which ends the command.
void submit(const QString& width_text, const QString& height_text, const QString& parts_text) {
    const int64_t width = typed_integer("Width", width_text);
    const int64_t height = typed_integer("Height", height_text);
    const int64_t parts = typed_integer("Parts", parts_text);
    // Checked before the save dialog, so that nobody picks a file for nothing.
    if (!can_draw(get_coordinates(false), width, height, parts)) return;
    const QString path = ask_save_file(main_window(), translate("Activity"));
    // An empty path means that no file was chosen, so nothing is drawn or written.
    if (path.isEmpty()) return;
    diagnostic_line("Dimensions: " + std::to_string(width) + " " + std::to_string(height));
    draw_rects(path, width, height, parts);
}

}  // namespace

void on_rects() {
    if (!document().require_video("Activity")) return;
    QWidget* window = new_tool_window("activity", translate("Activity Graph Parameters"));
    QLineEdit* width = new_entry("width", "1000", window);
    QLineEdit* height = new_entry("height", "500", window);
    QLineEdit* parts = new_entry("parts", "", window);
    auto* ok = new QPushButton("Ok", window);
    ok->setObjectName("ok");

    auto* form = new QFormLayout(window);
    form->addRow(translate("Width:"), width);
    form->addRow(translate("Height:"), height);
    form->addRow(translate("Parts:"), parts);
    form->addRow(ok);

    QObject::connect(ok, &QPushButton::clicked, window, [=] {
        // The texts are copied out before the window closes, so that submit does not depend on the
        // fields still existing.
        const QString texts[] = {width->text(), height->text(), parts->text()};
        window->close();
        submit(texts[0], texts[1], texts[2]);
    });
    window->resize(300, 100);
    window->show();
}

void draw_rects(const QString& path, int64_t width, int64_t height, int64_t parts) {
    diagnostic_line("WH: " + std::to_string(width) + " " + std::to_string(height));
    // One copy of the track serves the check, the graph and the note at the end, so all three
    // speak of the same records.
    const Track track = get_coordinates(false);
    if (!can_draw(track, width, height, parts)) return;
    // One calibration supplies both the factor for the graph and the unit name for the table and
    // the list's title, which keeps figures and unit in step.
    const Calibration unit = calibration(document().data_text());
    auto graph = activity_graph(track, width, height, parts, unit.factor);
    if (!graph) {
        handle_error(graph.error());
        return;
    }
    for (const ActivityLine& line : graph->lines) {
        diagnostic_line("Data: " + std::to_string(line.from.x) + " " + std::to_string(line.from.y) +
                        " " + std::to_string(line.to.x) + " " + std::to_string(line.to.y));
    }
    // A picture that cannot be shown is reported without returning, so the table and the list
    // still follow.
    handle_error(show_in_display(graph->picture).error());

    const std::vector<double> lengths = part_lengths(graph->parts);
    const double duration = track_timing(document().data_text()).duration;
    handle_error(write_activity_csv(path.toStdString(), lengths, unit.unit, duration).error());
    general_out(QString::fromStdString(activity_list_text(lengths)) +
                    leading_frames_note(leading_count(track)),
                QString("Points as a Python list (%1)").arg(QString::fromStdString(unit.unit)));
}

}  // namespace velt::gui
