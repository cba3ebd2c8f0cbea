// File > Calibrate over a video that already has a track: the calibration can
// go into the open data file (and Ctrl+Z takes it out again), it outlives the
// restart of a language change and a quit, and empty units are refused.
#include "core/track/calibration.hpp"

#include <QComboBox>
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
#include "core/app/settings.hpp"
#include "core/common/file_io.hpp"
#include "core/track/coordinate_reader.hpp"
#include "core/track/data_file.hpp"
#include "fixtures/arena_video.hpp"
#include "fixtures/gui_helpers.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/tracker_inputs.hpp"
#include "fixtures/video_fixture.hpp"
#include "gui/base/document.hpp"
#include "gui/base/state.hpp"
#include "gui/editing/time_editor.hpp"
#include "gui/shell/language_window.hpp"
#include "gui/shell/startup.hpp"
#include "gui/shell/video_selection.hpp"
#include "gui/tracking/params_form.hpp"
#include "gui/tracking/process_forms.hpp"
#include "gui/widgets/calibrate_window.hpp"
#include "gui/widgets/custom_image.hpp"
#include "main_window_session.hpp"

using namespace velt::gui;
namespace fs = std::filesystem;

namespace {

// The animal goes from (10, 10) to (40, 10) to (40, 50), a path of 30 + 40 = 70 pixels. There is
// no Coefficient or Units line, so the track counts in pixels.
const std::string tracked =
    "Frames: 3\nDuration: 0.120\nVersion: v2\nFormat: {frame_n}: {x} {y} {delta, f3}\n[\n"
    "1: 10 10 0.000\n2: 40 10 0.000\n3: 40 50 0.000\n]";

// A track written after an earlier calibration.
const std::string calibrated_before =
    "Frames: 3\nDuration: 0.120\nCoefficient: 0.100000\nUnits: mm\nVersion: v2\n"
    "Format: {frame_n}: {x} {y} {delta, f3}\n[\n1: 10 10 0.000\n2: 40 10 0.000\n3: 40 50 0.000\n]";

void send_mouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons held) {
    // Qt names a button only for the press or release it caused. A move has none and tells of the
    // held buttons alone.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The widget position over the middle of image pixel (x, y).
QPointF over(const PickingWidget* widget, int x, int y) {
    // Scales from image to widget size. With an image 120 wide shown 240 wide, x = 10 gives 10.5 ×
    // 240 / 120 = 21. The added half aims at the middle of the pixel, away from the edges where
    // rounding could pick its neighbour.
    const QSize image = widget->base().size();
    return {(x + 0.5) * widget->width() / image.width(),
            (y + 0.5) * widget->height() / image.height()};
}

// An unreadable file gives a marker text, so that a comparison fails and shows the reason instead
// of reading a result that is not there.
std::string file_text(const fs::path& path) {
    auto text = velt::read_file(path);
    return text.ok() ? *text : std::string("(unreadable)");
}

QString status_text(QWidget* main) {
    auto* status = main->findChild<QStatusBar*>("status_bar");
    return status ? status->currentMessage() : QString("(no status bar)");
}

}  // namespace

// The tests open a video, drive the calibration window with mouse and keys, and then compare three
// places that can hold a calibration: the data file on disk, the document's data text, and the
// header fields meant for the next tracking run. The session records the dialogs and answers them.
class CalibrationTest : public QObject {
    Q_OBJECT

private:
    velt::testing::TempDir work;
    velt::testing::MainWindowSession session;

    fs::path open_tracked_video(const std::string& data = tracked) {
        const auto arena = velt::testing::write_arena(work.path(), data, "clip");
        session.next_choice = QString::fromStdString(arena.video.string());
        on_select();
        // The data file lies beside the video and shares its name, which is how selecting the
        // video opens the track too.
        return work / "clip.data";
    }

    // A line of 60 pixels, the length and units typed, Ok.
    void calibrate(const QString& length, const QString& units) {
        on_calibrate();
        QWidget* window = state().windows.value("calibrate");
        // A failed check in this helper only leaves the helper. The test is marked as failed, but
        // its own body goes on.
        QVERIFY(window);
        auto* line = window->findChild<CustomImage*>();
        QVERIFY(line);
        send_mouse(line, QEvent::MouseButtonPress, over(line, 10, 30), Qt::LeftButton);
        send_mouse(line, QEvent::MouseMove, over(line, 40, 30), Qt::LeftButton);
        // No button is held any more, since Qt reports the state after the release.
        send_mouse(line, QEvent::MouseButtonRelease, over(line, 70, 30), {});
        // From x = 10 to x = 70 on one row. The coefficient is the typed length over these 60
        // pixels: 3 gives 0.05, and 1.5 gives 0.025.
        QCOMPARE(line->segment().length(), 60.0);
        window->findChild<QLineEdit*>("length")->setText(length);
        window->findChild<QLineEdit*>("units")->setText(units);
        // The click runs the whole handler before it returns, dialogs included, so callers can
        // look at the outcome right away.
        QTest::mouseClick(window->findChild<QPushButton*>("ok"), Qt::LeftButton);
    }

