// Undo and redo of the data file from the main window, as a person uses
// them: edits with the coordinate editor, the time-based editor, Save and
// smoothing, a tracking run, then Ctrl+Z and Ctrl+Shift+Z; each time the
// data file, the header label, the track view and the frame display are read.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <opencv2/imgproc.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/track/coordinate_reader.hpp"
#include "fixtures/arena_video.hpp"
#include "fixtures/gui_helpers.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/video_fixture.hpp"
#include "gui/base/document.hpp"
#include "gui/base/image_canvas.hpp"
#include "gui/base/state.hpp"
#include "gui/base/undo_history.hpp"
#include "gui/editing/coordinate_editor.hpp"
#include "gui/editing/smoothing_windows.hpp"
#include "gui/editing/time_editor.hpp"
#include "gui/shell/video_selection.hpp"
#include "gui/tracking/params_form.hpp"
#include "gui/tracking/process_forms.hpp"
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

// check_shown() expects the header label to show exactly this text, so any change here changes
// what the main window must display.
const std::string header =
    "Frames: 40\nDuration: 4.000\nVersion: v2\nFormat: {frame_n}: {x} {y} {delta, f3}";

// The track lies between "\n[\n" and "\n]". check_shown() cuts the text at these same marks to get
// the lines for the track view.
std::string data_file(const Points& points) {
    return header + "\n[\n" + velt::testing::coordinate_lines(points) + "\n]";
}

// Scatters points with x from 10 to 85 and y from 10 to 61, inside a picture of 96 by 72. With
// seed 1 the first two are (11, 13) and (18, 26). As 7 and 76 share no factor, x does not repeat
// within 76 points, so no two points of a track coincide.
Points spread(int n, int seed) {
    Points points;
    for (int i = 0; i < n; ++i) {
        points.push_back({10 + (i * 7 + seed) % 76, 10 + (i * 13 + seed * 3) % 52});
    }
    return points;
}

QPlainTextEdit* track_view() {
    return qobject_cast<QPlainTextEdit*>(state().entries["text"].data());
}

// A press and release without movement on image pixel `pixel`.
void click_pixel(QWidget* widget, cv::Point pixel) {
    // Aims at the middle of the pixel, (10.5, 20.5) for pixel (10, 20), so that rounding cannot
    // turn the click into one on a neighbour.
    const QPointF at(pixel.x + 0.5, pixel.y + 0.5);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent() delivers at once and does not take ownership, which is why the event can live on
    // the stack and the press is fully handled before the release is built.
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, {},
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Colour of segment `i` in a track of `n` points, in OpenCV's order of blue, green, red: it starts
// at pure blue and moves towards red. For i = 20 and n = 40, x is 127.5 and the result is (127, 0,
// 127). Fractions are cut off, not rounded.
cv::Scalar ramp(size_t i, size_t n) {
    const double x = static_cast<double>(i) / static_cast<double>(n) * 255.0;
    return {std::trunc(255.0 - x), 0.0, std::trunc(x)};
}

QString status_text(QWidget* main) {
    auto* status = main->findChild<QStatusBar*>("status_bar");
    return status ? status->currentMessage() : QString("(no status bar)");
}

// Returns the first visible form among the top-level windows, or null if there is none, so callers
// check the result before using it. Hidden forms left from earlier are passed over.
ParamsForm* open_params_form() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* form = dynamic_cast<ParamsForm*>(widget); form && form->isVisible()) return form;
    }
    return nullptr;
}

}  // namespace

// Each helper makes one kind of edit through the real windows, and the tests compare the data file
// on disk before and after. The file text is the measure of every step, while check_shown() adds
// that the document, the label, the track view and the picture agree with it.
class UndoTest : public QObject {
    Q_OBJECT

private:
    velt::testing::TempDir work;
    velt::testing::MainWindowSession session;
    cv::Mat grey;
    // A fixed seed makes the edits the same on every full run. The generator belongs to the one
    // test object and is not reset between tests, so a test run alone draws other numbers than it
    // does after the tests before it.
    std::mt19937 random{16};

