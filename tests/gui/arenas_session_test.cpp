// A researcher with two tanks under one camera: open the video, draw and name
// both arenas in Settings > Arenas, track them with File > Process, switch
// the Arena select and read Analysis > Stats for each tank.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>

#include "core/common/file_io.hpp"
#include "core/track/arena_files.hpp"
#include "core/track/coordinate_reader.hpp"
#include "core/track/data_file.hpp"
#include "core/track/step_length.hpp"
#include "fixtures/arena_grid_video.hpp"
#include "fixtures/gui_helpers.hpp"
#include "fixtures/tracker_inputs.hpp"
#include "gui/base/document.hpp"
#include "gui/base/state.hpp"
#include "gui/shell/video_selection.hpp"
#include "gui/tracking/params_form.hpp"
#include "gui/tracking/process_forms.hpp"
#include "gui/vid/arenas_window.hpp"
#include "gui/widgets/custom_calib_serial.hpp"
#include "main_window_session.hpp"

namespace fs = std::filesystem;
using namespace velt::gui;
using velt::testing::choose;
using velt::testing::outputs;

namespace {

// Delivers a hand-built left-button event straight to the widget. sendEvent returns after the
// widget has handled it, so the caller may check the result at once. `held` is the button state
// once the event has happened: the left button for a press, none for a release. A move carries
// NoButton, as Qt expects of an event that no button caused.
void send_mouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons held) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Corners are pixels of the base picture and are scaled to the widget's present size, on the
// assumption that the picture fills the widget. The added 0.5 aims at the middle of a pixel, so
// that rounding on the way back does not land on its neighbour: in a picture 100 wide shown 200
// wide, x = 2 is clicked at 2.5 * 200 / 100 = 5, between the edges 4 and 6. The base must not be
// empty, since its size is the divisor.
void click_corners(PickingWidget* widget, const velt::Polygon& corners) {
    const QSize image = widget->base().size();
    for (cv::Point corner : corners) {
        const QPointF at((corner.x + 0.5) * widget->width() / image.width(),
                         (corner.y + 0.5) * widget->height() / image.height());
        // Press and release fall on the same point, which makes a click and not a drag.
        send_mouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton);
        send_mouse(widget, QEvent::MouseButtonRelease, at, {});
    }
}

// The second tank's animal walks another way, so that its figures differ.
velt::testing::VideoRecipe other_walk() {
    // Starting from walking_blob() keeps the rest of the recipe equal for both tanks; just the
    // first blob is replaced. Its legs of 30 and 30 add up to the 60 positions that the first test
    // compares.
    velt::testing::VideoRecipe recipe = velt::testing::walking_blob();
    recipe.blobs.front() = {.start = {100, 70}, .legs = {{{20, 70}, 30}, {{20, 20}, 30}}};
    return recipe;
}

// A file that cannot be read gives the same empty string as an empty one, so callers check for
// emptiness or for the file's existence themselves.
std::string text_of(const std::string& path) {
    auto text = velt::read_file(path);
    return text.ok() ? *text : std::string();
}

// A missing bar gives a text that no expected message equals, so the comparison fails with a
// readable reason instead of a null pointer being followed.
QString status_text(QWidget* main) {
    auto* status = main->findChild<QStatusBar*>("status_bar");
    return status ? status->currentMessage() : QString("(no status bar)");
}

// What Stats reports as the distance of the track in `text`.
QString distance_line(const std::string& text) {
    // The expected figure is computed from the data file's own text with the core functions, so it
    // follows the track that was really written and needs no fixed number here.
    const double length = velt::path_length(velt::read_first_block(text));
    // Fixed notation with three decimals: a length of 12.5 is looked for as "Units (pix): 12.500".
    return QString("Units (pix): %1").arg(length, 0, 'f', 3);
}

}  // namespace

// Qt Test runs init() and cleanup() around each test function, so the tests get a freshly started
// session, while the object and its folder live on from one test to the next. That is why the two
// tests name their videos differently, tanks.mkv and four.mkv: data files left by one must not be
// found by the other.
class ArenasSessionTest : public QObject {
    Q_OBJECT

private:
    // Declared before the session and therefore destroyed after it, so the folder is still there
    // while the session is torn down.
    QTemporaryDir work;
    velt::testing::MainWindowSession session;

