// Tracking as a person does it: select a video through File > Select, open
// File > Process or File > Diff. Process, fill the form, press Ok, watch the
// "Processing..." window, and read the data file, the header label, the
// track view and the frame display afterwards.
#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/common/file_io.hpp"
#include "core/track/coordinate_reader.hpp"
#include "core/track/data_file.hpp"
#include "fixtures/damaged_avi.hpp"
#include "fixtures/gui_helpers.hpp"
#include "fixtures/tracker_inputs.hpp"
#include "fixtures/video_fixture.hpp"
#include "gui/base/document.hpp"
#include "gui/base/image_canvas.hpp"
#include "gui/base/state.hpp"
#include "gui/shell/video_selection.hpp"
#include "gui/tracking/notification.hpp"
#include "gui/tracking/params_form.hpp"
#include "gui/tracking/process_forms.hpp"
#include "gui/tracking/tracking_job.hpp"
#include "gui/vid/background.hpp"
#include "main_window_session.hpp"

using namespace velt::gui;
namespace fs = std::filesystem;

using velt::testing::texts_of;
using velt::testing::walking_blob;

namespace {

// Upper limit in milliseconds for one wait. The waits poll, so a quick run goes on at once and the
// limit is reached when a run hangs. The slow display in the picture test uses it as its deadline
// too.
constexpr int run_timeout_ms = 60000;
// Serves two ends: the text the format field must hold when the form opens, and what fill() types
// when a test names no format.
const QString default_format = "{frame_n}: {x} {y} {delta, f3}";

// Many small frames: a run that is still going when the test acts on it.
velt::testing::VideoRecipe long_video() {
    // The leg counts add up to the frame count, 700 + 800 = 1500, so the blob has a leg for the
    // whole length. The 64x48 size keeps the file quick to write despite that many frames.
    velt::testing::VideoRecipe recipe;
    recipe.size = {64, 48};
    recipe.frame_count = 1500;
    recipe.blobs.push_back({.start = {5, 5}, .legs = {{{60, 40}, 700}, {{5, 40}, 800}}});
    return recipe;
}

// Looks for a form that is visible, so one closed by Ok is not found again. It gives null when
// none is open, which some tests rely on to show that a handler refused.
ParamsForm* open_form() { return velt::testing::visible_form<ParamsForm>(); }

// Finds the field by its object name, not by its position. The result is null when the form has no
// such field, as with "buffer" in the form of on_process().
QLineEdit* field(ParamsForm* form, const char* name) { return form->findChild<QLineEdit*>(name); }

// Asks the layout which label belongs to the field's row, so a right text beside the wrong field
// fails the test.
QString label_of(ParamsForm* form, const char* name) {
    auto* layout = form->findChild<QFormLayout*>();
    auto* label = qobject_cast<QLabel*>(layout->labelForField(field(form, name)));
    return label ? label->text() : QString();
}

// Replaces the content of each field, including the prefilled format. The buffer is set only where
// the form has that field, so one call serves both forms and the argument has no effect in the
// other.
void fill(ParamsForm* form, const QString& threshold, const QString& blur,
          const QString& format = default_format, const QString& buffer = {}) {
    field(form, "threshold")->setText(threshold);
    field(form, "blur")->setText(blur);
    field(form, "format")->setText(format);
    if (QLineEdit* b = field(form, "buffer")) b->setText(buffer);
}

// Clicks the real button, and the click is handled before the call returns. Tests can therefore
// look at the errors, the next form and the loading window on the very next line.
void press_ok(ParamsForm* form) { QTest::mouseClick(form->ok_button(), Qt::LeftButton); }

// value() gives null for an absent key and, unlike operator[], adds no entry to the program's
// state.
QWidget* loading() { return state().windows.value("loading"); }

// A closed window goes away at the next turn of the event loop.
bool loading_shown() { return loading() && loading()->isVisible(); }

// Picks the button by its text. Null means either that no loading window is registered or that it
// has no such button, so callers check before they click.
QPushButton* cancel_button() {
    QWidget* window = loading();
    if (!window) return nullptr;
    for (auto* button : window->findChildren<QPushButton*>()) {
        if (button->text() == "Cancel") return button;
    }
    return nullptr;
}

// A file that cannot be read gives an empty string, the same as an empty file. Tests that mean
// "not written" ask fs::exists() instead.
QString file_text(const std::string& path) {
    auto text = velt::read_file(path);
    return text.ok() ? QString::fromStdString(*text) : QString();
}

// Dereferences the registered canvas without a check, so it needs a running session with its main
// window.
QImage display_image() { return state().canvas_images.value("display")->image(); }

// The first QImage only borrows the matrix's memory, with its step as the line length because rows
// may be padded. Converting to another format makes a copy that outlives the matrix. RGBA8888 is
// chosen because QCOMPARE also fails when two images differ only in format.
QImage first_frame_of(const velt::testing::TestVideo& video) {
    const cv::Mat bgr = video.frame(0);
    QImage rgb(bgr.data, bgr.cols, bgr.rows, static_cast<int>(bgr.step), QImage::Format_BGR888);
    return rgb.convertToFormat(QImage::Format_RGBA8888);
}

}  // namespace

