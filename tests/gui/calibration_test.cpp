// File > Calibrate over a video that already has a track: the calibration can
// go into the open data file (and Ctrl+Z takes it out again), and it outlives
// the restart of a language change.
#include "core/track/calibration.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QtTest>
#include <filesystem>
#include <string>

#include "core/analysis/zone_stats.hpp"
#include "core/common/file_io.hpp"
#include "core/track/coordinate_reader.hpp"
#include "core/track/data_file.hpp"
#include "fixtures/arena_video.hpp"
#include "fixtures/temp_dir.hpp"
#include "gui/base/document.hpp"
#include "gui/base/state.hpp"
#include "gui/editing/time_editor.hpp"
#include "gui/shell/startup.hpp"
#include "gui/shell/video_selection.hpp"
#include "gui/widgets/calibrate_window.hpp"
#include "gui/widgets/custom_image.hpp"
#include "main_window_session.hpp"

using namespace velt::gui;
namespace fs = std::filesystem;

namespace {

const std::string tracked =
    "Frames: 3\nDuration: 0.120\nVersion: v2\nFormat: {frame_n}: {x} {y} {delta, f3}\n[\n"
    "1: 10 10 0.000\n2: 40 10 0.000\n3: 40 50 0.000\n]";

void send_mouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons held) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The widget position over the middle of image pixel (x, y).
QPointF over(const PickingWidget* widget, int x, int y) {
    const QSize image = widget->base().size();
    return {(x + 0.5) * widget->width() / image.width(),
            (y + 0.5) * widget->height() / image.height()};
}

std::string file_text(const fs::path& path) {
    auto text = velt::read_file(path);
    return text.ok() ? *text : std::string("(unreadable)");
}

QString status_text(QWidget* main) {
    auto* status = main->findChild<QStatusBar*>("status_bar");
    return status ? status->currentMessage() : QString("(no status bar)");
}

}  // namespace

class CalibrationTest : public QObject {
    Q_OBJECT

private:
    velt::testing::TempDir work;
    velt::testing::MainWindowSession session;

    fs::path open_tracked_video() {
        const auto arena = velt::testing::write_arena(work.path(), tracked, "clip");
        session.next_choice = QString::fromStdString(arena.video.string());
        on_select();
        return work / "clip.data";
    }

    // A line of 60 pixels, the length and units typed, Ok.
    void calibrate(const QString& length, const QString& units) {
        on_calibrate();
        QWidget* window = state().windows.value("calibrate");
        QVERIFY(window);
        auto* line = window->findChild<CustomImage*>();
        QVERIFY(line);
        send_mouse(line, QEvent::MouseButtonPress, over(line, 10, 30), Qt::LeftButton);
        send_mouse(line, QEvent::MouseMove, over(line, 40, 30), Qt::LeftButton);
        send_mouse(line, QEvent::MouseButtonRelease, over(line, 70, 30), {});
        QCOMPARE(line->segment().length(), 60.0);
        window->findChild<QLineEdit*>("length")->setText(length);
        window->findChild<QLineEdit*>("units")->setText(units);
        QTest::mouseClick(window->findChild<QPushButton*>("ok"), Qt::LeftButton);
    }

    void press_keys(Qt::KeyboardModifiers modifiers) {
        QWidget* main = session.main_window();
        main->show();
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        QTest::keyClick(main, Qt::Key_Z, modifiers);
    }

private slots:
    void init() { session.start(QString::fromStdString(work.path().string())); }
    void cleanup() { session.stop(); }

