#include "gui/base/undo_history.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <filesystem>
#include <string_view>

#include "core/common/file_io.hpp"
#include "core/track/data_writer.hpp"
#include "gui/base/document.hpp"
#include "gui/base/translate.hpp"

namespace velt::gui {

namespace {

QString& last_command_text() {
    static QString command;
    return command;
}

// A button's text as shown, without the marks of its keyboard accelerator.
QString shown_text(const QAbstractButton* button) {
    QString text = button->text();
    text.remove('&');
    return text.trimmed();
}

bool confirms_a_form(const QString& text) {
    return text.compare("Ok", Qt::CaseInsensitive) == 0 || text == translate("Ok");
}

class PressedButtons : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Seen before the button itself, so before the command runs.
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (button && button->isEnabled() && pressed(event)) {
            const QString text = shown_text(button);
            if (!text.isEmpty() && !confirms_a_form(text)) note_command(text);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static bool pressed(const QEvent* event) {
        if (event->type() == QEvent::MouseButtonRelease) return true;
        if (event->type() != QEvent::KeyRelease) return false;
        const int key = static_cast<const QKeyEvent*>(event)->key();
        return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    }
};

}  // namespace

void UndoHistory::record(std::vector<FileChange> changes, const QString& name, uint64_t version) {
    // A step recorded since the texts before were read (an edit during a
    // tracking run) left the texts that this one replaced.
    const bool overtaken = version != version_;
    bool changed_elsewhere = false;
    for (FileChange& change : changes) {
        const auto known = current_.find(change.path);
        if (known == current_.end()) continue;
        if (overtaken) {
            change.before = known->second;
        } else if (change.before != known->second) {
            changed_elsewhere = true;
        }
    }
    if (changed_elsewhere) clear();

    Step step{name, {}};
    for (const FileChange& change : changes) {
        if (change.before == change.after) continue;
        step.changes.push_back(describe(change));
    }
    if (step.changes.empty()) return;
    for (const FileChange& change : changes) current_[change.path] = change.after;
    undo_.push_back(std::move(step));
    redo_.clear();
    if (undo_.size() > levels) undo_.pop_front();
    ++version_;
}

UndoHistory::Change UndoHistory::describe(const FileChange& change) {
    const std::string_view before = change.before ? *change.before : std::string_view();
    const std::string_view after = change.after ? *change.after : std::string_view();
    const size_t common = std::min(before.size(), after.size());
    size_t prefix = 0;
    while (prefix < common && before[prefix] == after[prefix]) ++prefix;
    size_t suffix = 0;
    while (suffix < common - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
        ++suffix;
    }
    const auto middle = [&](std::string_view text) {
        return std::string(text.substr(prefix, text.size() - prefix - suffix));
    };
    return {change.path,
            prefix,
            suffix,
            {change.before.has_value(), middle(before)},
            {change.after.has_value(), middle(after)}};
}

FileContent UndoHistory::rebuild(const Change& change, const Side& to, const FileContent& from) {
    if (!to.exists) return std::nullopt;
    const std::string_view text = from ? *from : std::string_view();
    std::string built;
    built.reserve(change.prefix + to.middle.size() + change.suffix);
    built.append(text.substr(0, change.prefix));
    built += to.middle;
    built.append(text.substr(text.size() - change.suffix));
    return built;
}

bool UndoHistory::can_step(Direction direction) const {
    return direction == Direction::back ? !undo_.empty() : !redo_.empty();
}

const UndoHistory::Step& UndoHistory::next_step(Direction direction) const {
    return direction == Direction::back ? undo_.back() : redo_.back();
}

std::vector<FileChange> UndoHistory::next(Direction direction) const {
    const bool back = direction == Direction::back;
    std::vector<FileChange> files;
    for (const Change& change : next_step(direction).changes) {
        const FileContent& now = current_.at(change.path);
        files.push_back(
            {change.path, now, rebuild(change, back ? change.before : change.after, now)});
    }
    return files;
}

const QString& UndoHistory::next_name(Direction direction) const {
    return next_step(direction).name;
}

void UndoHistory::step(Direction direction) {
    for (FileChange& file : next(direction)) current_[file.path] = std::move(file.after);
    if (direction == Direction::back) {
        redo_.push_back(std::move(undo_.back()));
        undo_.pop_back();
    } else {
        undo_.push_back(std::move(redo_.back()));
        redo_.pop_back();
    }
    ++version_;
}

void UndoHistory::clear() {
    undo_.clear();
    redo_.clear();
    current_.clear();
    ++version_;
}

Result<FileContent> content_on_disk(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        if (error) return Error{"Could not look for " + path + ": " + error.message()};
        return FileContent{};
    }
    // A named pipe of that name must not hold the program up.
    auto text = read_regular_file(path);
    if (!text) return error_of(text);
    return FileContent{std::move(text.value())};
}

namespace {

Status put_content(const std::string& path, const FileContent& content) {
    if (content) return write_data_file(path, *content);
    std::error_code error;
    std::filesystem::remove(path, error);
    if (error) return Error{"Could not remove " + path + ": " + error.message()};
    return {};
}

}  // namespace

Status put_in_place(const std::vector<FileChange>& changes) {
    for (size_t i = 0; i < changes.size(); ++i) {
        Status put = put_content(changes[i].path, changes[i].after);
        if (put) continue;
        // The command is taken back whole or not at all.
        for (size_t k = i; k-- > 0;) (void)put_content(changes[k].path, changes[k].before);
        return put;
    }
    return {};
}

FilesSnapshot::FilesSnapshot(std::string video, const std::vector<std::string>& paths,
                             QString command)
    : video_(std::move(video)), command_(std::move(command)), version_(document().undo_version()) {
    for (const std::string& path : paths) {
        auto content = content_on_disk(path);
        if (!content) readable_ = false;
        before_.push_back({path, content ? std::move(content.value()) : FileContent(), {}});
    }
}

void FilesSnapshot::record() const {
    if (!readable_) return;
    document().record_rewrite(video_, before_, command_, version_);
}

void note_command(const QString& command) { last_command_text() = command; }

const QString& last_command() { return last_command_text(); }

void note_pressed_buttons() {
    static PressedButtons* filter = nullptr;
    if (filter) return;
    filter = new PressedButtons(qApp);
    qApp->installEventFilter(filter);
}

}  // namespace velt::gui