    // Settings > Arenas: each cell of `grid` clicked corner by corner and
    // added under its name, then Save Arenas.
    void draw_arenas(const velt::testing::ArenaGridVideo& grid,
                     const std::vector<std::string>& names) {
        // A failed check in this helper marks the test as failed but returns from the helper
        // alone, not from the test that called it.
        choose("Settings", "Arenas");
        QWidget* arenas = velt::testing::window("arenas");
        QVERIFY(arenas);
        auto* picker = arenas->findChild<CustomCalibSerial*>("arenas_picker");
        auto* name = arenas->findChild<QLineEdit*>("arena_name");
        QVERIFY(picker && name);
        // Name k goes with cell k of the grid, so there may be no more names than cells.
        for (size_t k = 0; k < names.size(); ++k) {
            click_corners(picker, grid.polygon(k));
            // keyClicks adds to what the field already holds, so it is emptied before the next
            // name is typed.
            name->clear();
            QTest::keyClicks(name, QString::fromStdString(names[k]));
            velt::testing::click(arenas->findChild<QPushButton*>("add_arena"));
        }
        velt::testing::click(arenas->findChild<QPushButton*>("save_arenas"));
        // Compared without waiting: Save Arenas has to have updated the document, in drawing
        // order, by the time the click returns.
        QCOMPARE(document().arenas(), names);
    }

    // File > Process with `format`, to the end of the run.
    void process(const QString& format) {
        // Unlike the first test, which leaves the form's format alone, this sets one, so that two
        // runs over the same video can write different texts.
        choose("File", "Process");
        auto* form = velt::testing::visible_form<ParamsForm>();
        QVERIFY(form);
        form->findChild<QLineEdit*>("threshold")->setText("0.25");
        form->findChild<QLineEdit*>("blur")->setText("5");
        form->findChild<QLineEdit*>("format")->setText(format);
        QTest::mouseClick(form->ok_button(), Qt::LeftButton);
        // Tracking goes on after the click returns. The macro keeps the event loop turning until
        // the run is over, for at most 60 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!tracking_running(), 60000);
        // The end of a run does not say that it succeeded, so the collected errors are read
        // afterwards.
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
    }

private slots:
    void init() { session.start(work.path()); }
    void cleanup() { session.stop(); }

    void two_drawn_arenas_are_tracked_in_one_run_and_analysed_one_by_one() {
        const fs::path path = fs::path(work.path().toStdString()) / "tanks.mkv";
        // The order of the recipes is the order of the cells: index 0 is drawn as "left", and
        // index 1, with the other walk, as "right".
        const auto grid =
            velt::testing::write_arena_grid(path, {velt::testing::walking_blob(), other_walk()}, 2);
        // The path is the answer to the file choice that on_select() asks for, so it has to be set
        // first.
        session.next_choice = QString::fromStdString(path.string());
        on_select();
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        auto* select = state().containers.value("selector")->findChild<QComboBox*>("arena_select");
        QVERIFY(select);
        // isVisibleTo asks whether the select would show if its parent did, so the answer does not
        // depend on the main window being on the screen. With no arenas there is nothing to
        // choose, and the select stays hidden.
        QVERIFY(!select->isVisibleTo(select->parentWidget()));

        draw_arenas(grid, {"left", "right"});
        QVERIFY(fs::exists(velt::arenas_file_path(path.string())));
        QCOMPARE(document().arenas(), (std::vector<std::string>{"left", "right"}));
        QCOMPARE(select->count(), 2);
        QVERIFY(select->isVisibleTo(select->parentWidget()));
        // The first arena saved becomes the chosen one, without anyone touching the select.
        QCOMPARE(select->currentText(), QString("left"));

        on_process();
        auto* form = velt::testing::visible_form<ParamsForm>();
        QVERIFY(form);
        form->findChild<QLineEdit*>("threshold")->setText("0.25");
        form->findChild<QLineEdit*>("blur")->setText("5");
        QTest::mouseClick(form->ok_button(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!tracking_running(), 60000);
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));

        // One run wrote each tank's file; the main window shows the chosen one.
        const std::string left = text_of(velt::arena_data_path(path.string(), "left"));
        const std::string right = text_of(velt::arena_data_path(path.string(), "right"));
        QVERIFY(!left.empty() && !right.empty());
        // A run over arenas writes per-arena files and leaves the video's ordinary data file
        // unwritten.
        QVERIFY(!fs::exists(velt::fname_to_data(path.string())));
        QCOMPARE(document().data_text(), left);
        const velt::Track tracked = velt::read_first_block(right);
        // One row per frame, which also keeps the indexes of the loop below in range.
        QCOMPARE(tracked.size(), size_t(60));
        for (int i = 0; i < 60; ++i) {
            // The blob's position counts from its own tank's corner, while the data file counts
            // from the corner of the whole picture, so the tank's place is added. A position of
            // (100, 70) in a tank placed at (160, 0) would be expected at (260, 70).
            const cv::Point truth = grid.arenas[1].position(i) + grid.places[1];
            // The track may lie up to 2 pixels from the drawn centre, measured in a straight line,
            // and a failure names the frame.
            QVERIFY2(
                std::hypot(double(tracked[i].X - truth.x), double(tracked[i].Y - truth.y)) <= 2.0,
                qPrintable(QString("frame %1").arg(i)));
        }

