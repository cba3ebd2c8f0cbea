// Correcting tracks by hand as a person does it: File > Edit with a
// rectangle dragged over the background and "Remove", the main window's
// Save after typing in the track view, and the "Time-based Editor" windows
// of File > Edit by Time and Pairwise > Edit by Time; each time the data
// file, the track view and the pictures are read afterwards.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QtTest>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <opencv2/imgproc.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "core/analysis/track_image.hpp"
#include "core/track/coordinate_reader.hpp"
#include "core/track/format_time.hpp"
#include "fixtures/arena_video.hpp"
#include "fixtures/gui_helpers.hpp"
#include "fixtures/pipe_watch.hpp"
#include "fixtures/temp_dir.hpp"
#include "gui/base/dialogs.hpp"
#include "gui/base/document.hpp"
#include "gui/base/image_canvas.hpp"
#include "gui/base/state.hpp"
#include "gui/base/undo_history.hpp"
#include "gui/editing/coordinate_editor.hpp"
#include "gui/editing/time_editor.hpp"
#include "gui/shell/video_selection.hpp"
#include "main_window_session.hpp"
#include "picture_checks.hpp"

using namespace velt::gui;
namespace fs = std::filesystem;
using velt::testing::child;
using velt::testing::click;
using velt::testing::read_text;
using velt::testing::same_picture;
using velt::testing::to_bgr;
using velt::testing::window;

namespace {

using Points = std::vector<cv::Point>;

// The header says 100 frames in 4 seconds whatever number of points a test writes below it. It has
// four lines and "[" is the fifth, so frame n stands on line n + 5 of the file.
const std::string single_header =
    "Frames: 100\nDuration: 4.000\nVersion: v2\nFormat: {frame_n}: {x} {y} {delta, f3}";
// "Animals: 3" stays the same in tests that write only two blocks, so the number of blocks, not
// this line, tells how many tracks there are.
const std::string multi_header =
    "Frames: 40\nDuration: 2.000\nVersion: v2-m\nFormat: {frame_n}: {x} {y} {delta, f3}\n"
    "Animals: 3";

std::string lines(const Points& points) { return velt::testing::coordinate_lines(points); }

std::string single_file(const Points& points) {
    return single_header + "\n[\n" + lines(points) + "\n]";
}

// Blocks of coordinate lines under the multi-animal header.
std::string multi_text(const std::vector<std::string>& blocks) {
    std::string text = multi_header;
    // The first block only opens its bracket; each later one closes the block before it first. The
    // last bracket is closed after the loop, so at least one block is needed for a well-formed
    // file.
    for (size_t k = 0; k < blocks.size(); ++k) text += (k == 0 ? "\n[\n" : "\n]\n[\n") + blocks[k];
    return text + "\n]";
}

std::string multi_file(const std::vector<Points>& animals) {
    std::vector<std::string> blocks;
    for (const Points& points : animals) blocks.push_back(lines(points));
    return multi_text(blocks);
}

// Lines of the frames `frames`, one per point, as an animal's block has them
// when it was found in those frames only.
std::string lines_of_frames(const std::vector<int>& frames, const Points& points) {
    // The two lists run in step: points[i] belongs to frames[i], so `points` must be at least as
    // long. No newline follows the last line, because the callers add the one before the closing
    // bracket.
    std::string text;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (i > 0) text += "\n";
        text += std::to_string(frames[i]) + ": " + std::to_string(points[i].x) + " " +
                std::to_string(points[i].y) + " 0.000";
    }
    return text;
}

// The lines of frames `frames` at the points `after`, as an editor writes
// them after moving some of the points `before` held: a moved point, and the
// point after it, step from the point before it (the first point from
// nowhere: 0); every other line keeps its 0.000.
std::string edited_lines_of_frames(const std::vector<int>& frames, const Points& before,
                                   const Points& after) {
    // Take (10, 10), (50, 50), (13, 14) with the second point moved to (10, 10). The deltas become
    // 0.000, 0.000 and 5.000: the third point did not move, but its step now starts at (10, 10).
    // Points count as moved by comparing coordinates, so all three lists must have the same
    // length.
    std::string text;
    for (size_t i = 0; i < frames.size(); ++i) {
        const bool moved = after[i] != before[i];
        const bool after_moved = i > 0 && after[i - 1] != before[i - 1];
        double delta = 0.0;
        // The test for i > 0 gives the first point its 0.000 even when it moved, and keeps the
        // index i - 1 from going below zero.
        if (i > 0 && (moved || after_moved)) {
            delta = std::hypot(static_cast<double>(after[i].x - after[i - 1].x),
                               static_cast<double>(after[i].y - after[i - 1].y));
        }
        char shown[32];
        std::snprintf(shown, sizeof shown, "%.3f", delta);
        if (i > 0) text += "\n";
        text += std::to_string(frames[i]) + ": " + std::to_string(after[i].x) + " " +
                std::to_string(after[i].y) + " " + shown;
    }
    return text;
}

// Frame numbers start at 1 while positions in the vectors start at 0, so frame f is at position f
// - 1 throughout these tests.
std::vector<int> frames_one_to(size_t n) {
    std::vector<int> frames;
    for (size_t f = 1; f <= n; ++f) frames.push_back(static_cast<int>(f));
    return frames;
}

std::string edited_lines(const Points& before, const Points& after) {
    return edited_lines_of_frames(frames_one_to(before.size()), before, after);
}

std::string edited_single_file(const Points& before, const Points& after) {
    return single_header + "\n[\n" + edited_lines(before, after) + "\n]";
}

// n points spread over the 96 x 72 arena, none in the top left corner.
Points spread(int n, int seed) {
    // x runs from 20 to 89 and y from 20 to 69. Neighbouring points always differ, as they step by
    // 7 and 13 within spans of 70 and 50. The pattern repeats after 50 points, so track[i] equals
    // track[i + 50] in the tracks of 100. With seed 1 the first point is (21, 23).
    Points points;
    for (int i = 0; i < n; ++i) {
        points.push_back({20 + (i * 7 + seed) % 70, 20 + (i * 13 + seed * 3) % 50});
    }
    return points;
}

