#include "gui/track/data_access.hpp"

#include <QPlainTextEdit>

#include "core/common/file_io.hpp"
#include "core/track/coordinate_reader.hpp"
#include "core/track/data_file.hpp"
#include "gui/base/dialogs.hpp"
#include "gui/base/document.hpp"
#include "gui/base/main_widgets.hpp"
#include "gui/base/state.hpp"

namespace velt::gui {

namespace {

void report(const std::string& error, QWidget* parent = nullptr) {
    show_error(parent ? parent : main_window(), QString::fromStdString(error));
}

}  // namespace

std::string get_variable(std::string_view key) {
    return velt::get_variable(document().data_text(), key);
}

std::string get_variable_file(std::string_view key, const std::string& path) {
    auto value = velt::get_variable_file(key, path);
    if (!value) {
        report(value.error());
        return {};
    }
    return *value;
}

std::string track_view_text() {
    const QPlainTextEdit* view = track_view();
    return view ? view->toPlainText().toStdString() : std::string();
}

Track get_coordinates(bool from_track_view) {
    if (is_multi_animal(document().data_text()))
        return get_coordinates_mul(from_track_view, document().animal_id());
    if (!from_track_view)
        return velt::get_coordinates(document().data_text(), document().animal_id());
    return velt::get_coordinates(document().data_text(), document().animal_id(), track_view_text());
}

Track get_coordinates_mul(bool from_track_view, int64_t n) {
    const std::string view = from_track_view ? track_view_text() : std::string();
    if (from_track_view && view.empty()) return {};
    std::string text = document().data_text();
    if (text.empty()) {
        auto content = read_file(document().data_path());
        if (!content) {
            report(content.error());
            return {};
        }
        text = std::move(*content);
    }
    if (!from_track_view) return velt::get_coordinates_mul(text, n);
    return velt::get_coordinates_mul(text, n, view);
}

Track get_coordinates_file(const std::string& path) {
    auto track = velt::get_coordinates_file(path);
    if (!track) {
        report(track.error());
        return {};
    }
    return std::move(*track);
}

bool commit_text(std::string text, QWidget* error_parent) {
    const Status written = document().commit(std::move(text));
    if (written.ok()) return true;
    report(written.error(), error_parent);
    return false;
}

bool write_track(const Track& track, QWidget* error_parent) {
    auto text = replace_track(document().data_text(), track, document().animal_id());
    if (!text) {
        document().show_data_text();
        report(text.error(), error_parent);
        return false;
    }
    return commit_text(std::move(*text), error_parent);
}

}  // namespace velt::gui
