/*
 * Corrects the current track in two ways, by rectangle and by typed lines. In the editor window
 * the mouse handlers update the selection and Draw shows it, while Remove reads the track afresh,
 * changes the points inside the rectangle and writes it back. Save checks the typed lines first
 * for readability and then for frame order against their neighbours, and merges them into the
 * track after both checks pass. Both ways take their data from the shared document and end in
 * write_track.
 */
#include "gui/editing/coordinate_editor.hpp"

#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <optional>
#include <string>
#include <utility>

#include "core/editing/edit_merge.hpp"
#include "core/track/data_file.hpp"
#include "core/track/track_view.hpp"
#include "gui/analysis/track_image_commands.hpp"
#include "gui/base/dialogs.hpp"
#include "gui/base/document.hpp"
#include "gui/base/image_canvas.hpp"
#include "gui/base/output.hpp"
#include "gui/base/state.hpp"
#include "gui/base/tool_window.hpp"
#include "gui/base/translate.hpp"
#include "gui/track/data_access.hpp"
#include "gui/vid/background.hpp"

namespace velt::gui {

namespace {

// A matrix over the pixels of an RGBA picture, which it must not outlive.
cv::Mat pixels_of(QImage& picture) {
    // The matrix borrows the picture's memory, with Qt's row length as its step. bits() first
    // gives the picture its own pixels if they are shared, so drawing does not reach another
    // QImage.
    return cv::Mat(picture.height(), picture.width(), CV_8UC4, picture.bits(),
                   static_cast<size_t>(picture.bytesPerLine()));
}

// constBits() avoids the copy that bits() would make of a shared picture. The const is cast away
// for cv::Mat's constructor alone, so nothing may be drawn through this matrix.
cv::Mat pixels_of(const QImage& picture) {
    return cv::Mat(picture.height(), picture.width(), CV_8UC4,
                   const_cast<uchar*>(picture.constBits()),
                   static_cast<size_t>(picture.bytesPerLine()));
}

// Red in the pictures' R, G, B, A order.
const cv::Scalar red_rgba(255, 0, 0, 255);

// The track's lines just before and after those the track view shows.
struct LinesAroundView {
    std::optional<std::string> before;
    std::optional<std::string> after;
};

LinesAroundView lines_around_view() {
    if (!document().covered_range()) return {};
    const auto lines = block_lines(document().data_text(), document().covered_range()->block);
    if (!lines) return {};
    const size_t first = document().covered_range()->first;
    const size_t after = first + document().covered_range()->count;
    LinesAroundView around;
    if (first > 0 && first <= lines->size()) around.before = std::string((*lines)[first - 1]);
    // The first test rejects a sum that wrapped around in unsigned arithmetic.
    if (after >= first && after < lines->size()) around.after = std::string((*lines)[after]);
    return around;
}

// Why Save refuses the track view's lines: which two lines, and their frames.
QString misplaced_message(const MisplacedLines& lines) {
    const QString before_text = QString::fromStdString(lines.before.text);
    const QString after_text = QString::fromStdString(lines.after.text);
    QString why;
    if (!lines.before.in_view) {
        // The template is translated before its values go in, because the table is keyed by the
        // text with its placeholders. The line outside the view is quoted without a number, as the
        // user cannot find it there.
        why = translate(
                  "Nothing was saved: line %1 of the track view, \"%2\", has frame %3, "
                  "which does not come after frame %4 of the line before the view, "
                  "\"%5\".")
                  .arg(lines.after.number)
                  .arg(after_text)
                  .arg(lines.after.frame)
                  .arg(lines.before.frame)
                  .arg(before_text);
    } else if (!lines.after.in_view) {
        why = translate(
                  "Nothing was saved: line %1 of the track view, \"%2\", has frame %3, "
                  "which does not come before frame %4 of the line after the view, "
                  "\"%5\".")
                  .arg(lines.before.number)
                  .arg(before_text)
                  .arg(lines.before.frame)
                  .arg(lines.after.frame)
                  .arg(after_text);
    } else {
        why = translate(
                  "Nothing was saved: line %1 of the track view, \"%2\", has frame %3, "
                  "which does not come after frame %4 of line %5, \"%6\".")
                  .arg(lines.after.number)
                  .arg(after_text)
                  .arg(lines.after.frame)
                  .arg(lines.before.frame)
                  .arg(lines.before.number)
                  .arg(before_text);
    }
    return why + " " + translate("Correct the frame numbers and press Save again.");
}

// Why Save refuses a line of the track view that does not read.
QString unreadable_message(const ViewLine& line, const std::string& format) {
    return translate(
               "Nothing was saved: line %1 of the track view, \"%2\", does not read as a "
               "coordinate line of the Format \"%3\".")
               .arg(line.number)
               .arg(QString::fromStdString(line.text))
               .arg(QString::fromStdString(format)) +
           " " + translate("Correct the line and press Save again.");
}

void remove_selected(QWidget* window, RectEdit* edit) {
    const auto track = read_current_track();
    if (!track) {
        show_error(window, QString::fromStdString(track.error()));
        return;
    }
    if (track->empty()) return;
    write_track(remove_in_rectangle(*track, edit->selection()), window);
    // The redraw asks current_track() again, so the marks follow the data text as it stands after
    // the write.
    edit->Draw();
}

}  // namespace

// The two pictures are deep copies, so drawing on one changes neither the other nor the plain
// background. They are made from plain_, which must therefore stay declared before pictures_.
RectEdit::RectEdit(const QImage& base, QWidget* parent)
    : PickingWidget(base, "editor", parent),
      plain_(base.convertToFormat(QImage::Format_RGBA8888)),
      pictures_{plain_.copy(), plain_.copy()} {
    // Shown at its own pixel size: a pointer position is the pixel under it.
    setFixedSize(base.size());
}

const Track& RectEdit::current_track() {
    auto parsed = parse_data_text(document().data_text());
    // Compares pointers, not contents. Holding read_from_ keeps the old parse alive, so a new one
    // cannot reuse its address and pass for the same text. The animal is checked as well, because
    // another choice gives another track from the same text.
    if (parsed != read_from_ || document().animal_id() != read_for_animal_) {
        track_ = get_coordinates(false);
        read_from_ = std::move(parsed);
        read_for_animal_ = document().animal_id();
    }
    return track_;
}

void RectEdit::Draw() {
    if (plain_.isNull()) return;
    const Track& track = current_track();
    const size_t next = 1 - shown_;
    cv::Mat picture = pixels_of(pictures_[next]);
    // drawn_[next] is the area this picture was given when it was last drawn, two draws ago, and
    // not that of the picture now on screen. std::as_const selects the read-only overload, which
    // leaves plain_ undetached.
    drawn_[next] = redraw_selection(picture, pixels_of(std::as_const(plain_)), drawn_[next],
                                    selection_, track, red_rgba);
    Image()->set_image(pictures_[next]);
    shown_ = next;
}

void RectEdit::pressed(cv::Point pixel, Qt::MouseButton) {
    // Both corners start at the pressed pixel, and nothing is redrawn until a drag or the release.
    selection_ = {pixel.x, pixel.y, pixel.x, pixel.y};
}

void RectEdit::dragged(cv::Point pixel) {
    selection_.x2 = pixel.x;
    selection_.y2 = pixel.y;
    Draw();
}

void RectEdit::released(cv::Point pixel) {
    selection_.x2 = pixel.x;
    selection_.y2 = pixel.y;
    // Draws here too, so a click without a drag replaces the old rectangle on screen.
    Draw();
}

RectEdit* NewRectEdit() { return new RectEdit(background_picture(get_bg(), "editor")); }

void on_edit_coords() {
    if (!document().require_video("Edit")) return;
    QWidget* window = new_tool_window("editor", "Coordinate editor");
    RectEdit* edit = NewRectEdit();
    edit->setObjectName("rect_edit");
    // Larger than the screen, the background scrolls rather than shrinks.
    auto* scroll = new QScrollArea(window);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the editor, which is thus destroyed along with the
    // window. Its fixed size is what makes the area scroll.
    scroll->setWidget(edit);
    auto* remove = new QPushButton("Remove", window);
    remove->setObjectName("remove");
    // The window is the connection's context object, so the lambda and its two raw pointers are
    // dropped when the window goes.
    QObject::connect(remove, &QPushButton::clicked, window, [=] { remove_selected(window, edit); });

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll, 1);
    layout->addWidget(remove);

