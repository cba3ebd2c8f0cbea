/*
 * Lets the user draw named arenas and keeps them in a file that the document then reads. The
 * polygons live in the picker and the names in this window, matched by index. The constructor
 * fills both from the saved file, add_arena() extends both, and save() writes them. A successful
 * save emits `saved`, on which on_arenas() has the document load the file again.
 */
#include "gui/vid/arenas_window.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "core/common/file_io.hpp"
#include "core/geometry/shape_texts.hpp"
#include "core/track/arena_files.hpp"
#include "core/tracking/arenas_file.hpp"
#include "gui/base/document.hpp"
#include "gui/base/output.hpp"
#include "gui/base/state.hpp"
#include "gui/base/translate.hpp"
#include "gui/vid/background.hpp"
#include "gui/widgets/custom_calib_serial.hpp"

namespace velt::gui {

ArenasWindow::ArenasWindow(const QImage& background, std::string video_path, QWidget* parent)
    : QWidget(parent), file_path_(arenas_file_path(video_path)) {
    setObjectName("arenas");
    setWindowTitle(translate("Arenas"));
    picker_ = new CustomCalibSerial(background, "arenas", this);
    picker_->setObjectName("arenas_picker");
    name_ = new QLineEdit(this);
    name_->setObjectName("arena_name");
    name_->setPlaceholderText(translate("Arena name"));
    auto* add = new QPushButton(translate("Add Arena"), this);
    add->setObjectName("add_arena");
    auto* save_button = new QPushButton(translate("Save Arenas"), this);
    save_button->setObjectName("save_arenas");
    status_ = new QLabel(this);
    status_->setObjectName("arenas_status");
    status_->setWordWrap(true);

    auto* row = new QHBoxLayout;
    row->addWidget(name_, 1);
    row->addWidget(add);
    row->addWidget(save_button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picker_, 1);
    layout->addLayout(row);
    layout->addWidget(status_);
    connect(add, &QPushButton::clicked, this, [this] { add_arena(); });
    connect(name_, &QLineEdit::returnPressed, this, [this] { add_arena(); });
    connect(save_button, &QPushButton::clicked, this, [this] { save(); });

    // Uses picker_ and status_, so it follows their creation; Draw comes after it, once the saved
    // polygons are in the picker.
    show_saved_arenas();
    picker_->Draw();
    // The 96 extra pixels are for the rows below the picture: a 640 x 480 background opens a 640 x
    // 576 window.
    resize(background.width(), background.height() + 96);
}

// The arenas saved before are shown to be added to or drawn again. Arenas
// given as mask pictures cannot be drawn here: with one of them the window
// starts empty, and says so, rather than drop it at the next Save.
void ArenasWindow::show_saved_arenas() {
    std::error_code error;
    // No file means that no arenas were saved yet: the window starts empty without a message. With
    // the error code, exists() reports trouble there instead of throwing.
    if (!std::filesystem::exists(file_path_, error)) return;
    auto arenas = load_arenas(file_path_);
    if (!arenas) {
        say(QString::fromStdString(arenas.error()));
        return;
    }
    // Gathered in locals first, so that a mask found at the last arena still leaves the picker and
    // names_ untouched.
    std::vector<Polygon> polygons;
    std::vector<std::string> names;
    for (const ArenaShape& arena : *arenas) {
        if (arena.points.empty()) {
            say(translate("%1 holds a mask picture, which Save Arenas would replace.")
                    .arg(QString::fromStdString(file_path_)));
            return;
        }
        polygons.push_back(arena.points);
        names.push_back(arena.name);
    }
    // Polygons and names are set together, as index i of one belongs to index i of the other.
    picker_->set_points(std::move(polygons));
    names_ = std::move(names);
    say(translate("%1 arenas").arg(names_.size()));
}

void on_arenas() {
    if (!document().require_video("Arenas")) return;
    auto* window =
        new ArenasWindow(background_picture(get_bg(), "arenas"), document().video_path());
    window->setAttribute(Qt::WA_DeleteOnClose);
    state().windows["arenas"] = window;
    QObject::connect(window, &ArenasWindow::saved, window, [] {
        // The arenas come first; the data flag and the data text are then taken from the document
        // as it stands with the new arenas.
        load_video_arenas();
        std::error_code error;
        document().set_data_flag(std::filesystem::exists(document().data_path(), error));
        document().set_data_text(document().read_data_text());
    });
    window->show();
}

void load_video_arenas() {
    const std::string path = arenas_file_path(document().video_path());
    std::error_code error;
    // With no video, or no file beside it, the list is cleared, so that arenas of an earlier video
    // do not stay.
    if (document().video_path().empty() || !std::filesystem::exists(path, error)) {
        document().set_arenas({});
        return;
    }
    auto arenas = load_arenas(path);
    if (!arenas) {
        // Cleared before the error is reported, so the document holds no old arenas while the
        // message is handled.
        document().set_arenas({});
        handle_error(arenas.error());
        return;
    }
    std::vector<std::string> names;
    for (const ArenaShape& arena : *arenas) names.push_back(arena.name);
    document().set_arenas(std::move(names));
}

std::vector<std::string> ArenasWindow::names() const {
    std::vector<std::string> kept = names_;
    // Cuts off names whose polygon was undone: with three names and two polygons left, the first
    // two names are returned.
    kept.resize(picker_->points().size());
    return kept;
}

bool ArenasWindow::add_arena() {
    // Spaces around the name are dropped: " left " becomes "left".
    const std::string name = name_->text().trimmed().toStdString();
    const Polygon& drawn = picker_->buffer();
    std::vector<std::string> names = this->names();
    names.push_back(name);
    std::vector<Polygon> polygons = picker_->points();
    polygons.push_back(drawn);
    // A trial run of the text that save() would write, with the new arena at the end. On failure
    // neither the names nor the picker has changed, so the user can correct the name or go on
    // drawing and try again.
    if (auto text = arenas_text(names, polygons); !text) {
        say(QString::fromStdString(text.error()));
        return false;
    }
    // Replaces the whole list, which also discards names left over from undone arenas, so the new
    // name stands at its polygon's index.
    names_ = std::move(names);
    picker_->Append();
    picker_->Draw();
    name_->clear();
    say(translate("%1 arenas").arg(names_.size()));
    // The keyboard goes back from the name field to the picture, where Ctrl+Z removes the last
    // arena.
    picker_->setFocus();
    return true;
}

bool ArenasWindow::save() {
    // Takes names() and not names_, which may be longer than the list of polygons.
    auto text = arenas_text(names(), picker_->points());
    if (!text) {
        say(QString::fromStdString(text.error()));
        return false;
    }
    // The file can be written by its owner and read by everyone.
    const Status written = write_file_atomic(
        file_path_, *text,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
            std::filesystem::perms::group_read | std::filesystem::perms::others_read,
        true);
    if (!written) {
        say(QString::fromStdString(written.error()));
        return false;
    }
    const QString path = QString::fromStdString(file_path_);
    say(translate("Saved %1").arg(path));
    // Emitted only after the write succeeded, because the receiver in on_arenas() reads the file
    // back.
    emit saved(path);
    return true;
}

void ArenasWindow::say(const QString& text) { status_->setText(text); }

}  // namespace velt::gui
