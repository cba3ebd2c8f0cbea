#include "gui/editing/time_editor.hpp"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/common/file_io.hpp"
#include "core/editing/time_removal.hpp"
#include "core/track/coordinate_reader.hpp"
#include "core/track/data_file.hpp"
#include "core/track/data_writer.hpp"
#include "core/track/format_time.hpp"
#include "core/tracking/uncertain_report.hpp"
#include "gui/analysis/header_numbers.hpp"
#include "gui/analysis/track_image_commands.hpp"
#include "gui/base/dialogs.hpp"
#include "gui/base/document.hpp"
#include "gui/base/image_canvas.hpp"
#include "gui/base/image_convert.hpp"
#include "gui/base/output.hpp"
#include "gui/base/state.hpp"
#include "gui/base/tool_window.hpp"
#include "gui/base/translate.hpp"
#include "gui/track/data_access.hpp"
#include "gui/vid/background.hpp"

namespace velt::gui {

namespace {

// The time of a record as the labels show it: its own time text, or one
// made from the header's Frames and Duration when its lines hold none.
QString time_of(const Coordinate& record) {
    if (!record.Frame_Time.empty()) return QString::fromStdString(record.Frame_Time);
    const double frames = header_real("Frames").value_or(0.0);
    if (frames < 1.0) return {};
    return QString::fromStdString(format_time(record.Frame_N - 1, static_cast<int64_t>(frames),
                                              header_real("Duration").value_or(0.0)));
}

// "From frame 11 (00:00:00.400)": `with_time` holds %1 and %2, `without` %1.
QString end_text(const char* with_time, const char* without, const Coordinate& record) {
    const QString time = time_of(record);
    if (time.isEmpty()) return translate(without).arg(record.Frame_N);
    return translate(with_time).arg(record.Frame_N).arg(time);
}

// One editor window. The list it works on is read from the current data
// whenever it is drawn or a range removed, so that it always follows the
// data file, after an undo or an Animal ID change in the main window too.
struct TimeEditor {
    QWidget* window = nullptr;
    ImageCanvas* picture = nullptr;
    QSlider* start = nullptr;
    QSlider* end = nullptr;
    QLabel* first = nullptr;  // the first selected record, beside the start slider
    QLabel* last = nullptr;   // the last selected record, beside the end slider
    bool multiple = false;
    int64_t animal = 1;  // the multi-animal editor's chosen animal
    cv::Mat background;

    Result<Track> list() const {
        return multiple ? read_animal_track(animal) : read_current_track();
    }

    // The list, or none after its error was shown on the editor's window.
    std::optional<Track> readable_list() const {
        auto track = list();
        if (track) return std::move(*track);
        show_error(window, QString::fromStdString(track.error()));
        return std::nullopt;
    }

    void set_both(int value) const {
        const QSignalBlocker quiet_start(start);
        const QSignalBlocker quiet_end(end);
        start->setValue(value);
        end->setValue(value);
    }

    // Both sliders run from 0 to `length`, their values kept where they fit.
    void set_length(int length) const {
        const QSignalBlocker quiet_start(start);
        const QSignalBlocker quiet_end(end);
        start->setMaximum(length);
        end->setMaximum(length);
    }

    void draw() const {
        if (const auto track = readable_list()) draw(*track, static_cast<size_t>(end->value()));
    }

    // The records of `track` from the start slider's to `to`.
    void draw(const Track& track, size_t to) const {
        show_ends(track, to);
        if (background.empty()) return;
        const cv::Mat drawn =
            draw_time_selection(background, track, static_cast<size_t>(start->value()), to);
        auto image = mat_to_image(drawn);
        if (!image) {
            show_error(window, QString::fromStdString(image.error()));
            return;
        }
        picture->set_image(std::move(*image));
    }

    // The frame numbers and times of the first and the last selected record.
    void show_ends(const Track& track, size_t to) const {
        to = std::min(to, track.size());
        const auto from = static_cast<size_t>(start->value());
        if (from >= to) {
            first->setText(translate("Nothing selected"));
            last->clear();
            return;
        }
        first->setText(end_text("From frame %1 (%2)", "From frame %1", track[from]));
        last->setText(end_text("To frame %1 (%2)", "To frame %1", track[to - 1]));
    }