void send_mouse(QWidget* widget, QEvent::Type type, cv::Point pixel, Qt::MouseButtons held) {
    // The editor shows the background at its own size: pixel (x, y) lies
    // under the widget position (x + 0.5, y + 0.5).
    const QPointF at(pixel.x + 0.5, pixel.y + 0.5);
    // In Qt a move event names no button as its cause and tells what is pressed through `held`
    // alone; a press and a release name the left button. A release is therefore sent with `held`
    // empty.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    // sendEvent returns after the widget has handled the event, so a test may read the picture on
    // the next line without waiting.
    QApplication::sendEvent(widget, &event);
}

// A press at `from`, a drag over `over` and the release at `to`.
void drag(QWidget* widget, cv::Point from, cv::Point over, cv::Point to) {
    // The last move already reaches `to` before the release, so the final rectangle comes from a
    // move. A drag with three equal points still sends both moves and so causes a redraw.
    send_mouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
    send_mouse(widget, QEvent::MouseMove, over, Qt::LeftButton);
    send_mouse(widget, QEvent::MouseMove, to, Qt::LeftButton);
    send_mouse(widget, QEvent::MouseButtonRelease, to, {});
}

// The editor's drawing made with OpenCV's own calls, as BGR.
cv::Mat marked(const cv::Mat& grey, cv::Point a, cv::Point b, const Points& track) {
    // The picture is compared pixel by pixel, so the order of drawing counts: the rectangle first,
    // then for each point in track order a black mark and a white one on it. Later marks cover
    // earlier ones where they meet.
    cv::Mat picture;
    cv::cvtColor(grey, picture, cv::COLOR_GRAY2BGRA);
    // Sorting the corners makes the result independent of the direction of the drag: (60, 50) to
    // (30, 25) gives the same low and high as (30, 25) to (60, 50).
    const cv::Point low(std::min(a.x, b.x), std::min(a.y, b.y));
    const cv::Point high(std::max(a.x, b.x), std::max(a.y, b.y));
    cv::rectangle(picture, low, high, cv::Scalar(0, 0, 255, 255), 1);
    for (const cv::Point& p : track) {
        // The borders belong to the rectangle, so a point lying on an edge is marked. When both
        // corners coincide, exactly that one pixel counts.
        if (p.x < low.x || p.x > high.x || p.y < low.y || p.y > high.y) continue;
        cv::ellipse(picture, p, {4, 4}, 0, 0, 0, cv::Scalar(0, 0, 0, 255), 2);
        cv::ellipse(picture, p, {2, 2}, 0, 0, 0, cv::Scalar(255, 255, 255, 255), 1);
    }
    cv::Mat bgr;
    cv::cvtColor(picture, bgr, cv::COLOR_BGRA2BGR);
    return bgr;
}

// `points` is a copy, so the caller's track stays as it was for the comparison with the edited
// one. `last` is included, whereas the end slider stands one past the last record: sliders at 10
// and 20 correspond to replaced(track, 10, 19, ...).
Points replaced(Points points, size_t first, size_t last, cv::Point by) {
    for (size_t i = first; i <= last; ++i) points[i] = by;
    return points;
}

// The time editor's drawing of the records at positions start to end - 1,
// made with OpenCV's own calls.
cv::Mat selection_drawing(const cv::Mat& grey, const Points& track, size_t start, size_t end) {
    cv::Mat drawn;
    cv::cvtColor(grey, drawn, cv::COLOR_GRAY2BGR);
    // m records give m - 1 segments. The loop tests i + 1 < m and not i < m - 1, because m is
    // unsigned and m - 1 would wrap round for an empty selection. For m = 0 and m = 1 the plain
    // background comes back.
    const size_t m = end - start;
    for (size_t i = 0; i + 1 < m; ++i) {
        // The colour goes from blue towards red but never gets there, since i is divided by the
        // number of records. With 100 records the last segment has i = 98, and 249.9 is cut to r =
        // 249.
        const int r = static_cast<int>(static_cast<double>(i) / static_cast<double>(m) * 255.0);
        cv::line(drawn, track[start + i], track[start + i + 1], cv::Scalar(255 - r, 0, r), 1);
    }
    return drawn;
}

// The view holds coordinate lines alone, without header or brackets, and for one animal at a time.
// Tests therefore compare it with edited_lines() and not with a whole file.
QString track_view() {
    return qobject_cast<QPlainTextEdit*>(state().entries["text"].data())->toPlainText();
}

// The whole text is replaced, so a test that changes one line has to start from track_view() and
// put the other lines back unchanged.
void type_into_track_view(const QString& text) {
    qobject_cast<QPlainTextEdit*>(state().entries["text"].data())->setPlainText(text);
}

}  // namespace

class EditorsTest : public QObject {
    Q_OBJECT

private:
    velt::testing::TempDir work;
    velt::testing::MainWindowSession session;
    cv::Mat grey;  // the background as the program estimates it
    // Built from `work`, which must stay declared above it because members are initialised in the
    // order of their declaration.
    fs::path data_path = work / "arena.data";
    fs::path video_path;
    // The questions asked, with their windows, and the answer given to them.
    QStringList questions;
    // Kept in step with `questions`: entry k is the parent window that question k was asked over.
    QList<QWidget*> asked_on;
    // The answer is No unless a test sets it, so a removal that asks unexpectedly changes nothing
    // and the test's comparison of the file fails.
    bool answer_yes = false;

    void open_video(const std::string& data) {
        const auto arena = velt::testing::write_arena(work.path(), data);
        // The expected pictures are all drawn on this background, so it is taken from the same
        // fixture that wrote the video.
        grey = arena.grey;
        video_path = arena.video;
        session.next_choice = QString::fromStdString(arena.video.string());
        on_select();
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
    }

    // As from the Recent sub-menu, which fills the Animal ID select, then
    // animal `animal` chosen in it.
    void open_multi_video(const std::string& data, const QString& animal) {
        const auto arena = velt::testing::write_arena(work.path(), data);
        grey = arena.grey;
        on_select_arg(QString::fromStdString(arena.video.string()));
        // On a list that cannot be typed into, setCurrentText does nothing when no entry matches.
        // The check of animal_id() below makes sure that the choice really arrived.
        state().animal_select->setCurrentText(animal);
        QCOMPARE(document().animal_id(), animal.toInt());
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
    }

