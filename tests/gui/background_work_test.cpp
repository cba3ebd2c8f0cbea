// Work off the GUI thread: results come back on the GUI thread, an exception
// in the work is a failure the program survives, a receiver that goes while
// its work runs is never called, and the background editor shows the newest
// frames asked for, also when they were asked for while a preview was being
// computed.
#include "gui/base/background_work.hpp"

#include <QApplication>
#include <QPointer>
#include <QSlider>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <filesystem>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/vid/background.hpp"
#include "fixtures/resting_animal_video.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/video_fixture.hpp"
#include "gui/base/document.hpp"
#include "gui/base/image_canvas.hpp"
#include "gui/base/image_convert.hpp"
#include "gui/base/state.hpp"
#include "gui/shell/video_selection.hpp"
#include "gui/tracking/tracking_job.hpp"
#include "gui/vid/background_editor.hpp"
#include "main_window_session.hpp"

using namespace velt;
using namespace velt::gui;
namespace fs = std::filesystem;

namespace {

// Longest wait, in milliseconds, of the QTRY checks below. They run the event loop and go on as
// soon as their condition holds, so a run that works does not take the full minute.
constexpr int timeout_ms = 60000;

// Throws what the row names: a std::exception with its text, or an int.
void throw_kind(const QString& kind) {
    // An int is not derived from std::exception, so a handler for that type alone would miss it.
    // Every other kind ends in the runtime_error, whose text the data rows repeat word for word.
    if (kind == "int") throw 7;
    throw std::runtime_error("the decoder broke");
}

// Finds a slider by its object name, such as frame_1 for i = 1. The tests use the result at once,
// so the editor must own a child of that name.
QSlider* slider(QWidget* editor, int i) {
    return editor->findChild<QSlider*>(QString("frame_%1").arg(i));
}

}  // namespace

// QtTest runs all the tests on one object of this class: the session is started and stopped around
// each test, while the folder and the videos written to it stay until the object goes.
class BackgroundWorkTest : public QObject {
    Q_OBJECT

private:
    velt::testing::TempDir work;
    velt::testing::MainWindowSession session;

    // A 40-frame video with an animal that walks, selected as the current one.
    void select_video() {
        const fs::path path = work / "walk.mkv";
        velt::testing::write_test_video(path,
                                        velt::testing::moving_animal_recipe({120, 90}, 40, 4));
        // The choice is set first because on_select takes it while it runs, in place of a person's
        // answer.
        session.next_choice = QString::fromStdString(path.string());
        on_select();
    }

private slots:
    void init() { session.start(QString::fromStdString(work.path().string())); }
    void cleanup() { session.stop(); }

    void result_reaches_the_gui_thread() {
        QObject receiver;
        std::optional<int> received;
        QThread* work_thread = nullptr;
        QThread* done_thread = nullptr;
        const WorkHandle handle = run_off_gui_thread<int>(
            &receiver,
            [&work_thread] {
                work_thread = QThread::currentThread();
                return 42;
            },
            [&](int value) {
                done_thread = QThread::currentThread();
                received = value;
            });
        // The wait has to run the event loop: the result is handed to this thread, and a plain
        // blocking wait would keep it from arriving.
        QTRY_VERIFY_WITH_TIMEOUT(received.has_value(), timeout_ms);
        QVERIFY(handle.finished());
        QCOMPARE(*received, 42);
        QVERIFY(work_thread != nullptr);
        QVERIFY(work_thread != QThread::currentThread());
        // The test body itself runs on the GUI thread, so currentThread() here is the thread the
        // callback must have run on.
        QCOMPARE(done_thread, QThread::currentThread());
    }