        choose("Analysis", "Stats");
        QCOMPARE(outputs("Stats").size(), 1);
        QVERIFY2(outputs("Stats").front().contains(distance_line(left)),
                 qPrintable(outputs("Stats").front()));
        // The first result is closed so that the count of one further down speaks of the second
        // tank's result alone.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowTitle() == "Stats") w->close();

        // Changing the select moves the document to the other tank's file at once; the two
        // comparisons below do not wait for it.
        select->setCurrentText("right");
        QCOMPARE(document().data_path(), velt::arena_data_path(path.string(), "right"));
        QCOMPARE(document().data_text(), right);
        choose("Analysis", "Stats");
        QTRY_COMPARE(outputs("Stats").size(), 1);
        QVERIFY2(outputs("Stats").front().contains(distance_line(right)),
                 qPrintable(outputs("Stats").front()));
        // If both tanks had the same distance, the checks above would pass even with Stats reading
        // the wrong tank.
        QVERIFY(distance_line(left) != distance_line(right));
    }

    // Each run over the arenas is one step: Ctrl+Z brings back every file it
    // replaced and removes those it created; Ctrl+Shift+Z writes them again.
    void a_run_over_arenas_is_undone_and_redone_whole() {
        // Neighbouring arenas get different walks, so a file restored under the name of the arena
        // next to it would show up as a difference.
        const fs::path path = fs::path(work.path().toStdString()) / "four.mkv";
        const auto grid =
            velt::testing::write_arena_grid(path,
                                            {velt::testing::walking_blob(), other_walk(),
                                             velt::testing::walking_blob(), other_walk()},
                                            2);
        session.next_choice = QString::fromStdString(path.string());
        on_select();
        session.main_window()->show();
        const std::vector<std::string> names{"a", "b", "c", "d"};
        draw_arenas(grid, names);

        // Reads the disk anew at each call and gives the texts in the order of `names`. A missing
        // file becomes "(none)", which keeps it apart from a file that is there but empty.
        const auto texts = [&] {
            std::vector<std::string> all;
            for (const std::string& name : names) {
                const std::string file = velt::arena_data_path(path.string(), name);
                all.push_back(fs::exists(file) ? text_of(file) : "(none)");
            }
            return all;
        };
        const std::vector<std::string> none(names.size(), "(none)");
        QCOMPARE(texts(), none);
        // Same video, same settings, another format: the two runs must differ in text, or an undo
        // from the second to the first could not be seen.
        process("{frame_n}: {x} {y} {delta, f3}");
        const std::vector<std::string> first = texts();
        process("{frame_n} {x} {y}");
        const std::vector<std::string> second = texts();
        for (size_t k = 0; k < names.size(); ++k) {
            QVERIFY2(first[k] != "(none)" && second[k] != "(none)", names[k].c_str());
            QVERIFY2(first[k] != second[k], names[k].c_str());
        }
        // The main window shows the first arena, so its text is compared with the front of the
        // list.
        QCOMPARE(document().data_text(), second.front());

        // One key press and what must hold after it: the text of the arenas' files, in the order
        // of `names`, and the status bar's message.
        struct Key {
            Qt::KeyboardModifiers modifiers;
            std::vector<std::string> files;
            QString status;
        };
        const Qt::KeyboardModifiers undo = Qt::ControlModifier;
        const Qt::KeyboardModifiers redo = Qt::ControlModifier | Qt::ShiftModifier;
        // Two runs make two steps. Undo leads from `second` to `first` and then to no files; a
        // third press changes nothing and says so. Redo goes the same way back, and its third
        // press again leaves the files as they are.
        const std::vector<Key> keys{
            {undo, first, "Undone: Process"},  {undo, none, "Undone: Process"},
            {undo, none, "Nothing to undo"},   {redo, first, "Redone: Process"},
            {redo, second, "Redone: Process"}, {redo, second, "Nothing to redo"}};
        for (size_t i = 0; i < keys.size(); ++i) {
            session.press_z(keys[i].modifiers);
            const QByteArray step = QByteArray::number(qulonglong(i + 1)) + ". key";
            // The four files are compared together, so a step that restored three of them and
            // missed one fails.
            QVERIFY2(texts() == keys[i].files, step.constData());
            QCOMPARE(status_text(session.main_window()), keys[i].status);
            const std::string shown = keys[i].files.front();
            // When the shown arena's file is gone, the document must hold no text either, not the
            // text of the undone run.
            QCOMPARE(document().data_text(), shown == "(none)" ? std::string() : shown);
        }
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
    }
};

QTEST_MAIN(ArenasSessionTest)
#include "arenas_session_test.moc"