    // Null comes back when the window is missing and when it has no RectEdit, so a single QVERIFY
    // in the test covers both.
    RectEdit* open_editor() {
        on_edit_coords();
        return window("editor") ? window("editor")->findChild<RectEdit*>() : nullptr;
    }

    cv::Mat grey_as_bgr() const {
        cv::Mat bgr;
        cv::cvtColor(grey, bgr, cv::COLOR_GRAY2BGR);
        return bgr;
    }

    static cv::Mat time_picture(const char* name) {
        return to_bgr(child<ImageCanvas>(name, "picture")->image());
    }

private slots:
    void init() {
        session.start(QString::fromStdString(work.path().string()));
        questions.clear();
        asked_on.clear();
        answer_yes = false;
        // The hook records the question and answers it at once from `answer_yes`, which it reads
        // when called. A test can therefore set the answer after init, any time before it presses
        // the button.
        dialog_hooks().question = [this](QWidget* parent, const QString&, const QString& text) {
            questions << text;
            asked_on << parent;
            return answer_yes;
        };
    }

    void cleanup() {
        // The session ends before the data file goes. The removal takes an error code because some
        // tests leave no such file, and the overload without it may throw.
        session.stop();
        std::error_code ignored;
        fs::remove_all(data_path, ignored);
    }

    // The first point is put at (0, 0) on purpose: the rectangle on opening is that single pixel,
    // and without a point there the picture would not show that marks are drawn at all. The window
    // is 64 pixels higher than the background.
    void the_coordinate_editor_shows_the_background_at_its_own_size() {
        const Points track = replaced(spread(20, 1), 0, 0, {0, 0});
        open_video(single_file(track));
        RectEdit* edit = open_editor();
        QVERIFY(edit);
        QCOMPARE(window("editor")->windowTitle(), QString("Coordinate editor"));
        QVERIFY(window("editor")->isVisible());
        QCOMPARE(window("editor")->size(), QSize(96, 72 + 64));
        QCOMPARE(edit->size(), QSize(96, 72));
        QCOMPARE(child<QPushButton>("editor", "remove")->text(), QString("Remove"));
        // Drawn once on opening: the rectangle from (0, 0) to (0, 0) with the
        // point lying there.
        QVERIFY(same_picture(to_bgr(edit->Image()->image()), marked(grey, {0, 0}, {0, 0}, track)));
    }

    void dragging_either_way_marks_the_same_points() {
        const Points track = spread(40, 2);
        open_video(single_file(track));
        RectEdit* edit = open_editor();
        QVERIFY(edit);

        drag(edit, {30, 25}, {50, 40}, {60, 50});
        const cv::Mat forward = to_bgr(edit->Image()->image());
        QVERIFY(same_picture(forward, marked(grey, {30, 25}, {60, 50}, track)));
        QCOMPARE(edit->selection().x1, 30);
        QCOMPARE(edit->selection().y2, 50);

        // The second drag starts at the opposite corner and swings past the goal to (10, 10)
        // before it comes back. The equal picture shows both that direction does not matter and
        // that the larger rectangle is wiped out.
        drag(edit, {60, 50}, {10, 10}, {30, 25});
        QVERIFY(same_picture(to_bgr(edit->Image()->image()), forward));

        // Every step of a drag redraws, and a later smaller rectangle leaves
        // nothing of the larger one behind.
        send_mouse(edit, QEvent::MouseButtonPress, {70, 60}, Qt::LeftButton);
        QVERIFY(same_picture(to_bgr(edit->Image()->image()), forward));  // not yet redrawn
        send_mouse(edit, QEvent::MouseMove, {75, 65}, Qt::LeftButton);
        QVERIFY(
            same_picture(to_bgr(edit->Image()->image()), marked(grey, {70, 60}, {75, 65}, track)));
        // Released outside: the last position reached inside stays.
        send_mouse(edit, QEvent::MouseMove, {140, 65}, Qt::LeftButton);
        send_mouse(edit, QEvent::MouseButtonRelease, {140, 65}, {});
        // x = 140 lies beyond the background's 96 columns, so neither the move nor the release
        // there may change the corner reached at 75.
        QCOMPARE(edit->selection().x2, 75);
        QVERIFY(
            same_picture(to_bgr(edit->Image()->image()), marked(grey, {70, 60}, {75, 65}, track)));
    }

    void the_marks_follow_the_data_text_and_the_animal() {
        const std::vector<Points> animals{spread(15, 18), spread(15, 19)};
        open_multi_video(multi_file(animals), "1");
        RectEdit* edit = open_editor();
        QVERIFY(edit);
        drag(edit, {20, 20}, {50, 40}, {60, 50});
        QVERIFY(same_picture(to_bgr(edit->Image()->image()),
                             marked(grey, {20, 20}, {60, 50}, animals[0])));

        // A line typed over in the track view moves a point out of the rectangle.
        QString typed = track_view();
        // Frame 3 is at position 2. With seed 18 that point is (52, 50), on the lower edge of the
        // dragged rectangle and so marked; the typed (90, 5) lies outside it.
        typed.replace(
            "3: " + QString::number(animals[0][2].x) + " " + QString::number(animals[0][2].y),
            "3: 90 5");
        type_into_track_view(typed);
        // The same rectangle is dragged again because the marks are recomputed by a movement. They
        // must come from the typed text, although nothing has been saved.
        drag(edit, {20, 20}, {50, 40}, {60, 50});
        QVERIFY(
            same_picture(to_bgr(edit->Image()->image()),
                         marked(grey, {20, 20}, {60, 50}, replaced(animals[0], 2, 2, {90, 5}))));

        // Changing the animal leaves the editor open, and the next drag has to mark the points of
        // animal 2 in the same window.
        state().animal_select->setCurrentText("2");
        drag(edit, {20, 20}, {50, 40}, {60, 50});
        QVERIFY(same_picture(to_bgr(edit->Image()->image()),
                             marked(grey, {20, 20}, {60, 50}, animals[1])));
    }