    // The kind picks what throw_kind throws, the text is what the failure must say. An int carries
    // no message, so a fixed text is expected for it.
    void exception_in_the_work_is_a_failure_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("std::exception") << "runtime_error"
                                        << "the decoder broke";
        QTest::newRow("anything else") << "int"
                                       << "unknown failure";
    }

    void exception_in_the_work_is_a_failure() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QObject receiver;
        bool done = false;
        std::optional<std::string> failure;
        run_off_gui_thread<int>(
            &receiver,
            [kind]() -> int {
                // Throws for both rows, so the return below is never reached and only satisfies
                // the declared result type. The kind is captured by copy, as the work runs on
                // another thread.
                throw_kind(kind);
                return 0;
            },
            [&done](int) { done = true; }, [&failure](const std::string& why) { failure = why; });
        QTRY_VERIFY_WITH_TIMEOUT(failure.has_value(), timeout_ms);
        QCOMPARE(QString::fromStdString(*failure), text);
        // Failure and result exclude each other: once the failure has been told, the result
        // callback must not have run.
        QVERIFY(!done);
    }

    void receiver_gone_before_the_result_is_not_called() {
        auto* receiver = new QObject;
        std::promise<void> release;
        // Holds the work back until the promise is set, so the receiver is sure to go while the
        // work runs, whatever the speed of the machine.
        std::shared_future<void> released = release.get_future().share();
        // Atomic, because a callback that came by mistake might run on another thread than this
        // one.
        std::atomic<bool> called{false};
        const WorkHandle handle = run_off_gui_thread<int>(
            receiver,
            [released] {
                released.wait();
                return 1;
            },
            [&called](int) { called = true; });
        QVERIFY(!handle.finished());
        // Deleted while the work still waits, which is why the receiver is on the heap and not a
        // local object.
        delete receiver;
        release.set_value();
        handle.wait();
        QVERIFY(handle.finished());
        // Delivers whatever the work may have queued for this thread. Without these two calls the
        // check below would hold merely because nothing had been delivered yet.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(!called.load());
    }

    void tracking_job_turns_an_exception_into_the_video_failure_data() {
        exception_in_the_work_is_a_failure_data();
    }

    void tracking_job_turns_an_exception_into_the_video_failure() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        RunInput input;
        // No test here writes this file. The run is replaced below by one that throws, so the path
        // matters only as the start of the failure text.
        input.video_path = (work / "absent.mkv").string();
        std::optional<RunResult> finished;
        TrackingJob::Sinks sinks;
        sinks.finished = [&finished](const RunResult& result) { finished = result; };
        TrackingJob job(TrackingJob::Method::differential, input, {}, sinks);
        // Must be set before start(), which would otherwise begin the job with its own run.
        job.set_run([kind](const RunCallbacks&) -> RunResult {
            throw_kind(kind);
            return {};
        });
        job.start();
        QTRY_VERIFY_WITH_TIMEOUT(finished.has_value(), timeout_ms);
        QVERIFY(job.done());
        QCOMPARE(finished->outcome, RunOutcome::failed);
        QCOMPARE(QString::fromStdString(finished->failure()),
                 QString::fromStdString(input.video_path) + ": " + text);
        QVERIFY(!finished->ok());
    }

    void editor_shows_the_newest_frames_asked_for() {
        select_video();
        on_background();
        QPointer<BackgroundEditor> editor =
            qobject_cast<BackgroundEditor*>(state().windows.value("bg_maker"));
        QVERIFY(editor);
        // Asked one after the other, faster than a preview is computed.
        slider(editor, 1)->setValue(10);
        // These changes come without a return to the event loop, so they reach the editor while
        // the preview for frame 10 is still under way.
        slider(editor, 2)->setValue(20);
        slider(editor, 3)->setValue(30);
        slider(editor, 4)->setValue(39);
        QVERIFY(editor->computing());
        // Waits for the editor to come to rest, not for a first picture: the preview for an
        // earlier choice may be finished on the way.
        QTRY_VERIFY_WITH_TIMEOUT(!editor->computing(), timeout_ms);
        const SampleFrames chosen{10, 20, 30, 39};
        QCOMPARE(editor->chosen_frames(), chosen);
        // Computes the same background directly, without the editor. A preview left over from an
        // earlier choice of frames would differ from it.
        auto expected = velt::get_bg_custom(document().video_path(), chosen);
        QVERIFY(expected.ok());
        auto picture = mat_to_image(*expected);
        QVERIFY(picture.ok());
        QCOMPARE(editor->preview()->image(), *picture);
    }

    void closing_the_editor_mid_preview_is_safe() {
        select_video();
        on_background();
        QPointer<BackgroundEditor> editor =
            qobject_cast<BackgroundEditor*>(state().windows.value("bg_maker"));
        QVERIFY(editor);
        slider(editor, 1)->setValue(12);
        QVERIFY(editor->computing());
        editor->close();
        // The QPointer turns null when the editor is destroyed, so this waits for its deletion and
        // not just for the window to hide.
        QTRY_VERIFY_WITH_TIMEOUT(editor.isNull(), timeout_ms);
        // The program goes on: a new editor computes its own preview.
        on_background();
        QPointer<BackgroundEditor> again =
            qobject_cast<BackgroundEditor*>(state().windows.value("bg_maker"));
        QVERIFY(again);
        slider(again, 2)->setValue(25);
        QTRY_VERIFY_WITH_TIMEOUT(!again->computing(), timeout_ms);
        // Only slider 2 was moved, so the other frames are the editor's own starting choice and
        // are asked from it.
        auto expected = velt::get_bg_custom(document().video_path(), again->chosen_frames());
        QVERIFY(expected.ok());
        auto picture = mat_to_image(*expected);
        QVERIFY(picture.ok());
        QCOMPARE(again->preview()->image(), *picture);
        again->close();
    }
};

QTEST_MAIN(BackgroundWorkTest)
#include "background_work_test.moc"