    // Writes the video and its data file, selects the video and returns the path of the data file.
    // The grey picture is kept because check_shown() draws the expected track over it.
    fs::path open_video(const std::string& data, const std::string& name = "arena") {
        const auto arena = velt::testing::write_arena(work.path(), data, name);
        grey = arena.grey;
        session.next_choice = QString::fromStdString(arena.video.string());
        on_select();
        // QVERIFY2 contains a plain `return;`, which is not allowed in a function that returns a
        // path, so it sits in a lambda. A failure is recorded, but open_video() and its caller
        // still run on.
        [&] { QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; "))); }();
        return work / (name + ".data");
    }

    // A number from 0 to n - 1; `n` must be above zero, since it is the divisor.
    int below(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }

    velt::Track current_track() const { return velt::get_coordinates(document().data_text(), 1); }

    // The coordinate editor: a click on a random point of the track, Remove.
    void remove_a_point() {
        const velt::Track track = current_track();
        // The index runs from 1 to the last point, so the first point is never chosen. The track
        // needs at least two points, or below() would be called with zero.
        const auto& point = track[static_cast<size_t>(1 + below(int(track.size()) - 1))];
        on_edit_coords();
        auto* edit = window("editor")->findChild<RectEdit*>();
        click_pixel(edit, {int(point.X), int(point.Y)});
        click(child<QPushButton>("editor", "remove"));
        window("editor")->close();
    }

    // The time-based editor: a random range, Remove Selected.
    void remove_a_range() {
        time_edit();
        const int length = child<QSlider>("time_edit", "end")->maximum();
        // For a maximum of 39, `from` lies between 0 and 37, and the end lies one to eight steps
        // after it but not past 39. From 37, for example, it is 38 or 39. The range is therefore
        // never empty.
        const int from = below(length - 1);
        // The end is moved before the start, so when the start reaches `from` the end already lies
        // beyond it.
        child<QSlider>("time_edit", "end")->setValue(from + 1 + below(std::min(8, length - from)));
        child<QSlider>("time_edit", "start")->setValue(from);
        click(child<QPushButton>("time_edit", "remove_selected"));
        window("time_edit")->close();
    }

    // A line of the track view typed over with a new position, then Save.
    void type_and_save() {
        QStringList shown = track_view()->toPlainText().split('\n');
        const int line = below(int(shown.size()));
        // The frame number in front of the first colon is kept and the rest is replaced, so "7: 59
        // 40 0.000" may become "7: 12 30 0.000". The position stays within 96 by 72.
        const QString frame = shown[line].section(':', 0, 0);
        shown[line] = QString("%1: %2 %3 0.000").arg(frame).arg(below(96)).arg(below(72));
        track_view()->setPlainText(shown.join('\n'));
        click(state().buttons["save"]);
    }

    // Smoothing by distance with a random step, Ok.
    void smoothen() {
        on_smoothen2();
        // The step is between 2 and 21.
        child<QLineEdit>("smoothen2", "radius")->setText(QString::number(2 + below(20)));
        click(child<QPushButton>("smoothen2", "ok"));
    }

    void press_undo() { session.press_z(Qt::ControlModifier); }
    void press_redo() { session.press_z(Qt::ControlModifier | Qt::ShiftModifier); }

    // What the main window shows of a data text: the header label, the
    // track view and the shown part of the track over the background.
    void check_shown(const std::string& text) {
        QCOMPARE(document().data_text(), text);
        QCOMPARE(state().labels["vars"]->text(), QString::fromStdString(header));
        // Adding 3 steps over the newline, bracket and newline, so `lines` starts with the first
        // coordinate line. The last "\n]" ends it.
        const size_t first = text.find("\n[\n") + 3;
        const std::string lines = text.substr(first, text.rfind("\n]") - first);
        QCOMPARE(track_view()->toPlainText(), QString::fromStdString(lines));
        const velt::Track track = velt::get_coordinates(text, 1);
        cv::Mat drawn;
        cv::cvtColor(grey, drawn, cv::COLOR_GRAY2BGR);
        // Writing i + 1 < size rather than i < size - 1 matters for an empty track, where the
        // unsigned subtraction would wrap round. Segments are drawn from first to last, so where
        // they cross the later colour must be on top.
        for (size_t i = 0; i + 1 < track.size(); ++i) {
            const auto& c = track[i];
            const auto& d = track[i + 1];
            cv::line(drawn, {int(c.X), int(c.Y)}, {int(d.X), int(d.Y)}, ramp(i, track.size()));
        }
        QVERIFY(same_picture(to_bgr(state().canvas_images["display"]->image()), drawn));
    }

private slots:
    void init() {
        session.start(QString::fromStdString(work.path().string()));
        session.main_window()->show();
    }
    void cleanup() { session.stop(); }

    void fifty_edits_are_undone_and_redone() {
        const fs::path data = open_video(data_file(spread(40, 1)));
        // states[i] is the file after i edits and states[0] the file as it was opened, so 51 texts
        // stand for 50 steps.
        std::vector<std::string> states{read_text(data)};
        while (states.size() < 51) {
            switch (below(4)) {
                case 0:
                    remove_a_point();
                    break;
                case 1:
                    remove_a_range();
                    break;
                case 2:
                    smoothen();
                    break;
                default:
                    type_and_save();
            }
            // An edit that found nothing to change is no step.
            if (read_text(data) == states.back()) type_and_save();
            QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
            QVERIFY(read_text(data) != states.back());
            states.push_back(read_text(data));
            // Checked after each edit, so an edit that took two steps, or none, is caught where it
            // happens and not during the undoing.
            QCOMPARE(document().undo_levels(), states.size() - 1);
        }

        // Counts from 50 down to 1 and reads states[i - 1], so the unsigned index never goes below
        // zero.
        for (size_t i = 50; i > 0; --i) {
            press_undo();
            QCOMPARE(read_text(data), states[i - 1]);
            check_shown(states[i - 1]);
        }
        QCOMPARE(read_text(data), states.front());
        // One undo too many must change neither the file nor the redo side, which still holds all
        // 50 steps.
        press_undo();  // nothing further back
        QCOMPARE(read_text(data), states.front());
        QCOMPARE(document().redo_levels(), size_t(50));

        for (size_t i = 1; i <= 50; ++i) {
            press_redo();
            QCOMPARE(read_text(data), states[i]);
        }
        check_shown(states.back());
        press_redo();
        QCOMPARE(read_text(data), states.back());
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
    }

    void a_new_edit_after_undo_forgets_the_redo() {
        const fs::path data = open_video(data_file(spread(20, 2)));
        const std::string start = read_text(data);
        type_and_save();
        const std::string first = read_text(data);
        type_and_save();
        press_undo();
        QCOMPARE(read_text(data), first);
        // The file stood at `first` with one step to redo, and this edit branches off from there.
        // The redo that follows must therefore do nothing, and two undos, one for the range and
        // one for the first typed line, lead back to `start`.
        remove_a_range();
        QCOMPARE(document().redo_levels(), size_t(0));
        press_redo();
        press_undo();
        press_undo();
        QCOMPARE(read_text(data), start);
    }

    void a_tracking_run_is_undone() {
        const fs::path data = open_video(data_file(spread(12, 3)));
        const std::string before = read_text(data);
        // The arena has no animal, and a run that finds none keeps the data
        // file: the run tracks a walking animal filmed in its place.
        velt::testing::VideoRecipe walk;
        // The size matches the picture the points were laid out for, and 12 frames match the 12
        // lines of the data file. The walk covers 76 pixels in 11 steps, about 7 pixels from frame
        // to frame.
        walk.size = {96, 72};
        walk.frame_count = 12;
        walk.blobs.push_back({.start = {10, 36}, .legs = {{{86, 36}, 11}}});
        velt::testing::write_test_video(work / "arena.mkv", walk);
        on_process();
        ParamsForm* form = open_params_form();
        QVERIFY(form);
        form->findChild<QLineEdit*>("threshold")->setText("0.25");
        form->findChild<QLineEdit*>("blur")->setText("5");
        click(form->ok_button());
        // Tracking goes on in the background, so this waits with the event loop running until it
        // ends, for at most 60 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!tracking_running(), 60000);
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        const std::string tracked = read_text(data);
        QVERIFY(tracked != before);
        // However many positions the run wrote, it counts as a single step.
        QCOMPARE(document().undo_levels(), size_t(1));

        press_undo();
        QCOMPARE(read_text(data), before);
        QCOMPARE(document().data_text(), before);
        QCOMPARE(track_view()->toPlainText().split('\n').size(), 12);
        press_redo();
        QCOMPARE(read_text(data), tracked);
        QCOMPARE(document().data_text(), tracked);
    }

    // Save during a run is a step of its own, between the text before the
    // run and the track the run writes at its end.
    void an_edit_saved_during_a_run_stays_a_step_of_its_own() {
        const fs::path data = open_video(data_file(spread(20, 8)));
        const std::string before = read_text(data);
        velt::testing::VideoRecipe walk;
        walk.size = {96, 72};
        // A long film, with two legs of 700 and 800 frames, keeps the run busy while the edit
        // below is typed and saved.
        walk.frame_count = 1500;
        walk.blobs.push_back({.start = {10, 36}, .legs = {{{86, 36}, 700}, {{10, 60}, 800}}});
        velt::testing::write_test_video(work / "arena.mkv", walk);
        velt::testing::choose("File", "Process");
        ParamsForm* form = open_params_form();
        QVERIFY(form);
        form->findChild<QLineEdit*>("threshold")->setText("0.25");
        form->findChild<QLineEdit*>("blur")->setText("5");
        click(form->ok_button());
        type_and_save();
        // Proves that the save fell inside the run. Had tracking already ended, the rest would
        // test two ordinary steps in a row.
        QVERIFY(tracking_running());
        const std::string edited = read_text(data);
        QVERIFY(edited != before);
        QTRY_VERIFY_WITH_TIMEOUT(!tracking_running(), 60000);
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        const std::string tracked = read_text(data);
        // Steps are ordered by when they changed the file: Save first, then the run, which writes
        // at its end. The first undo therefore names Process and the second Save.
        QCOMPARE(document().undo_levels(), size_t(2));

        press_undo();
        QCOMPARE(read_text(data), edited);
        QCOMPARE(status_text(session.main_window()), QString("Undone: Process"));
        press_undo();
        QCOMPARE(read_text(data), before);
        QCOMPARE(status_text(session.main_window()), QString("Undone: Save"));
        press_redo();
        press_redo();
        QCOMPARE(read_text(data), tracked);
        QCOMPARE(document().data_text(), tracked);
    }

    void selecting_another_video_forgets_the_history() {
        const fs::path first = open_video(data_file(spread(20, 4)));
        type_and_save();
        const std::string edited = read_text(first);
        QCOMPARE(document().undo_levels(), size_t(1));
        // The second video has a name of its own, so its data file does not overwrite the first,
        // and the undo below can be checked against both.
        const fs::path second = open_video(data_file(spread(20, 5)), "other");
        const std::string untouched = read_text(second);
        QCOMPARE(document().undo_levels(), size_t(0));
        press_undo();
        QCOMPARE(read_text(second), untouched);
        QCOMPARE(read_text(first), edited);
    }

    void a_file_changed_by_another_program_is_left_alone() {
        const fs::path data = open_video(data_file(spread(20, 6)));
        type_and_save();
        const std::string theirs = data_file(spread(20, 7));
        // The temporary stream is closed at the end of this statement, so the new text is on disk
        // before undo looks at the file. Binary mode keeps the line ends as written.
        std::ofstream(data, std::ios::binary) << theirs;
        press_undo();
        // This error is expected, so it is taken out of the session and examined. The count is
        // compared first because errors[0] needs an entry.
        const auto errors = session.take_errors();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].text.contains("has changed"), qPrintable(errors[0].text));
        QCOMPARE(errors[0].parent, session.main_window());
        QCOMPARE(read_text(data), theirs);
        // The refused undo also clears the history, as its steps no longer fit the text now in the
        // file.
        QCOMPARE(document().undo_levels(), size_t(0));
    }
};

QTEST_MAIN(UndoTest)
#include "undo_test.moc"