// Each test makes a small video, selects it, opens a form through the menu handler, fills it,
// presses Ok and waits for the run. It then compares the file on disk with what document() and
// state() hold. Those two are global, so init() and cleanup() start and stop a session around each
// test and each data row.
class ProcessFormTest : public QObject {
    Q_OBJECT

private:
    // One folder for the whole class, so each test uses a subfolder of its own and finds no data
    // file left by another. It is declared before the session and so is deleted after it.
    QTemporaryDir work;
    velt::testing::MainWindowSession session;
    // Filled by the hook set in init(), one "title: text" entry for each notification.
    QStringList notifications;

    // The name may hold a subfolder, as in "p/walk.mkv", which is created first because the video
    // is written straight to that path.
    velt::testing::TestVideo make_video(const QString& name,
                                        const velt::testing::VideoRecipe& recipe) {
        const fs::path path = fs::path(work.path().toStdString()) / name.toStdString();
        fs::create_directories(path.parent_path());
        return velt::testing::write_test_video(path, recipe);
    }

    // The choice must be in place before on_select() runs, since the handler asks for it during
    // the call.
    void choose(const velt::testing::TestVideo& video) {
        session.next_choice = QString::fromStdString(video.path().string());
        on_select();
    }

    // Takes the path from fname_to_data() instead of spelling out the naming rule in each test.
    static std::string data_of(const velt::testing::TestVideo& video) {
        return velt::fname_to_data(video.path().string());
    }

    // The macro keeps the event loop turning while it polls, so what the run sends to the window
    // is delivered; a plain sleep would hold that back. On a timeout it records the failure and
    // returns from this helper only, so the calling test still goes on to its next line.
    void wait_for_the_run() { QTRY_VERIFY_WITH_TIMEOUT(!tracking_running(), run_timeout_ms); }

private slots:
    // Qt Test calls it before each test and each data row, so the notifications of one row do not
    // count in the next.
    void init() {
        session.start(work.path());
        notifications.clear();
        // The lambda holds this object's pointer, so cleanup() has to take the hook out again.
        notification_hook() = [this](const QString& title, const QString& text) {
            notifications << title + ": " + text;
        };
    }

    // A run still going would write into the next test's folder.
    void cleanup() {
        // Also reached after a failed check, when a run may still be going. Cancel only asks the
        // run to stop, hence the wait. The hook and the session go last because the end of a run
        // still uses them.
        if (tracking_running()) {
            if (QPushButton* cancel = cancel_button()) cancel->click();
            wait_for_the_run();
        }
        reset_notification_hook();
        session.stop();
    }

    void process_writes_the_track_and_refreshes_the_main_window() {
        const auto video = make_video("p/walk.mkv", walking_blob());
        choose(video);
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        // Makes sure that the file read further down comes from this run.
        QVERIFY(!fs::exists(data_of(video)));

        on_process();
        ParamsForm* form = open_form();
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QString("Insert Params"));
        QCOMPARE(label_of(form, "threshold"), QString("Threshold:"));
        QCOMPARE(label_of(form, "blur"), QString("Blur radius:"));
        QCOMPARE(label_of(form, "format"), QString("Coordinate format:"));
        // The buffer belongs to the differential method alone.
        QVERIFY(!field(form, "buffer"));
        // The threshold starts empty and shows its example only as a placeholder, while the format
        // starts with a usable value.
        QCOMPARE(field(form, "threshold")->text(), QString());
        QCOMPARE(field(form, "threshold")->placeholderText(), QString("Example: 0.25"));
        QCOMPARE(field(form, "blur")->placeholderText(), QString("Example: 5"));
        QCOMPARE(field(form, "format")->text(), default_format);
        QCOMPARE(field(form, "format")->placeholderText(),
                 QString("Must contain {x}, {y} and {frame_n}"));
        QCOMPARE(form->ok_button()->text(), QString("Ok"));
        // While the form is open the display shows the background.
        QCOMPARE(display_image().format(), QImage::Format_Grayscale8);
        QCOMPARE(display_image().size(), QSize(120, 90));