    edit->Draw();
    const QSize picture = edit->base().size();
    window->resize(picture.width(), picture.height() + 64);
    window->show();
}

// Nothing is written until the checks, the reading and the merge have succeeded, so an early
// return leaves the data file as it was.
void save_edited3() {
    if (document().video_path().empty()) return;
    // The view keeps what was typed, so that the user can correct it.
    const std::string view = track_view_text();
    if (const auto unreadable = find_unreadable_line(document().data_text(), view)) {
        handle_error(unreadable_message(*unreadable, data_format(document().data_text())));
        return;
    }
    // The view knows its own lines alone; the neighbours let a wrong frame number at its first or
    // last line be noticed. With 40 on the line before, a first line typed as frame 38 is refused.
    const LinesAroundView around = lines_around_view();
    if (const auto misplaced =
            find_misplaced_lines(document().data_text(), view, around.before, around.after)) {
        handle_error(misplaced_message(*misplaced));
        return;
    }
    Track edited = get_coordinates(true);
    if (edited.empty()) return;
    // Merged into a short track, the edit would write the short track.
    auto all = read_current_track();
    if (!all) {
        handle_error(all.error());
        return;
    }
    // Both tracks are moved into the merge and must not be used after it.
    auto merged = merge_edited(std::move(*all), std::move(edited));
    if (!merged) {
        handle_error(merged.error());
        return;
    }
    write_track(*merged);
    on_draw(true);
}

}  // namespace velt::gui