    // The points at (44, 33) and (45, 33) are direct neighbours. Only the first may be marked, so
    // the hit is exact to the pixel and has no tolerance around the click.
    void a_click_without_movement_marks_the_points_on_its_pixel() {
        Points track = spread(30, 3);
        track[7] = {44, 33};
        track[8] = {45, 33};
        open_video(single_file(track));
        RectEdit* edit = open_editor();
        QVERIFY(edit);
        drag(edit, {44, 33}, {44, 33}, {44, 33});
        QVERIFY(same_picture(to_bgr(edit->Image()->image()),
                             marked(grey, {44, 33}, {44, 33}, {track[7]})));
    }

    void remove_takes_the_last_position_outside() {
        // Positions 9 to 11 are moved into the corner that spread() leaves free, so a rectangle
        // from (0, 0) to (12, 12) holds these three points and no other.
        Points track = spread(20, 4);
        // Frames 10 to 12 in the top left corner, frame 9 outside it.
        track[9] = {5, 5};
        track[10] = {8, 6};
        track[11] = {6, 9};
        open_video(single_file(track));
        RectEdit* edit = open_editor();
        QVERIFY(edit);
        drag(edit, {12, 12}, {8, 8}, {0, 0});
        click(child<QPushButton>("editor", "remove"));
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));

        // Frames 10 to 12 stay at frame 9, and frame 13 steps from there.
        const Points expected = replaced(track, 9, 11, track[8]);
        // The file, the program's data text and the track view are three separate copies of the
        // track, and a removal has to bring all of them to the same state.
        QCOMPARE(read_text(data_path), edited_single_file(track, expected));
        QCOMPARE(document().data_text(), edited_single_file(track, expected));
        QCOMPARE(track_view(), QString::fromStdString(edited_lines(track, expected)));
        // Frame 13 did not move, but its step did change: from (80, 36) at frame 9 to (38, 38) it
        // is 42.048 pixels. Looking for the old 0.000 directly checks this without relying on the
        // helper that computes the expected lines.
        QVERIFY(read_text(data_path).find("\n13: " + std::to_string(track[12].x) + " " +
                                          std::to_string(track[12].y) + " 0.000") ==
                std::string::npos);
        // Drawn again: the marks are gone, the rectangle stays.
        QVERIFY(
            same_picture(to_bgr(edit->Image()->image()), marked(grey, {12, 12}, {0, 0}, expected)));

        // Nothing is inside any more: the same records are written again.
        fs::remove(data_path);
        // The file was deleted just before, so its return proves that the button writes even when
        // no point is inside. The deltas of the first removal must survive this second writing.
        click(child<QPushButton>("editor", "remove"));
        QCOMPARE(read_text(data_path), edited_single_file(track, expected));
    }

    void a_track_that_starts_inside_keeps_its_first_position() {
        Points track = spread(10, 5);
        // The first two points lie inside the rectangle and there is no earlier position to fall
        // back on. Frame 1 keeps (2, 2), and frame 2 takes it over from there.
        track[0] = {2, 2};
        track[1] = {3, 3};
        open_video(single_file(track));
        RectEdit* edit = open_editor();
        QVERIFY(edit);
        drag(edit, {0, 0}, {3, 3}, {4, 4});
        click(child<QPushButton>("editor", "remove"));
        QCOMPARE(read_text(data_path), edited_single_file(track, replaced(track, 1, 1, track[0])));
        // The first point stays inside, marked.
        QVERIFY(same_picture(to_bgr(edit->Image()->image()),
                             marked(grey, {0, 0}, {4, 4}, replaced(track, 1, 1, track[0]))));
    }

    void remove_on_animal_two_keeps_the_other_blocks() {
        const std::vector<Points> animals{spread(15, 6), spread(15, 7), spread(12, 8)};
        std::vector<Points> data = animals;
        // Animal 2 alone gets a point in the corner, at frame 6. The blocks of animals 1 and 3 are
        // expected with their text unchanged, their 0.000 deltas included, so the removal may not
        // rewrite them.
        data[1][5] = {3, 3};
        open_multi_video(multi_file(data), "2");
        RectEdit* edit = open_editor();
        QVERIFY(edit);
        drag(edit, {0, 0}, {5, 5}, {10, 10});
        click(child<QPushButton>("editor", "remove"));
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        Points second = data[1];
        second[5] = data[1][4];
        QCOMPARE(read_text(data_path),
                 multi_text({lines(data[0]), edited_lines(data[1], second), lines(data[2])}));
    }

    void save_writes_one_changed_line() {
        const Points track = spread(10, 9);
        open_video(single_file(track));
        QString typed = track_view();
        // Only the coordinates are typed over; the 0.000 behind them stays in the line.
        typed.replace("4: " + QString::number(track[3].x) + " " + QString::number(track[3].y),
                      "4: 77 66");
        type_into_track_view(typed);
        QCOMPARE(read_text(data_path), single_file(track));  // typing alone writes nothing

        click(state().buttons["save"]);
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        // single_file() is expected here and not edited_single_file(): typed lines are saved as
        // they stand, so neither frame 4 nor frame 5 gets a new delta, unlike after a removal.
        QCOMPARE(read_text(data_path), single_file(replaced(track, 3, 3, {77, 66})));
        QCOMPARE(track_view(), typed);
    }

    void save_fills_a_deleted_line_with_the_frame_before() {
        const Points track = spread(10, 10);
        open_video(single_file(track));
        QStringList shown = track_view().split('\n');
        // Index 4 is frame 5. The remaining nine lines are in order and readable, so this gap is
        // filled, while lines out of order or unreadable are refused in the tests below.
        shown.removeAt(4);  // frame 5
        type_into_track_view(shown.join('\n'));
        click(state().buttons["save"]);
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        // Frame 5 repeats frame 4 without a step; frame 6 steps from there.
        const Points expected = replaced(track, 4, 4, track[3]);
        QCOMPARE(read_text(data_path), edited_single_file(track, expected));
        QCOMPARE(track_view(), QString::fromStdString(edited_lines(track, expected)));
    }

    void save_refuses_typed_lines_data() {
        QTest::addColumn<int>("frame");  // whose line is typed over
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("named");  // what the error must name
        // The view shows frames 6 to 15 of 30.
        QTest::newRow("ahead of the next line in the view")
            << 8 << "10: 30 40 4.123"
            << QStringList{"line 4 of the track view", "line 3, \"10: 30 40 4.123\""};
        QTest::newRow("a repeated frame in the view")
            << 8 << "7: 30 40 4.123"
            << QStringList{"line 3 of the track view, \"7: 30 40 4.123\"", "line 2"};
        QTest::newRow("past the line after the view")
            << 15 << "17: 30 40 4.123"
            << QStringList{"line 10 of the track view, \"17: 30 40 4.123\"",
                           "the line after the view, \"16: "};
        QTest::newRow("back to the line before the view")
            << 6 << "5: 30 40 4.123"
            << QStringList{"line 1 of the track view, \"5: 30 40 4.123\"",
                           "the line before the view, \"5: "};
        // Lines that do not read are not filled from the line before.
        const QString format = "{frame_n}: {x} {y} {delta, f3}";
        QTest::newRow("no delta") << 12 << "12: 39 28"
                                  << QStringList{
                                         "line 7 of the track view, \"12: 39 28\", does not read",
                                         format};
        QTest::newRow("a letter for a digit")
            << 11 << "11: 39 2l 5.000"
            << QStringList{"line 6 of the track view, \"11: 39 2l 5.000\", does not read", format};
        QTest::newRow("a negative number")
            << 6 << "6: -1 61 0.000"
            << QStringList{"line 1 of the track view, \"6: -1 61 0.000\", does not read", format};
    }

    void save_refuses_typed_lines() {
        QFETCH(int, frame);
        QFETCH(QString, typed);
        QFETCH(QStringList, named);
        const Points track = spread(30, 24);
        open_video(single_file(track));
        // A view of ten lines starting at slider position 5 shows frames 6 to 15. This leaves
        // hidden lines on both sides, which the checks against frames 5 and 16 need.
        qobject_cast<QLineEdit*>(state().entries["entry_length"].data())->setText("10");
        state().sliders["main_slider"]->setValue(5);
        QStringList shown = track_view().split('\n');
        QCOMPARE(shown.size(), 10);
        QVERIFY(shown[0].startsWith("6: "));
        // The view starts at frame 6, so frame f has index f - 6 in the list.
        shown[frame - 6] = typed;
        type_into_track_view(shown.join('\n'));
        click(state().buttons["save"]);

        const auto errors = session.take_errors();
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors[0].parent, session.main_window());
        for (const QString& part : named) {
            QVERIFY2(errors[0].text.contains(part), qPrintable(errors[0].text));
        }
        // Nothing written; the view keeps the typing for correction.
        QCOMPARE(read_text(data_path), single_file(track));
        QCOMPARE(track_view(), shown.join('\n'));
        // A refused save must not leave an undo step behind, or the next undo would appear to do
        // nothing.
        QCOMPARE(document().undo_levels(), size_t{0});

        // Corrected, the line is saved in place of its frame's.
        shown[frame - 6] = QString("%1: 30 40 4.123").arg(frame);
        type_into_track_view(shown.join('\n'));
        click(state().buttons["save"]);
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        std::string expected = single_file(track);
        // The newline in front ties the search to the start of a line; without it "8: " would also
        // be found inside "18: ". The old line can be looked for with 0.000 because nothing was
        // saved before.
        const std::string was = "\n" + std::to_string(frame) + ": " +
                                std::to_string(track[frame - 1].x) + " " +
                                std::to_string(track[frame - 1].y) + " 0.000";
        expected.replace(expected.find(was), was.size(),
                         "\n" + std::to_string(frame) + ": 30 40 4.123");
        // The typed delta 4.123 is kept as typed, and the line of the next frame still has its old
        // delta.
        QCOMPARE(read_text(data_path), expected);
    }

    // A data file with a line that does not read is not edited as a short
    // track: an error dialog names the file and the line.
    void editors_refuse_a_data_file_with_a_line_that_does_not_read() {
        const Points track = spread(40, 29);
        std::string data = single_file(track);
        const std::string line_27 = "\n27: " + std::to_string(track[26].x) + " ";
        data.replace(data.find(line_27), line_27.size(), "\n27: -1 ");
        open_video(data);
        const std::string named = data_path.string() + ": line 32, \"27: -1 ";

        time_edit();
        auto errors = session.take_errors();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].text.startsWith(QString::fromStdString(named)),
                 qPrintable(errors[0].text));
        // Either outcome counts as refused: a window that was never made, or one that exists but
        // was not shown.
        QVERIFY(!window("time_edit") || !window("time_edit")->isVisible());

        RectEdit* edit = open_editor();
        QVERIFY(edit);
        errors = session.take_errors();  // drawing the marks reads the track
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].text.startsWith(QString::fromStdString(named)),
                 qPrintable(errors[0].text));
        // The rectangle covers the whole 96 x 72 background, so a removal that went ahead would
        // touch every readable point. The drag and the press on "Remove" together may show just
        // one dialog, over the editor's own window.
        drag(edit, {0, 0}, {50, 40}, {95, 71});
        click(child<QPushButton>("editor", "remove"));
        errors = session.take_errors();
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors[0].parent, window("editor"));
        QCOMPARE(read_text(data_path), data);
    }

    // A named pipe in the data file's place is said to be one, not waited on.
    void a_named_pipe_as_the_data_file_is_refused() {
        const auto arena = velt::testing::write_arena(work.path(), "", "piped");
        grey = arena.grey;
        const fs::path pipe_path = work / "piped.data";
        // The fixture has written an ordinary data file under this name, and a pipe cannot be made
        // while that file is there.
        fs::remove(pipe_path);
        // Opening a named pipe for reading normally blocks until something opens it for writing,
        // so a program that does not look first would hang here. The watch is asked at the end
        // whether such a wait took place.
        const velt::testing::PipeWatch pipe(pipe_path, std::chrono::seconds(20));
        QVERIFY(pipe.made());

        session.next_choice = QString::fromStdString(arena.video.string());
        on_select();
        time_edit();
        auto errors = session.take_errors();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].text.contains("named pipe") &&
                     errors[0].text.contains(QString::fromStdString(pipe_path.string())),
                 qPrintable(errors[0].text));

        on_pairwise_select();
        time_edit_mul();
        errors = session.take_errors();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].text.contains("named pipe"), qPrintable(errors[0].text));
        QVERIFY2(!pipe.released(), "the window waited for a writer of the named pipe");
        // cleanup() removes arena.data only, so this test takes away its own pipe.
        fs::remove(pipe_path);
    }

    void the_time_editor_shows_the_whole_track_selected() {
        const Points track = spread(100, 11);
        open_video(single_file(track));
        time_edit();
        QWidget* w = window("time_edit");
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QString("Time-based Editor"));
        QCOMPARE(w->size(), QSize(500, 400));
        auto* start = child<QSlider>("time_edit", "start");
        auto* end = child<QSlider>("time_edit", "end");
        QCOMPARE(start->minimum(), 0);
        // The sliders go from 0 to the number of records, not to the last position. The end slider
        // stands one past the last selected record, so 0 and 100 select all 100, and equal values
        // select none.
        QCOMPARE(start->maximum(), 100);
        QCOMPARE(start->value(), 0);
        QCOMPARE(end->maximum(), 100);
        QCOMPARE(end->value(), 100);
        QCOMPARE(child<QPushButton>("time_edit", "remove_selected")->text(),
                 QString("Remove Selected"));
        QVERIFY(!w->findChild<QComboBox*>());
        QCOMPARE(child<ImageCanvas>("time_edit", "picture")->fill(), ImageCanvas::Fill::Stretch);
        // What a removal would take is on view before anything is pressed.
        QVERIFY(same_picture(time_picture("time_edit"), selection_drawing(grey, track, 0, 100)));

        // The lines hold no time: it comes from the header's 100 frames in 4 s.
        auto time = [](int frame) {
            // Frame 26 is passed as index 25: 25 of 100 frames in 4 seconds is 1 second after the
            // start. Frame 1 is therefore at time zero.
            return QString::fromStdString(velt::format_time(frame - 1, 100, 4.0));
        };
        auto* first = child<QLabel>("time_edit", "start_frame");
        auto* last = child<QLabel>("time_edit", "end_frame");
        QCOMPARE(first->text(), QString("From frame 1 (%1)").arg(time(1)));
        QCOMPARE(last->text(), QString("To frame 100 (%1)").arg(time(100)));
        end->setValue(60);
        start->setValue(25);
        QCOMPARE(first->text(), QString("From frame 26 (%1)").arg(time(26)));
        // The two labels treat their sliders differently. Start 25 is shown as frame 26, because
        // positions count from 0, while end 60 is shown as frame 60, because the position 60
        // itself is no longer selected.
        QCOMPARE(last->text(), QString("To frame 60 (%1)").arg(time(60)));
        QVERIFY(same_picture(time_picture("time_edit"), selection_drawing(grey, track, 25, 60)));
        start->setValue(60);
        QCOMPARE(first->text(), QString("Nothing selected"));
        QCOMPARE(last->text(), QString());
    }

    void removing_more_than_half_asks_first_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<bool>("asked");
        QTest::newRow("the whole track") << 0 << 100 << true;
        // The limit is more than half: 100 - 49 = 51 records ask a question, and exactly 50 in the
        // next row do not.
        QTest::newRow("51 positions") << 49 << 100 << true;
        QTest::newRow("half the track") << 50 << 100 << false;
        QTest::newRow("a few positions") << 10 << 20 << false;
    }

    void removing_more_than_half_asks_first() {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(bool, asked);
        const Points track = spread(100, 22);
        open_video(single_file(track));
        time_edit();
        child<QSlider>("time_edit", "end")->setValue(end);
        child<QSlider>("time_edit", "start")->setValue(start);
        answer_yes = false;
        click(child<QPushButton>("time_edit", "remove_selected"));
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        QCOMPARE(questions.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(asked_on[0], window("time_edit"));
            QVERIFY2(
                questions[0].contains(QString::number(end - start)) && questions[0].contains("100"),
                qPrintable(questions[0]));
            // No: neither the file nor the program's data changed.
            QCOMPARE(read_text(data_path), single_file(track));
            QCOMPARE(document().data_text(), single_file(track));
            QCOMPARE(document().undo_levels(), size_t{0});
        } else {
            // For the rows without a question it is enough that the file changed; the exact
            // content after a removal is compared in the tests that follow.
            QVERIFY(read_text(data_path) != single_file(track));
        }
    }

    void a_confirmed_removal_redraws_the_main_window_and_can_be_undone() {
        const Points track = spread(100, 23);
        open_video(single_file(track));
        time_edit();
        // The end slider stays at 100, so 70 of 100 records are selected. That is more than half,
        // and the removal needs the Yes given below.
        child<QSlider>("time_edit", "start")->setValue(30);
        answer_yes = true;
        click(child<QPushButton>("time_edit", "remove_selected"));
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        QCOMPARE(questions.size(), 1);
        // Frames 31 to 100 stay at frame 30, the last one included.
        const Points expected = replaced(track, 30, 99, track[29]);
        QCOMPARE(read_text(data_path), edited_single_file(track, expected));
        QCOMPARE(document().data_text(), edited_single_file(track, expected));
        QCOMPARE(track_view(), QString::fromStdString(edited_lines(track, expected)));

        // The frame display draws the new track, as far as the track view shows it.
        const velt::Track shown =
            velt::get_coordinates(document().data_text(), 1, track_view().toStdString());
        // Without this check an empty track would compare a plain background with a plain
        // background and prove nothing about the redrawing.
        QVERIFY(!shown.empty());
        auto drawing = velt::draw_track(grey, shown);
        QVERIFY2(drawing.ok(), drawing.error().c_str());
        QVERIFY(same_picture(to_bgr(state().canvas_images["display"]->image()), *drawing));

        // A single undo takes back the whole removal, in the file on disk as well as in memory.
        document().undo();
        QCOMPARE(read_text(data_path), single_file(track));
        QCOMPARE(document().data_text(), single_file(track));
    }

    void the_selection_includes_both_ends_it_shows_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        // The source is normally the record before the range, start - 1. A range that begins at
        // position 0 has none, so it takes the first record after it: start 0 and end 10 give
        // position 10. The rectangle editor differs here, since it keeps the first position.
        QTest::addColumn<int>("source");  // the position (from 0) the selection takes
        QTest::newRow("up to the last frame") << 90 << 100 << 89;
        QTest::newRow("the last frame alone") << 99 << 100 << 98;
        QTest::newRow("inside the track") << 42 << 50 << 41;
        QTest::newRow("from the first frame") << 0 << 10 << 10;
    }

    void the_selection_includes_both_ends_it_shows() {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, source);
        const Points track = spread(100, 30);
        open_video(single_file(track));
        time_edit();
        child<QSlider>("time_edit", "end")->setValue(end);
        child<QSlider>("time_edit", "start")->setValue(start);
        auto* first = child<QLabel>("time_edit", "start_frame");
        auto* last = child<QLabel>("time_edit", "end_frame");
        // section() keeps the first three words, such as "From frame 91", and drops the time
        // behind them, which another test compares.
        QCOMPARE(first->text().section(' ', 0, 2), QString("From frame %1").arg(start + 1));
        QCOMPARE(last->text().section(' ', 0, 2), QString("To frame %1").arg(end));
        click(child<QPushButton>("time_edit", "remove_selected"));
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        // Frames start + 1 to end, as the labels said, and no other.
        const Points expected = replaced(track, static_cast<size_t>(start),
                                         static_cast<size_t>(end - 1), track[source]);
        QCOMPARE(read_text(data_path), edited_single_file(track, expected));
    }

    void the_pairwise_selection_includes_its_last_record() {
        const std::vector<Points> animals{spread(20, 31), spread(16, 32)};
        const auto arena = velt::testing::write_arena(work.path(), multi_file(animals));
        grey = arena.grey;
        session.next_choice = QString::fromStdString(arena.video.string());
        on_pairwise_select();
        time_edit_mul();
        window("time_edit_mul")->findChild<QComboBox*>()->setCurrentText("2");
        // The end slider is left alone and must have gone to animal 2's 16 records when the animal
        // was chosen. Positions 12 to 15 are then four of sixteen, too few for a question.
        child<QSlider>("time_edit_mul", "start")->setValue(12);
        QCOMPARE(child<QLabel>("time_edit_mul", "end_frame")->text().section(' ', 0, 2),
                 QString("To frame 16"));
        click(child<QPushButton>("time_edit_mul", "remove_selected"));
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        // The range includes position 15, the last record, and all four take the place of position
        // 11.
        const Points second = replaced(animals[1], 12, 15, animals[1][11]);
        QCOMPARE(read_text(data_path),
                 multi_text({lines(animals[0]), edited_lines(animals[1], second)}));
    }

    void the_sliders_pull_each_other() {
        open_video(single_file(spread(100, 12)));
        time_edit();
        auto* start = child<QSlider>("time_edit", "start");
        auto* end = child<QSlider>("time_edit", "end");
        end->setValue(30);
        start->setValue(50);
        // The end slider wins both times: a start moved beyond it is held at 30, and an end moved
        // below the start pulls the start down with it to 10.
        QCOMPARE(start->value(), 30);
        QCOMPARE(end->value(), 30);
        start->setValue(20);
        end->setValue(10);
        QCOMPARE(start->value(), 10);
        QCOMPARE(end->value(), 10);
    }

    void one_selected_record_draws_nothing_and_two_draw_a_blue_segment() {
        const Points track = spread(100, 13);
        open_video(single_file(track));
        time_edit();
        auto* start = child<QSlider>("time_edit", "start");
        auto* end = child<QSlider>("time_edit", "end");
        // End is 5 and start is 4, which selects position 4 alone. One point makes no segment, so
        // the background stays plain.
        end->setValue(5);
        start->setValue(4);
        QVERIFY(same_picture(time_picture("time_edit"), grey_as_bgr()));
        end->setValue(6);
        cv::Mat expected = grey_as_bgr();
        // End 6 adds position 5. The single segment has i = 0 and so r = 0, which is pure blue.
        cv::line(expected, track[4], track[5], cv::Scalar(255, 0, 0), 1);
        QVERIFY(same_picture(time_picture("time_edit"), expected));
    }

    void remove_selected_repeats_the_record_before_the_range() {
        const Points track = spread(100, 14);
        open_video(single_file(track));
        time_edit();
        child<QSlider>("time_edit", "end")->setValue(20);
        child<QSlider>("time_edit", "start")->setValue(10);
        click(child<QPushButton>("time_edit", "remove_selected"));
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        const Points expected = replaced(track, 10, 19, track[9]);
        QCOMPARE(read_text(data_path), edited_single_file(track, expected));
        QCOMPARE(track_view(), QString::fromStdString(edited_lines(track, expected)));
        // Drawn again from the new track: ten records on one spot, then on.
        cv::Mat drawn = grey_as_bgr();
        // The sliders still stand at 10 and 20 after the removal, so positions 10 to 19 are drawn,
        // all of them now at track[9]. The nine segments have no length and fall on one spot,
        // where the last one, i = 8 with r = 204, sets the colour.
        for (size_t i = 0; i + 1 < 10; ++i) {
            const int r = static_cast<int>(static_cast<double>(i) / 10.0 * 255.0);
            cv::line(drawn, expected[10 + i], expected[11 + i], cv::Scalar(255 - r, 0, r), 1);
        }
        QVERIFY(same_picture(time_picture("time_edit"), drawn));
    }

    void the_pairwise_editor_offers_every_animal_and_keeps_the_others() {
        const std::vector<Points> animals{spread(30, 15), spread(30, 16), spread(10, 17)};
        const auto arena = velt::testing::write_arena(work.path(), multi_file(animals));
        grey = arena.grey;
        session.next_choice = QString::fromStdString(arena.video.string());
        on_pairwise_select();
        time_edit_mul();
        QWidget* w = window("time_edit_mul");
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QString("Time-based Editor"));
        auto* select = w->findChild<QComboBox*>();
        QVERIFY(select);
        QCOMPARE(select->count(), 3);
        QCOMPARE(select->itemText(2), QString("3"));
        // No animal is chosen yet and the placeholder shows, but the sliders and the picture
        // already belong to animal 1.
        QCOMPARE(select->currentIndex(), -1);
        QCOMPARE(select->placeholderText(), QString("(Select one)"));
        auto* start = child<QSlider>("time_edit_mul", "start");
        auto* end = child<QSlider>("time_edit_mul", "end");
        QCOMPARE(end->maximum(), 30);  // animal 1's records
        QVERIFY(same_picture(time_picture("time_edit_mul"),
                             selection_drawing(grey, animals[0], 0, 30)));

        // Choosing an animal shows its track from the start slider to its end,
        // whatever the end slider says, until a slider moves.
        end->setValue(20);
        select->setCurrentText("2");
        cv::Mat whole = grey_as_bgr();
        for (size_t i = 0; i + 1 < 30; ++i) {
            // The divisor is 30, the number of records drawn, and not the 20 of the end slider.
            // With 20 every segment after the first would have another colour.
            const int r = static_cast<int>(static_cast<double>(i) / 30.0 * 255.0);
            cv::line(whole, animals[1][i], animals[1][i + 1], cv::Scalar(255 - r, 0, r), 1);
        }
        QVERIFY(same_picture(time_picture("time_edit_mul"), whole));
        // Moving a slider makes the selection count again, so the removal below takes positions 5
        // to 14 of animal 2 and not the whole track that was just on view.
        end->setValue(15);
        start->setValue(5);
        click(child<QPushButton>("time_edit_mul", "remove_selected"));
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        const Points second = replaced(animals[1], 5, 14, animals[1][4]);
        QCOMPARE(
            read_text(data_path),
            multi_text({lines(animals[0]), edited_lines(animals[1], second), lines(animals[2])}));

        // Animal 3 has ten records: a start beyond them is brought back to ten.
        start->setValue(12);
        QCOMPARE(end->value(), 15);
        select->setCurrentText("3");
        // Start and end were at 12 and 15, and both are cut to animal 3's ten records. Equal
        // sliders select nothing, which is why the picture is the plain background.
        QCOMPARE(start->value(), 10);
        QCOMPARE(end->value(), 10);
        QCOMPARE(start->maximum(), 10);
        QCOMPARE(end->maximum(), 10);
        QVERIFY(same_picture(time_picture("time_edit_mul"), grey_as_bgr()));
    }

    void the_pairwise_editor_writes_lines_in_the_format_its_header_names() {
        const std::vector<Points> animals{spread(12, 20), spread(12, 21)};
        const auto arena = velt::testing::write_arena(work.path(), multi_file(animals));
        grey = arena.grey;
        session.next_choice = QString::fromStdString(arena.video.string());
        on_pairwise_select();
        time_edit_mul();
        // Another program rewrites the file with another line template while
        // the editor is open; the program's data text still has the first.
        std::string theirs = multi_file(animals);
        // The 11 is the length of the text "{delta, f3}", so exactly that part of the template is
        // exchanged and the rest of the file stays as it was.
        theirs.replace(theirs.find("{delta, f3}"), 11, "{delta, f1} end");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the editor writes to it.
        std::ofstream(data_path, std::ios::binary) << theirs;

        child<QSlider>("time_edit_mul", "end")->setValue(4);
        // Positions 2 and 3 are selected, and both take the place of position 1.
        child<QSlider>("time_edit_mul", "start")->setValue(2);
        click(child<QPushButton>("time_edit_mul", "remove_selected"));
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        // The header written is the data text's, and so is the template of
        // every line: the file reads back whole.
        const Points first = replaced(animals[0], 2, 3, animals[0][1]);
        QCOMPARE(read_text(data_path),
                 multi_text({edited_lines(animals[0], first), lines(animals[1])}));
    }

    void the_pairwise_editor_changes_only_the_selected_frames() {
        // Animal 3 was not found in frames 6 to 14 and has no lines for them.
        std::vector<int> frames{1, 2, 3, 4, 5};
        // Together with frames 1 to 5 this makes 31 records. Position 4 is frame 5, position 5 is
        // already frame 15, and position 30 is frame 40, so positions and frame numbers drift
        // apart by nine after the gap.
        for (int f = 15; f <= 40; ++f) frames.push_back(f);
        const Points third = spread(static_cast<int>(frames.size()), 25);
        const std::string first = lines(spread(40, 26));
        const std::string second = lines(spread(40, 27));
        const auto arena = velt::testing::write_arena(
            work.path(), multi_text({first, second, lines_of_frames(frames, third)}));
        grey = arena.grey;
        session.next_choice = QString::fromStdString(arena.video.string());
        on_pairwise_select();
        time_edit_mul();
        auto* start = child<QSlider>("time_edit_mul", "start");
        auto* end = child<QSlider>("time_edit_mul", "end");
        QCOMPARE(end->maximum(), 40);
        window("time_edit_mul")->findChild<QComboBox*>()->setCurrentText("3");
        // The sliders follow animal 3's 31 lines.
        QCOMPARE(start->maximum(), 31);
        QCOMPARE(end->maximum(), 31);
        QCOMPARE(end->value(), 31);
        QCOMPARE(child<QLabel>("time_edit_mul", "end_frame")->text().section(' ', 0, 2),
                 QString("To frame 40"));

        // Sliders count records and not frames: 3 to 15 are twelve of 31 records, less than half,
        // so no question is expected. Read as frame numbers, the same values would end inside the
        // gap.
        end->setValue(15);
        start->setValue(3);
        click(child<QPushButton>("time_edit_mul", "remove_selected"));
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        QVERIFY(questions.isEmpty());
        // Positions 3 to 14 (frames 4, 5 and 15 to 24) stay at frame 3; no
        // line is added for frames 6 to 14.
        const std::string edited =
            edited_lines_of_frames(frames, third, replaced(third, 3, 14, third[2]));
        QCOMPARE(read_text(data_path), multi_text({first, second, edited}));

        // Undo has to bring back the block with its gap, without lines for the frames in which the
        // animal was not found.
        document().undo();
        QCOMPARE(read_text(data_path), multi_text({first, second, lines_of_frames(frames, third)}));
    }
};

QTEST_MAIN(EditorsTest)
#include "editors_test.moc"