    void accepted_calibration_goes_into_the_open_track_and_undoes() {
        const fs::path data = open_tracked_video();
        QCOMPARE(velt::calibration(document().data_text()).unit, std::string("pix"));
        session.question_answer = true;
        calibrate("3", "cm");

        QCOMPARE(session.questions.size(), 1);
        QVERIFY2(session.questions[0].text.contains("clip.data"),
                 qPrintable(session.questions[0].text));
        // One dialog tells the calibration and asks.
        QVERIFY(session.questions[0].text.startsWith("Units set to cm, with coeff=0.050"));
        QVERIFY(session.infos.isEmpty());
        const std::string calibrated = file_text(data);
        QCOMPARE(velt::get_variable(calibrated, "Coefficient"), std::string("0.050000"));
        QCOMPARE(velt::get_variable(calibrated, "Units"), std::string("cm"));
        // What the analyses read is the open data text: it reports in cm now.
        QCOMPARE(document().data_text(), calibrated);
        const velt::Calibration shown = velt::calibration(document().data_text());
        QCOMPARE(shown.unit, std::string("cm"));
        QCOMPARE(shown.factor, 0.05);
        QVERIFY(state().labels["vars"]->text().contains("Units: cm"));
        // Analysis > Stats of the open track: 70 pixels of path are 3.5 cm.
        const std::string stats = velt::track_stats(
            velt::get_coordinates(document().data_text(), 1), document().data_text());
        QVERIFY2(stats.find("Units (cm): 3.500") != std::string::npos, stats.c_str());
        // The track itself is untouched.
        QVERIFY(calibrated.ends_with(tracked.substr(tracked.find("\n[\n"))));

        press_keys(Qt::ControlModifier);
        QCOMPARE(file_text(data), tracked);
        QCOMPARE(document().data_text(), tracked);
        QCOMPARE(status_text(session.main_window()), QString("Undone: Calibrate"));
        press_keys(Qt::ControlModifier);
        QCOMPARE(status_text(session.main_window()), QString("Nothing to undo"));
        press_keys(Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(file_text(data), calibrated);
        QCOMPARE(status_text(session.main_window()), QString("Redone: Calibrate"));
        press_keys(Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(status_text(session.main_window()), QString("Nothing to redo"));
    }

    void undo_names_the_button_that_made_the_step() {
        const fs::path data = open_tracked_video();
        time_edit();
        QWidget* editor = state().windows.value("time_edit");
        QVERIFY(editor);
        editor->findChild<QSlider*>("end")->setValue(2);
        editor->findChild<QSlider*>("start")->setValue(1);
        QTest::mouseClick(editor->findChild<QPushButton*>("remove_selected"), Qt::LeftButton);
        editor->close();
        QVERIFY(file_text(data) != tracked);

        press_keys(Qt::ControlModifier);
        QCOMPARE(file_text(data), tracked);
        QCOMPARE(status_text(session.main_window()), QString("Undone: Remove Selected"));
    }

    void declined_calibration_leaves_the_track_alone() {
        const fs::path data = open_tracked_video();
        calibrate("3", "cm");
        QCOMPARE(session.questions.size(), 1);
        QCOMPARE(file_text(data), tracked);
        QCOMPARE(velt::calibration(document().data_text()).unit, std::string("pix"));
        // The next tracking run still takes it.
        QCOMPARE(document().header_fields().units, std::string("cm"));
        QCOMPARE(document().header_fields().coefficient, 0.05);
    }

    void without_a_track_nothing_is_asked() {
        const auto arena = velt::testing::write_arena(work.path(), tracked, "bare");
        fs::remove(work / "bare.data");
        session.next_choice = QString::fromStdString(arena.video.string());
        on_select();
        calibrate("3", "cm");
        QVERIFY(session.questions.isEmpty());
        QCOMPARE(session.infos.size(), 1);
        QCOMPARE(session.infos[0].text, QString("Units set to cm, with coeff=0.050"));
        QVERIFY(!fs::exists(work / "bare.data"));
        QCOMPARE(document().header_fields().units, std::string("cm"));
    }

    void lengths_out_of_range_are_refused_data() {
        QTest::addColumn<QString>("length");
        QTest::newRow("too long") << "2000000";
        QTest::newRow("negative") << "-5";
        QTest::newRow("not a number") << "five";
    }

    void lengths_out_of_range_are_refused() {
        QFETCH(QString, length);
        const fs::path data = open_tracked_video();
        session.question_answer = true;
        calibrate(length, "cm");
        const auto errors = session.take_errors();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].text.contains("at most 1000000"), qPrintable(errors[0].text));
        QVERIFY(session.questions.isEmpty());
        QCOMPARE(file_text(data), tracked);
        QVERIFY(document().header_fields().units.empty());
    }

    // The Russian interface shows decimal commas, so the length takes one too.
    void a_russian_length_takes_the_decimal_comma() {
        session.stop();
        session.start(QString::fromStdString(work.path().string()), "Русский");
        const fs::path data = open_tracked_video();
        session.question_answer = true;
        calibrate("1,5", "cm");
        QVERIFY(session.take_errors().isEmpty());
        QCOMPARE(session.questions.size(), 1);
        QCOMPARE(document().header_fields().coefficient, 0.025);
        QCOMPARE(velt::get_variable(file_text(data), "Coefficient"), std::string("0.025000"));
    }

    void calibration_outlives_the_restart() {
        open_tracked_video();
        calibrate("3", "mm");
        const double coefficient = document().header_fields().coefficient;
        carry_calibration_over_restart();
        // What a fresh start of the program begins with.
        document().reset();
        keep_carried_calibration();
        QCOMPARE(document().header_fields().units, std::string("mm"));
        QCOMPARE(document().header_fields().coefficient, coefficient);
    }
};

QTEST_MAIN(CalibrationTest)
#include "calibration_test.moc"