    // File > Process with a threshold of 0.25 and a blur of 5, to its end.
    void process() {
        on_process();
        auto* form = velt::testing::visible_form<ParamsForm>();
        QVERIFY(form);
        form->findChild<QLineEdit*>("threshold")->setText("0.25");
        form->findChild<QLineEdit*>("blur")->setText("5");
        QTest::mouseClick(form->ok_button(), Qt::LeftButton);
        // Tracking goes on after the click, so the data file may be read only after this wait.
        QTRY_VERIFY_WITH_TIMEOUT(!tracking_running(), 60000);
    }

private slots:
    void init() { session.start(QString::fromStdString(work.path().string())); }
    void cleanup() { session.stop(); }

    void accepted_calibration_goes_into_the_open_track_and_undoes() {
        const fs::path data = open_tracked_video();
        // Makes sure the track starts uncalibrated, or the later check for cm would prove little.
        QCOMPARE(velt::calibration(document().data_text()).unit, std::string("pix"));
        // Must be set before calibrate(), which brings up the question and needs its answer at
        // once. Tests that leave it alone answer no.
        session.question_answer = true;
        calibrate("3", "cm");

        QCOMPARE(session.questions.size(), 1);
        QVERIFY2(session.questions[0].text.contains("clip.data"),
                 qPrintable(session.questions[0].text));
        // One dialog tells the calibration and asks.
        QVERIFY(session.questions[0].text.startsWith("Units set to cm, with coeff=0.050"));
        // The calibration is told in the question itself, so no separate information dialog may
        // follow.
        QVERIFY(session.infos.isEmpty());
        const std::string calibrated = file_text(data);
        // The file keeps six decimals where the dialog shows three.
        QCOMPARE(velt::get_variable(calibrated, "Coefficient"), std::string("0.050000"));
        QCOMPARE(velt::get_variable(calibrated, "Units"), std::string("cm"));
        // What the analyses read is the open data text: it reports in cm now.
        QCOMPARE(document().data_text(), calibrated);
        const velt::Calibration shown = velt::calibration(document().data_text());
        QCOMPARE(shown.unit, std::string("cm"));
        // QCOMPARE allows doubles a tiny difference, so 0.05 need not match to the last bit.
        QCOMPARE(shown.factor, 0.05);
        QVERIFY(state().labels["vars"]->text().contains("Units: cm"));
        // Analysis > Stats of the open track: 70 pixels of path are 3.5 cm.
        const std::string stats = velt::track_stats(
            velt::get_coordinates(document().data_text(), 1), document().data_text());
        QVERIFY2(stats.find("Units (cm): 3.500") != std::string::npos, stats.c_str());
        // The track itself is untouched.
        QVERIFY(calibrated.ends_with(tracked.substr(tracked.find("\n[\n"))));

        session.press_z(Qt::ControlModifier);
        QCOMPARE(file_text(data), tracked);
        QCOMPARE(document().data_text(), tracked);
        QCOMPARE(status_text(session.main_window()), QString("Undone: Calibrate"));
        // One undo took out both the coefficient and the units, and a second finds nothing: a
        // calibration is a single step.
        session.press_z(Qt::ControlModifier);
        QCOMPARE(status_text(session.main_window()), QString("Nothing to undo"));
        session.press_z(Qt::ControlModifier | Qt::ShiftModifier);
        // Redo must bring back the very same text, not just an equal calibration.
        QCOMPARE(file_text(data), calibrated);
        QCOMPARE(status_text(session.main_window()), QString("Redone: Calibrate"));
        session.press_z(Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(status_text(session.main_window()), QString("Nothing to redo"));
    }

    void undo_names_the_button_that_made_the_step() {
        const fs::path data = open_tracked_video();
        time_edit();
        QWidget* editor = state().windows.value("time_edit");
        QVERIFY(editor);
        // The end is moved first, so that start 1 is set against an end already at 2.
        editor->findChild<QSlider*>("end")->setValue(2);
        editor->findChild<QSlider*>("start")->setValue(1);
        QTest::mouseClick(editor->findChild<QPushButton*>("remove_selected"), Qt::LeftButton);
        // The step has to outlive the window that made it: undo is pressed on the main window with
        // the editor closed.
        editor->close();
        // Without a real change here, the comparison after the undo would pass even if undo did
        // nothing.
        QVERIFY(file_text(data) != tracked);

        session.press_z(Qt::ControlModifier);
        QCOMPARE(file_text(data), tracked);
        QCOMPARE(status_text(session.main_window()), QString("Undone: Remove Selected"));
    }

    void declined_calibration_leaves_the_track_alone() {
        const fs::path data = open_tracked_video();
        calibrate("3", "cm");
        // The question was asked and answered no, as question_answer was not set in this test.
        QCOMPARE(session.questions.size(), 1);
        QCOMPARE(file_text(data), tracked);
        QCOMPARE(velt::calibration(document().data_text()).unit, std::string("pix"));
        // The next tracking run still takes it.
        QCOMPARE(document().header_fields().units, std::string("cm"));
        // The header fields take the calibration whatever the answer: 3 / 60 = 0.05. The answer
        // only decides about the open data file.
        QCOMPARE(document().header_fields().coefficient, 0.05);
    }

    void without_a_track_nothing_is_asked() {
        const auto arena = velt::testing::write_arena(work.path(), tracked, "bare");
        // write_arena leaves a data file beside the video. It is removed before the video is
        // selected, so that no track is opened with it.
        fs::remove(work / "bare.data");
        session.next_choice = QString::fromStdString(arena.video.string());
        on_select();
        calibrate("3", "cm");
        QVERIFY(session.questions.isEmpty());
        // With no track to ask about, the same message comes as an information dialog.
        QCOMPARE(session.infos.size(), 1);
        QCOMPARE(session.infos[0].text, QString("Units set to cm, with coeff=0.050"));
        // Calibrating alone must not create a data file.
        QVERIFY(!fs::exists(work / "bare.data"));
        QCOMPARE(document().header_fields().units, std::string("cm"));
    }

    // Too large, below zero and not a number all lead to the same message, which names the upper
    // limit.
    void lengths_out_of_range_are_refused_data() {
        QTest::addColumn<QString>("length");
        QTest::newRow("too long") << "2000000";
        QTest::newRow("negative") << "-5";
        QTest::newRow("not a number") << "five";
    }

    void lengths_out_of_range_are_refused() {
        QFETCH(QString, length);
        const fs::path data = open_tracked_video();
        // A yes is ready, so a question asked in spite of the bad length would change the file and
        // be noticed.
        session.question_answer = true;
        calibrate(length, "cm");
        const auto errors = session.take_errors();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].text.contains("at most 1000000"), qPrintable(errors[0].text));
        QVERIFY(session.questions.isEmpty());
        QCOMPARE(file_text(data), tracked);
        // The refusal also keeps the calibration from the next tracking run.
        QVERIFY(document().header_fields().units.empty());
    }

    // The Russian interface shows decimal commas, so the length takes one too.
    void a_russian_length_takes_the_decimal_comma() {
        // init() has already started a session in the default language, so that one must end
        // before a Russian one begins.
        session.stop();
        session.start(QString::fromStdString(work.path().string()), "Русский");
        const fs::path data = open_tracked_video();
        session.question_answer = true;
        calibrate("1,5", "cm");
        QVERIFY(session.take_errors().isEmpty());
        QCOMPARE(session.questions.size(), 1);
        // The coefficient told takes the decimal comma as well.
        QVERIFY2(session.questions[0].text.startsWith("Единицы: cm, коэффициент 0,025\n"),
                 qPrintable(session.questions[0].text));
        QCOMPARE(document().header_fields().coefficient, 0.025);
        // 1.5 / 60 = 0.025. The data file keeps the decimal point in every language, and only what
        // a person reads or types has the comma.
        QCOMPARE(velt::get_variable(file_text(data), "Coefficient"), std::string("0.025000"));
    }

    void calibration_outlives_quit_and_a_new_start() {
        const auto video =
            velt::testing::write_test_video(work / "walk.mkv", velt::testing::walking_blob());
        session.next_choice = QString::fromStdString(video.path().string());
        on_select();
        calibrate("3", "mm");
        // This video has no data file yet, so the calibration is told in an information dialog and
        // nothing is asked.
        QCOMPARE(session.infos.size(), 1);
        // File > Quit, which Ctrl+Q chooses.
        session.main_window()->show();
        velt::testing::choose("File", "Quit");
        // Quitting shows here as a hidden main window. The test program itself runs on and can
        // start a new session.
        QVERIFY(!session.main_window()->isVisible());

        // A new start in the same folder. The test session begins with a
        // settings file of its own; a real start finds the one the last run
        // left, and reads it as start-up does.
        const std::string left = file_text(work / "settings.conf");
        // Only now, with the settings text already in memory: the new session puts its own
        // settings file in the same place.
        session.stop();
        session.start(QString::fromStdString(work.path().string()));
        QVERIFY(velt::write_file_atomic(work / "settings.conf", left, fs::perms(0644)).ok());
        // Reads the file just put back and hands its calibration to the document, so it must
        // follow the write.
        keep_saved_calibration();

        session.next_choice = QString::fromStdString(video.path().string());
        on_select();
        // Nothing was calibrated in this session, so the values in the new data file can only come
        // from the settings file.
        process();
        const std::string written = file_text(work / "walk.data");
        QCOMPARE(velt::get_variable(written, "Coefficient"), std::string("0.050000"));
        QCOMPARE(velt::get_variable(written, "Units"), std::string("mm"));
        // Sixty records show that the run wrote a whole track and not just a header.
        QCOMPARE(velt::read_first_block(written).size(), size_t(60));
    }

    // Settings > Language keeps the calibration in the settings file, and a
    // settings file from before calibrations were kept starts without one.
    void the_settings_file_keeps_language_and_calibration_apart() {
        open_tracked_video();
        calibrate("3", "mm");
        on_language();
        QWidget* language = state().windows.value("language");
        QVERIFY(language);
        // Index 1 is the second language of the list, stored as Русский. The button below, not the
        // selection, asks for the restart.
        language->findChild<QComboBox*>("language_select")->setCurrentIndex(1);
        QTest::mouseClick(language->findChild<QPushButton*>("restart_program"), Qt::LeftButton);
        QVERIFY(restart_requested());
        QCOMPARE(velt::get_setting("language"), std::string("Русский"));
        const auto kept = velt::saved_calibration();
        QVERIFY(kept);
        QCOMPARE(kept->units, std::string("mm"));
        // The coefficient was written to the file as text and read back, and must still equal the
        // one in use.
        QCOMPARE(kept->coefficient, document().header_fields().coefficient);

        // Replaces the settings with a file that holds a language line and nothing else.
        QVERIFY(velt::write_file_atomic(work / "settings.conf", "language: English\r\n",
                                        fs::perms(0644))
                    .ok());
        // The document still holds mm from above. Without the reset the check below could not tell
        // a leftover from a value read from the file.
        document().reset();
        keep_saved_calibration();
        QVERIFY(document().header_fields().units.empty());
    }

    void empty_units_are_refused_data() {
        QTest::addColumn<QString>("units");
        // Blanks alone must count as no name at all.
        QTest::newRow("empty") << "";
        QTest::newRow("spaces") << "   ";
    }

    void empty_units_are_refused() {
        QFETCH(QString, units);
        // Starts from a file that already has 0.100000 mm, so a refused calibration that still
        // wrote something would damage real values.
        const fs::path data = open_tracked_video(calibrated_before);
        session.question_answer = true;
        calibrate("3", units);
        const auto errors = session.take_errors();
        QCOMPARE(errors.size(), 1);
        // The error belongs to the calibration window, which stays open so that the units can be
        // typed again.
        QCOMPARE(errors[0].parent, state().windows.value("calibrate").data());
        QVERIFY2(errors[0].text.contains("name of the units"), qPrintable(errors[0].text));
        QVERIFY(state().windows.value("calibrate")->isVisible());
        QVERIFY(session.questions.isEmpty());
        QVERIFY(session.infos.isEmpty());
        QCOMPARE(file_text(data), calibrated_before);
        QVERIFY(document().header_fields().units.empty());
        // The refusal comes before anything is stored, so the settings file has no calibration
        // either.
        QVERIFY(!velt::saved_calibration());
    }

    void calibration_outlives_the_restart() {
        open_tracked_video();
        calibrate("3", "mm");
        const double coefficient = document().header_fields().coefficient;
        // Puts the calibration aside outside the document, so it has to run before the reset that
        // empties the document.
        carry_calibration_over_restart();
        // What a fresh start of the program begins with.
        document().reset();
        // The way of a restart, apart from the settings file: it takes back what was put aside,
        // and the units and coefficient must match those from before.
        keep_carried_calibration();
        QCOMPARE(document().header_fields().units, std::string("mm"));
        QCOMPARE(document().header_fields().coefficient, coefficient);
    }
};

QTEST_MAIN(CalibrationTest)
#include "calibration_test.moc"