    void start_moved(int value) const {
        if (value > end->value()) set_both(end->value());
        draw();
    }

    void end_moved(int value) const {
        if (value < start->value()) set_both(value);
        draw();
    }

    // The sliders follow the chosen animal's track (a start beyond it comes
    // back to its end), the selection reaching its end.
    void animal_chosen(const QString& option) {
        if (option.isEmpty()) return;
        animal = option.toLongLong();
        const Track track = readable_list().value_or(Track{});
        const int length = static_cast<int>(track.size());
        set_length(length);
        const QSignalBlocker quiet_end(end);
        end->setValue(length);
        draw(track, track.size());
    }

    // A removal of more than half the track is done only when confirmed:
    // one click must not level the whole track.
    bool confirmed(const Track& track, size_t from, size_t to) const {
        to = std::min(to, track.size());
        const size_t count = to - std::min(from, to);
        if (2 * count <= track.size()) return true;
        return ask_question(
            window, translate("Remove Selected"),
            translate("Remove %1 of the %2 positions of this track?").arg(count).arg(track.size()));
    }

    void remove() const {
        const auto read = readable_list();
        if (!read || read->empty()) return;
        const Track& track = *read;
        const auto from = static_cast<size_t>(start->value());
        const auto to = static_cast<size_t>(end->value());
        if (!confirmed(track, from, to)) return;
        const bool written = multiple ? remove_for_animal(from, to) : remove_from(track, from, to);
        // The data text holds the new track even when the file could not be
        // written; the multi-animal editor then leaves everything as it was.
        if (multiple && !written) return;
        if (end->value() < start->value()) set_both(end->value());
        draw();
        on_draw(true);
    }

    // Selects the chosen animal's next stretch of uncertain frames after the
    // selection's start, from the list the tracker wrote beside the data
    // file; after the last one, the first again.
    void next_uncertain() const {
        auto text = read_regular_file(uncertain_path(document().data_path()));
        const auto read = readable_list();
        if (!read) return;
        const Track& track = *read;
        std::vector<std::pair<size_t, size_t>> ranges;
        if (text) {
            for (const UncertainStretch& s : parse_uncertain(*text)) {
                if (s.animal != animal) continue;
                const auto [from, to] = frame_range_positions(track, s.first_frame, s.last_frame);
                if (from < to) ranges.emplace_back(from, to);
            }
        }
        if (ranges.empty()) {
            first->setText(translate("No uncertain frames"));
            last->clear();
            return;
        }
        std::sort(ranges.begin(), ranges.end());
        const auto current = static_cast<size_t>(start->value());
        auto next = std::find_if(ranges.begin(), ranges.end(),
                                 [current](const auto& r) { return r.first > current; });
        if (next == ranges.end()) next = ranges.begin();
        {
            const QSignalBlocker quiet_start(start);
            const QSignalBlocker quiet_end(end);
            end->setValue(static_cast<int>(next->second));
            start->setValue(static_cast<int>(next->first));
        }
        draw(track, next->second);
    }

    bool remove_from(const Track& track, size_t from, size_t to) const {
        auto result = remove_time_range(track, from, to);
        if (!result) {
            show_error(window, QString::fromStdString(result.error()));
            return false;
        }
        return write_track(*result, window);
    }