        fill(form, "0.25", "5");
        press_ok(form);
        // These checks stand before the wait because a successful run closes the loading window
        // when it ends.
        QVERIFY(!form->isVisible());
        QVERIFY(loading());
        QCOMPARE(loading()->windowTitle(), QString("Processing..."));
        QCOMPARE(loading()->size(), QSize(400, 50));
        QVERIFY(loading()->findChild<QProgressBar*>());
        QVERIFY(cancel_button());
        QVERIFY(state().containers.value("loading"));
        wait_for_the_run();

        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        QVERIFY(!loading_shown());
        const QString written = file_text(data_of(video));
        // What the program holds in memory must be the text it wrote, character for character.
        QCOMPARE(QString::fromStdString(document().data_text()), written);
        const velt::Track track = velt::read_first_block(written.toStdString());
        QCOMPARE(track.size(), size_t(60));
        for (int i = 0; i < 60; ++i) {
            // Straight-line distance in pixels: a position off by (1, 1) is 1.41 away and passes,
            // one off by (2, 1) is 2.24 away and fails.
            const cv::Point truth = video.position(i);
            QVERIFY2(std::hypot(double(track[i].X - truth.x), double(track[i].Y - truth.y)) <= 2.0,
                     qPrintable(QString("frame %1").arg(i)));
        }
        // 60 frames in 2.400 seconds are 25 frames a second.
        QCOMPARE(state().labels["vars"]->text(),
                 QString("Frames: 60\nDuration: 2.400\nVersion: v2\nFormat: ") + default_format);
        QVERIFY(document().data_flag());
        auto* view = qobject_cast<QPlainTextEdit*>(state().entries["text"].data());
        QCOMPARE(view->toPlainText().split('\n').size(), 60);
        // The file starts with four header lines and a line with "[", so index 5 is the first
        // track line. The view leaves out the header and the brackets and has 60 lines.
        QCOMPARE(view->toPlainText().split('\n').first(), written.split('\n').at(5));
        // The slider counts from 0, so 60 frames end at 59.
        QCOMPARE(state().sliders["main_slider"]->maximum(), 59);
        // The background shown while the form was open has given way to the video's first frame.
        QCOMPARE(display_image(), first_frame_of(video));
        QCOMPARE(notifications, QStringList{"Success: Video processed successfully"});
        QCOMPARE(document().header_fields().frame_count, int64_t(60));
        // QCOMPARE allows a tiny relative difference between doubles, so the computed duration
        // need not match 2.4 to the last bit.
        QCOMPARE(document().header_fields().duration, 2.4);
        QCOMPARE(QString::fromStdString(document().header_fields().coord_format), default_format);
    }

    void diff_process_has_a_buffer_and_sends_no_notification() {
        velt::testing::VideoRecipe recipe = walking_blob();
        // A rate that is no whole number tests the rounding of the duration: 60 / 29.97 =
        // 2.002002, written as 2.002.
        recipe.fps = 29.97;
        const auto video = make_video("d/walk.mkv", recipe);
        choose(video);
        on_process_diff();
        ParamsForm* form = open_form();
        QVERIFY(form);
        QCOMPARE(label_of(form, "buffer"), QString("Buffer size:"));
        QCOMPARE(field(form, "buffer")->text(), QString());
        QCOMPARE(field(form, "buffer")->placeholderText(), QString("Example: 60"));
        fill(form, "0.25", "5", "{frame_n} {x} {y} {valid}", "2");
        press_ok(form);
        wait_for_the_run();

        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        const QString written = file_text(data_of(video));
        // The differential run has no position for frame 1 here. The frame still gets its line,
        // with zeros and false, so the block keeps one entry per frame.
        QVERIFY(
            written.startsWith("Frames: 60\nDuration: 2.002\nVersion: v2\nFormat: {frame_n} {x} "
                               "{y} {valid}\n[\n1 0 0 false\n"));
        QCOMPARE(velt::read_first_block(written.toStdString()).size(), size_t(60));
        QCOMPARE(QString::fromStdString(document().data_text()), written);
        QVERIFY(state().labels["vars"]->text().startsWith("Frames: 60\n"));
        // Success is silent here, unlike after on_process().
        QVERIFY(notifications.isEmpty());
    }

    // Blur and buffer at their bounds track the whole video as always.
    void numbers_at_their_bound_run() {
        const auto video = make_video("b/walk.mkv", walking_blob());
        choose(video);
        for (bool differential : {false, true}) {
            // Without this the second pass could succeed on the file the first one wrote.
            fs::remove(data_of(video));
            differential ? on_process_diff() : on_process();
            ParamsForm* form = open_form();
            QVERIFY(form);
            // Blur is at its bound of 10000 in the first pass and the buffer at 1000 in the
            // second. That buffer is far longer than the 60 frames, and the track must still have
            // 60 entries.
            fill(form, "0.25", differential ? "5" : "10000", default_format, "1000");
            press_ok(form);
            wait_for_the_run();
            QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
            const QString written = file_text(data_of(video));
            QCOMPARE(velt::read_first_block(written.toStdString()).size(), size_t(60));
            QCOMPARE(QString::fromStdString(document().data_text()), written);
        }
    }

    void cancel_writes_nothing_and_keeps_the_old_track_data() {
        // Qt Test calls the function ending in _data first and then runs the test of the same name
        // once per row.
        QTest::addColumn<bool>("closed_by_title_bar");
        QTest::newRow("Cancel") << false;
        // The window's own close button must not leave the run going unseen.
        QTest::newRow("window closed") << true;
    }

    void cancel_writes_nothing_and_keeps_the_old_track() {
        QFETCH(bool, closed_by_title_bar);
        const auto video = make_video("c/long.mkv", long_video());
        const QString old_text =
            "Frames: 2\nDuration: 0.080\nVersion: v2\nFormat: {frame_n}: {x} {y} {delta, "
            "f3}\n[\n1: 3 4 5.000\n2: 3 4 0.000\n]";
        // The old file has to exist before the video is selected, because selecting loads it into
        // the document.
        QVERIFY(velt::write_file_atomic(data_of(video), old_text.toStdString(), fs::perms(0644)));
        choose(video);
        QCOMPARE(QString::fromStdString(document().data_text()), old_text);

        on_process();
        ParamsForm* form = open_form();
        QVERIFY(form);
        // A format unlike the old one lets the checks at the end tell what came from the form and
        // what from the old file.
        fill(form, "0.25", "3", "{x},{y}");
        press_ok(form);
        QPushButton* cancel = cancel_button();
        QVERIFY(cancel);
        QVERIFY(tracking_running());
        if (closed_by_title_bar) {
            // Both ways hide the window at once, while the run itself winds down later. That is
            // why the window is checked before the wait and the files after it.
            loading()->close();
        } else {
            cancel->click();
        }
        QVERIFY(!loading_shown());
        wait_for_the_run();

        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        QCOMPARE(file_text(data_of(video)), old_text);
        QCOMPARE(QString::fromStdString(document().data_text()), old_text);
        // section() returns the part before the first "\n[", which is the four header lines
        // without the track.
        QCOMPARE(state().labels["vars"]->text(), old_text.section("\n[", 0, 0));
        QVERIFY(notifications.isEmpty());
        // The typed format stays in the header fields after a cancelled run, although the text and
        // the label still show the old track.
        QCOMPARE(QString::fromStdString(document().header_fields().coord_format),
                 QString("{x},{y}"));
        QCOMPARE(display_image(), first_frame_of(video));
    }

    // The message column is only a part of the expected error, compared without regard to case.
    // Text that is no number is quoted back in the message, while a number out of range gets the
    // message with the bounds.
    void refused_parameters_ask_again_with_what_was_typed_data() {
        QTest::addColumn<bool>("differential");
        QTest::addColumn<QString>("threshold");
        QTest::addColumn<QString>("blur");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("buffer");
        QTest::addColumn<QString>("message");
        // The session runs in English, where the comma is no decimal sign. The Russian test
        // further down accepts the same text.
        QTest::newRow("threshold decimal comma") << false << "0,25"
                                                 << "5" << default_format << ""
                                                 << "Threshold \"0,25\"";
        QTest::newRow("threshold words") << false << "a quarter"
                                         << "5" << default_format << ""
                                         << "Threshold \"a quarter\"";
        const QString threshold_bound = "Threshold must be a number from 0 to 1 (0.25 for 25 %)";
        // 25 reads as a number but lies outside 0 to 1, so a percentage is refused instead of
        // being converted.
        QTest::newRow("threshold percent") << false << "25"
                                           << "5" << default_format << "" << threshold_bound;
        QTest::newRow("threshold negative") << true << "-0.25"
                                            << "5" << default_format << "60" << threshold_bound;
        // An empty field is an unreadable number, not zero, which would lie within the bounds.
        QTest::newRow("threshold empty") << true << ""
                                         << "5" << default_format << "60"
                                         << "Threshold \"\"";
        const QString blur_bound = "Blur radius must be a whole number from 1 to 10000";
        const QString buffer_bound = "Buffer size must be a whole number from 1 to 1000";
        QTest::newRow("blur zero") << false << "0.3"
                                   << "0" << default_format << "" << blur_bound;
        QTest::newRow("blur negative") << false << "0.3"
                                       << "-4" << default_format << "" << blur_bound;
        // One past the largest blur that numbers_at_their_bound_run() accepts. The buffer row with
        // 1001 does the same for 1000.
        QTest::newRow("blur past bound") << true << "0.3"
                                         << "10001" << default_format << "60" << blur_bound;
        QTest::newRow("blur no number") << false << "0.3"
                                        << "five" << default_format << ""
                                        << "Blur radius \"five\"";
        QTest::newRow("blur empty") << false << "0.3"
                                    << "" << default_format << ""
                                    << "Blur radius \"\"";
        QTest::newRow("format unreadable") << false << "0.3"
                                           << "5"
                                           << "{x} ({y}"
                                           << ""
                                           << "cannot be read back";
        QTest::newRow("buffer zero") << true << "0.3"
                                     << "5" << default_format << "0" << buffer_bound;
        QTest::newRow("buffer past bound") << true << "0.3"
                                           << "5" << default_format << "1001" << buffer_bound;
        QTest::newRow("buffer no number") << true << "0.3"
                                          << "5" << default_format << "many"
                                          << "Buffer size \"many\"";
    }

    void refused_parameters_ask_again_with_what_was_typed() {
        QFETCH(bool, differential);
        QFETCH(QString, threshold);
        QFETCH(QString, blur);
        QFETCH(QString, format);
        QFETCH(QString, buffer);
        QFETCH(QString, message);
        const auto video = make_video("r/walk.mkv", walking_blob());
        choose(video);
        differential ? on_process_diff() : on_process();
        ParamsForm* form = open_form();
        QVERIFY(form);
        fill(form, threshold, blur, format, buffer);
        press_ok(form);

        // No wait is needed, as the parameters are refused during the click itself.
        const QStringList errors = texts_of(session.take_errors());
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(message, Qt::CaseInsensitive), qPrintable(errors.first()));
        QVERIFY(!tracking_running());
        QVERIFY(!loading_shown());
        ParamsForm* again = open_form();
        QVERIFY(again);
        // The refused form is replaced by a new one, so the typed texts must have been carried
        // over, wrong ones included.
        QVERIFY(again != form);
        QCOMPARE(field(again, "threshold")->text(), threshold);
        QCOMPARE(field(again, "blur")->text(), blur);
        QCOMPARE(field(again, "format")->text(), format);
        // The other form has no buffer field, and field() would give null there.
        if (differential) QCOMPARE(field(again, "buffer")->text(), buffer);
        QVERIFY(!fs::exists(data_of(video)));
    }

    void a_video_named_like_its_data_file_is_refused() {
        const auto written = make_video("v/clip.mkv", walking_blob());
        // For clip.data the data file's path is the video's own path, so a run would replace the
        // video with text.
        const fs::path video = written.path().parent_path() / "clip.data";
        fs::rename(written.path(), video);
        const auto size = fs::file_size(video);
        // Sets the path on the document directly instead of going through choose().
        document().set_video(video.string());
        for (auto open : {&on_process, &on_process_diff}) {
            open();
            // The refusal comes before any form opens, so nothing typed is lost.
            QVERIFY(!open_form());
            const auto errors = session.take_errors();
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors[0].text.contains("clip.data"), qPrintable(errors[0].text));
        }
        // The size was taken before the two calls, so an overwritten video would show here.
        QCOMPARE(fs::file_size(video), size);
    }

    void the_run_writes_the_video_it_started_with() {
        const auto first = make_video("s/first.mkv", walking_blob());
        // Differs from the first video in both size and length, so the checks at the end can tell
        // which of the two is shown.
        velt::testing::VideoRecipe other;
        other.size = {64, 48};
        other.frame_count = 8;
        const auto second = make_video("s/second.mkv", other);
        choose(first);
        on_process();
        ParamsForm* form = open_form();
        QVERIFY(form);
        fill(form, "0.25", "5");
        press_ok(form);
        // Another video is selected while the run goes on.
        choose(second);
        // Selecting works during a run and takes effect at once.
        QCOMPARE(QString::fromStdString(document().video_path()),
                 QString::fromStdString(second.path().string()));
        wait_for_the_run();

        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        QCOMPARE(velt::read_first_block(file_text(data_of(first)).toStdString()).size(),
                 size_t(60));
        // The run keeps the path it was started with. Its result goes to the first video's file
        // and stays out of the document, the label and the display, which now belong to the second
        // video.
        QVERIFY(!fs::exists(data_of(second)));
        QCOMPARE(QString::fromStdString(document().data_text()), QString());
        QCOMPARE(state().labels["vars"]->text(), QString());
        QCOMPARE(display_image().size(), QSize(64, 48));
    }

    void a_track_that_cannot_be_written_is_reported_and_kept() {
        const auto video = make_video("w/walk.mkv", walking_blob());
        choose(video);
        // A folder where the data file belongs cannot be replaced by a file.
        fs::create_directory(data_of(video));
        on_process();
        ParamsForm* form = open_form();
        QVERIFY(form);
        fill(form, "0.25", "5");
        press_ok(form);
        wait_for_the_run();

        const QStringList errors = texts_of(session.take_errors());
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(QString::fromStdString(data_of(video))),
                 qPrintable(errors.first()));
        QVERIFY(fs::is_directory(data_of(video)));
        // The track is still in the document although saving failed, so the computed result is not
        // lost.
        QCOMPARE(velt::read_first_block(document().data_text()).size(), size_t(60));
        QCOMPARE(state().labels["vars"]->text(),
                 QString("Frames: 60\nDuration: 2.400\nVersion: v2\nFormat: ") + default_format);
        // A failed write closes the loading window all the same, but sends no success message.
        QVERIFY(!loading_shown());
        QVERIFY(notifications.isEmpty());
    }

    // A frame that does not decode: the run reads on, and says which frame
    // it passed over once it is done.
    void a_damaged_frame_is_passed_over_and_named_after_the_run() {
        velt::testing::VideoRecipe recipe = walking_blob();
        recipe.codec = velt::testing::VideoCodec::mjpg_avi;
        const auto video = make_video("m/walk.avi", recipe);
        // The index counts from 0 and the message counts from 1, so frame 30 here is reported as
        // 31.
        velt::testing::damage_avi_frames(video.path(), {30});
        choose(video);
        on_process();
        ParamsForm* form = open_form();
        QVERIFY(form);
        // The format writes {valid}, because the checks below read that flag back from the file.
        fill(form, "0.25", "5", "{frame_n} {x} {y} {valid}");
        press_ok(form);
        wait_for_the_run();

        QCOMPARE(texts_of(session.take_errors()),
                 QStringList{QString::fromStdString(video.path().string()) +
                             ": 1 frame could not be decoded and count as frames where nothing "
                             "was found: 31"});
        const velt::Track track = velt::read_first_block(file_text(data_of(video)).toStdString());
        QCOMPARE(track.size(), size_t(60));
        // The damaged frame keeps its place in the track as an invalid entry, so the later entries
        // do not move up: index 59 still carries frame number 60.
        QVERIFY(!track[30].Is_Valid);
        QVERIFY(track[31].Is_Valid);
        QCOMPARE(track[59].Frame_N, int64_t(60));
        // A single unreadable frame is reported as an error beside the success message, not
        // instead of it.
        QCOMPARE(notifications, QStringList{"Success: Video processed successfully"});
    }

    // A video none of whose frames decodes: the run fails and the track
    // there was stays.
    void a_run_that_reads_no_frame_keeps_the_old_track() {
        velt::testing::VideoRecipe recipe = walking_blob();
        recipe.frame_count = 20;
        recipe.codec = velt::testing::VideoCodec::mjpg_avi;
        const auto video = make_video("z/gone.avi", recipe);
        const QString old_text =
            "Frames: 2\nDuration: 0.080\nVersion: v2\nFormat: {frame_n}: {x} {y} {delta, "
            "f3}\n[\n1: 3 4 5.000\n2: 3 4 0.000\n]";
        QVERIFY(velt::write_file_atomic(data_of(video), old_text.toStdString(), fs::perms(0644)));
        choose(video);
        // Drops whatever selecting the video reported, so the comparison below sees only the
        // messages of the run.
        session.take_errors();
        std::vector<int> all;
        for (int i = 0; i < 20; ++i) all.push_back(i);
        // The frames are damaged after the selection, so the video could still be read when it was
        // chosen.
        velt::testing::damage_avi_frames(video.path(), all);
        on_process_diff();
        ParamsForm* form = open_form();
        QVERIFY(form);
        fill(form, "0.25", "5", default_format, "5");
        press_ok(form);
        wait_for_the_run();
        QCOMPARE(texts_of(session.take_errors()),
                 QStringList{"No frame of " + QString::fromStdString(video.path().string()) +
                             " could be read."});
        // Both the file and the text in memory must still be the old track.
        QCOMPARE(file_text(data_of(video)), old_text);
        QCOMPARE(QString::fromStdString(document().data_text()), old_text);
    }

    // No frame gives a position: an error instead of the success, and the
    // track there was stays.
    void a_run_that_finds_nothing_fails_and_keeps_the_old_track() {
        velt::testing::VideoRecipe recipe = walking_blob();
        // Leaves the video with no blob to find.
        recipe.blobs.clear();
        const auto video = make_video("n/empty.mkv", recipe);
        const QString old_text =
            "Frames: 2\nDuration: 0.080\nVersion: v2\nFormat: {frame_n}: {x} {y} {delta, "
            "f3}\n[\n1: 3 4 5.000\n2: 3 4 0.000\n]";
        QVERIFY(velt::write_file_atomic(data_of(video), old_text.toStdString(), fs::perms(0644)));
        choose(video);
        // The second pass needs no new file, because the first one has just been shown to leave
        // the old data untouched.
        for (auto open : {&on_process, &on_process_diff}) {
            open();
            ParamsForm* form = open_form();
            QVERIFY(form);
            fill(form, "0.25", "5", default_format, "5");
            press_ok(form);
            wait_for_the_run();
            QCOMPARE(texts_of(session.take_errors()),
                     QStringList{"The animal was not found in any frame of " +
                                 QString::fromStdString(video.path().string()) +
                                 ". Its data file was kept as it was."});
            QCOMPARE(file_text(data_of(video)), old_text);
            QCOMPARE(QString::fromStdString(document().data_text()), old_text);
        }
        QVERIFY(notifications.isEmpty());
    }

    // In Russian the forms show decimal commas, and a threshold typed with
    // one is the number meant.
    void a_russian_threshold_takes_the_decimal_comma() {
        // init() has already started a session in the default language, so it is stopped before
        // one in Russian starts. The notification hook stays in place.
        session.stop();
        session.start(work.path(), "Русский");
        const auto video = make_video("ru/walk.mkv", walking_blob());
        choose(video);
        for (auto open : {&on_process, &on_process_diff}) {
            fs::remove(data_of(video));
            open();
            ParamsForm* form = open_form();
            QVERIFY(form);
            // The spaces around the number must be ignored, and the comma read as the decimal
            // sign: 0.25.
            fill(form, " 0,25 ", "5", default_format, "2");
            press_ok(form);
            wait_for_the_run();
            QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
            QCOMPARE(velt::read_first_block(file_text(data_of(video)).toStdString()).size(),
                     size_t(60));
        }
        // A comma and a point together are no number.
        on_process();
        ParamsForm* form = open_form();
        QVERIFY(form);
        fill(form, "1.000,25", "5");
        press_ok(form);
        const QStringList errors = texts_of(session.take_errors());
        QCOMPARE(errors.size(), 1);
        // The message is shown in the language of the interface.
        QVERIFY2(errors[0].contains("Порог \"1.000,25\""), qPrintable(errors[0]));
    }

    // init() starts a session without choosing a video. Both handlers then return silently, with
    // neither a form nor an error.
    void without_a_video_nothing_opens() {
        on_process();
        on_process_diff();
        QVERIFY(!open_form());
        QVERIFY(session.errors().isEmpty());
    }

    void one_run_at_a_time() {
        // The long video keeps the first run busy while the second form is opened and filled.
        const auto video = make_video("o/long.mkv", long_video());
        choose(video);
        on_process();
        ParamsForm* form = open_form();
        QVERIFY(form);
        fill(form, "0.25", "5");
        press_ok(form);
        QVERIFY(tracking_running());

        // The form may be opened during a run, and the refusal comes only when Ok is pressed.
        on_process_diff();
        ParamsForm* second = open_form();
        QVERIFY(second);
        fill(second, "0.25", "5", default_format, "10");
        press_ok(second);
        const QStringList errors = texts_of(session.take_errors());
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains("being processed"), qPrintable(errors.first()));
        ParamsForm* again = open_form();
        QVERIFY(again);
        // A start refused because of another run also gives the typed values back in a new form.
        QCOMPARE(field(again, "buffer")->text(), QString("10"));

        // The refused start must leave the first run's window in place, or there would be no
        // button to click.
        cancel_button()->click();
        wait_for_the_run();
        QVERIFY(!fs::exists(data_of(video)));
    }

    void a_video_that_cannot_be_opened_keeps_the_window_until_cancel() {
        const auto video = make_video("f/walk.mkv", walking_blob());
        choose(video);
        on_process();
        // The file stops being a video while the form is open.
        QVERIFY(velt::write_file_atomic(video.path(), "not a video any more", fs::perms(0644)));
        ParamsForm* form = open_form();
        QVERIFY(form);
        fill(form, "0.25", "5");
        press_ok(form);
        wait_for_the_run();

        QCOMPARE(
            texts_of(session.take_errors()),
            QStringList{"Error opening file: " + QString::fromStdString(video.path().string()) +
                        " (not a video that can be decoded)"});
        // After this failure the loading window stays open, unlike after a track that cannot be
        // written.
        QVERIFY(loading_shown());
        // A QPointer turns null when its widget is deleted, so the checks below can tell a deleted
        // window from a hidden one.
        QPointer<QWidget> stale = loading();
        QPointer<QPushButton> stale_cancel = cancel_button();
        QVERIFY(!fs::exists(data_of(video)));
        QVERIFY(notifications.isEmpty());

        // The window left open belongs to the failed run: its Cancel does
        // not stop the next run.
        const auto good = make_video("f/good.mkv", walking_blob());
        choose(good);
        on_process();
        form = open_form();
        QVERIFY(form);
        fill(form, "0.25", "5");
        press_ok(form);
        // The new run registers a window of its own under the same key.
        QVERIFY(loading() != stale.data());
        stale_cancel->click();
        QVERIFY(!stale || !stale->isVisible());
        wait_for_the_run();
        // A full track of 60 entries shows that the click on the old button did not cut the second
        // run short.
        QCOMPARE(velt::read_first_block(file_text(data_of(good)).toStdString()).size(), size_t(60));
        QCOMPARE(notifications, QStringList{"Success: Video processed successfully"});
    }

    // The display follows the run in frame order, skips pictures when the
    // GUI is slow instead of holding the tracker up, and the end comes last.
    void pictures_arrive_in_order_and_never_hold_up_the_tracker() {
        // Drives TrackingJob directly, without form or window, so the test itself can play the
        // slow display.
        const auto video = make_video("j/walk.mkv", walking_blob());
        velt::RunInput input;
        input.video_path = video.path().string();
        input.pointer = state().pointer_image;
        QStringList events;
        std::vector<int64_t> shown;
        std::vector<double> progress;
        // The sinks write to local variables by reference. The job is declared after them and so
        // is destroyed first.
        TrackingJob::Sinks sinks;
        sinks.progress = [&](double share) { progress.push_back(share); };
        sinks.picture = [&](int64_t index, const QImage& picture) {
            QCOMPARE(picture.size(), QSize(120, 90));
            shown.push_back(index);
            events << "picture";
            // A display so slow that it is still on its first picture when
            // the tracker has written the data file, every frame scored.
            if (shown.size() == 1) {
                const auto deadline =
                    std::chrono::steady_clock::now() + std::chrono::milliseconds(run_timeout_ms);
                // Blocks the thread that shows pictures until the data file exists. A tracker that
                // waited for the display could not finish meanwhile, the deadline would pass and
                // the check below would fail.
                while (!fs::exists(data_of(video)) && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                QVERIFY(fs::exists(data_of(video)));
            }
        };
        velt::RunResult ended;
        sinks.finished = [&](const velt::RunResult& result) {
            events << "end";
            ended = result;
        };
        // The path is captured by value, so the function does not depend on the input object, and
        // it fills a cache of its own.
        auto background = [path = input.video_path] {
            velt::BackgroundCache cache;
            return velt::get_bg_mul(cache, path);
        };
        TrackingJob job(TrackingJob::Method::absolute, input, background, sinks);
        job.start();
        // The sinks are served while this wait turns the event loop.
        QTRY_VERIFY_WITH_TIMEOUT(job.done(), run_timeout_ms);

        QVERIFY2(ended.ok(), ended.failure().c_str());
        QCOMPARE(ended.frames, int64_t(60));
        // The end is reported exactly once, and no picture may follow it.
        QCOMPARE(events.count("end"), 1);
        QCOMPARE(events.last(), QString("end"));
        QVERIFY(!shown.empty());
        // The first picture is held until the tracker is through, so some of the later ones must
        // have been skipped.
        QVERIFY2(shown.size() < 60, "a slow display gets fewer pictures than frames");
        // Pictures may leave gaps but never repeat or go back. Progress, checked below, may stand
        // still but never falls.
        for (size_t i = 1; i < shown.size(); ++i) QVERIFY(shown[i] > shown[i - 1]);
        QVERIFY(shown.back() < 60);
        QVERIFY(!progress.empty());
        for (size_t i = 1; i < progress.size(); ++i) QVERIFY(progress[i] >= progress[i - 1]);
        // Progress stops short of 1.0, so a full share must not be taken as the sign that a run is
        // over; that is what the finished sink is for.
        QVERIFY(progress.back() < 1.0);
    }
};

// Creates the QApplication the widgets need and runs the private slots as tests. The moc output is
// included after it because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(ProcessFormTest)
#include "process_form_test.moc"
