#include "gui/analysis/grid_map_windows.hpp"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <functional>
#include <vector>

#include "core/analysis/grid_map.hpp"
#include "core/common/number_text.hpp"
#include "core/common/text_lines.hpp"
#include "core/track/leading_frames.hpp"
#include "gui/base/document.hpp"
#include "gui/base/main_widgets.hpp"
#include "gui/base/output.hpp"
#include "gui/base/tool_window.hpp"
#include "gui/base/translate.hpp"
#include "gui/track/data_access.hpp"
#include "gui/vid/background.hpp"

namespace velt::gui {

namespace {

struct Field {
    const char* name;
    const char* label;
    const char* text;
};

// A typed whole number; anything else counts as 0.
int64_t entry_integer(const QLineEdit* entry) {
    return parse_integer(trim_blanks(entry->text().toStdString())).value_or(0);
}

// A window of `fields` and an "Ok" that hands their numbers to `run`, then
// closes the window.
void open_form(const QString& name, const QString& title, const std::vector<Field>& fields,
               std::function<void(const std::vector<int64_t>&)> run) {
    QWidget* window = new_tool_window(name, title);
    auto* form = new QFormLayout(window);
    std::vector<QLineEdit*> entries;
    for (const Field& field : fields) {
        auto* entry = new QLineEdit(field.text, window);
        entry->setObjectName(field.name);
        form->addRow(translate(field.label), entry);
        entries.push_back(entry);
    }
    auto* ok = new QPushButton("Ok", window);
    ok->setObjectName("ok");
    form->addRow(ok);
    QObject::connect(ok, &QPushButton::clicked, window, [=] {
        std::vector<int64_t> values;
        for (const QLineEdit* entry : entries) values.push_back(entry_integer(entry));
        run(values);
        window->close();
    });
    window->show();
    window->resize(200, 20);
}

// The map `draw` makes of the background and the current track from its
// first found record on, in the frame display; a failure is reported instead.
// The leading records would all count in the corner cell.
void show_map(const std::function<Result<cv::Mat>(const cv::Mat&, const Track&)>& draw) {
    auto background = get_bg();
    if (!background) {
        handle_error(background.error());
        return;
    }
    auto map = draw(*background, without_leading_unfound(get_coordinates(false)));
    if (!map) {
        handle_error(map.error());
        return;
    }
    handle_error(show_in_display(*map).error());
}

}  // namespace

void on_sectors() {
    if (!document().require_video("Sectors")) return;
    open_form("sectors", "Sectors", {{"x", "X:", ""}, {"y", "Y:", ""}},
              [](const std::vector<int64_t>& v) { sectors(v[0], v[1]); });
}

void sectors(int64_t columns, int64_t rows) {
    show_map([&](const cv::Mat& background, const Track& track) {
        return sector_map(background, track, {columns, rows});
    });
}

void on_intersect() {
    if (!document().require_video("Intersections")) return;
    open_form("intersect", "Intersections",
              {{"x", "X:", ""}, {"y", "Y:", ""}, {"min", "Min:", "0"}},
              [](const std::vector<int64_t>& v) { intersections(v[0], v[1], v[2]); });
}

void intersections(int64_t columns, int64_t rows, int64_t minimum) {
    show_map([&](const cv::Mat& background, const Track& track) {
        return intersection_map(background, track, {columns, rows}, minimum);
    });
}

}  // namespace velt::gui