    // Every animal's block is written again in the data's own Format, the
    // chosen one without the range.
    bool remove_for_animal(size_t from, size_t to) const {
        std::string text = document().data_text();
        if (text.empty()) {
            auto content = read_regular_file(document().data_path());
            if (!content) {
                show_error(window, QString::fromStdString(content.error()));
                return false;
            }
            text = std::move(*content);
        }
        if (const Status readable = check_data_lines(text); !readable) {
            show_error(window,
                       QString::fromStdString(document().data_path() + ": " + readable.error()));
            return false;
        }
        auto tracks = remove_animal_time_range(read_all_blocks(text), animal, from, to);
        if (!tracks) {
            show_error(window, QString::fromStdString(tracks.error()));
            return false;
        }
        std::string edited = replace_all_tracks(text, *tracks, data_format(text));
        return commit_text(std::move(edited), window);
    }
};

QSlider* new_slider(const QString& name, int maximum, int value, QWidget* window) {
    auto* slider = new QSlider(Qt::Horizontal, window);
    slider->setObjectName(name);
    slider->setRange(0, maximum);
    slider->setSingleStep(1);
    slider->setValue(value);
    return slider;
}

// The animals of the data: "1" up to the number of its blocks.
QStringList animal_options() {
    std::string text = document().data_text();
    if (text.empty()) {
        auto content = read_regular_file(document().data_path());
        if (content) text = std::move(*content);
    }
    const size_t blocks = std::max<size_t>(read_all_blocks(text).size(), 1);
    QStringList options;
    for (size_t k = 1; k <= blocks; ++k) options << QString::number(k);
    return options;
}

void open_editor(bool multiple) {
    const char* name = multiple ? "time_edit_mul" : "time_edit";
    if (!document().require_video("Edit by Time")) return;
    auto editor = std::make_shared<TimeEditor>();
    editor->multiple = multiple;
    // A track that cannot be read whole is not edited in part.
    auto first_list = editor->list();
    if (!first_list) {
        handle_error(first_list.error());
        return;
    }
    editor->window = new_tool_window(name, "Time-based Editor");
    QWidget* window = editor->window;

    auto background = multiple ? get_bg_mul(document().video_path()) : get_bg();
    if (!background) {
        show_error(window, QString::fromStdString(background.error()));
    } else {
        editor->background = *background;
    }
    QImage shown;
    if (auto image = mat_to_image(editor->background)) shown = std::move(*image);
    editor->picture = new ImageCanvas(shown, ImageCanvas::Fill::Stretch, window);
    editor->picture->setObjectName("picture");

    const int length = static_cast<int>(first_list->size());
    editor->start = new_slider("start", length, 0, window);
    editor->end = new_slider("end", length, length, window);
    editor->first = new QLabel(window);
    editor->first->setObjectName("start_frame");
    editor->last = new QLabel(window);
    editor->last->setObjectName("end_frame");
    auto* remove = new QPushButton(translate("Remove Selected"), window);
    remove->setObjectName("remove_selected");

    auto* controls = new QGridLayout;
    int row = 0;
    if (multiple) {
        auto* select = new QComboBox(window);
        select->setObjectName("animal");
        select->setPlaceholderText("(Select one)");
        select->addItems(animal_options());
        select->setCurrentIndex(-1);
        QObject::connect(select, &QComboBox::currentTextChanged, window,
                         [editor](const QString& option) { editor->animal_chosen(option); });
        controls->addWidget(select, row++, 0, 1, 2);
    }
    controls->addWidget(editor->start, row, 0);
    controls->addWidget(editor->first, row++, 1);
    controls->addWidget(editor->end, row, 0);
    controls->addWidget(editor->last, row++, 1);
    controls->addWidget(remove, row++, 0, 1, 2);
    if (multiple) {
        // Positions the tracker carried over rather than saw are the ones
        // most worth a look.
        auto* next = new QPushButton(translate("Next Uncertain"), window);
        next->setObjectName("next_uncertain");
        QObject::connect(next, &QPushButton::clicked, window,
                         [editor] { editor->next_uncertain(); });
        controls->addWidget(next, row++, 0, 1, 2);
    }
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(editor->picture, 1);
    layout->addLayout(controls);

    QObject::connect(editor->start, &QSlider::valueChanged, window,
                     [editor](int value) { editor->start_moved(value); });
    QObject::connect(editor->end, &QSlider::valueChanged, window,
                     [editor](int value) { editor->end_moved(value); });
    QObject::connect(remove, &QPushButton::clicked, window, [editor] { editor->remove(); });

    // The whole track is selected at first: shown so before anything is removed.
    editor->draw();
    window->resize(500, 400);
    window->show();
}

}  // namespace

void time_edit() { open_editor(false); }

void time_edit_mul() { open_editor(true); }

}  // namespace velt::gui
