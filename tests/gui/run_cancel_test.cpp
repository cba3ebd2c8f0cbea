// Cancel in the "Processing..." window of every kind of run: the window
// closes, the files the run would have written keep what they held, and the
// status bar says that nothing was written.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/common/file_io.hpp"
#include "core/track/arena_files.hpp"
#include "core/track/data_file.hpp"
#include "fixtures/arena_grid_video.hpp"
#include "fixtures/gui_helpers.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/video_fixture.hpp"
#include "gui/base/state.hpp"
#include "gui/shell/video_selection.hpp"
#include "gui/tracking/params_form.hpp"
#include "gui/tracking/process_forms.hpp"
#include "gui/widgets/compare_form.hpp"
#include "main_window_session.hpp"

namespace fs = std::filesystem;
using velt::gui::state;

namespace {

// Longest wait for a cancelled run to end. The waits that use it poll and return as soon as the
// run is over, so only a stuck run takes the whole minute.
constexpr int run_timeout_ms = 60000;

enum class Run { process, diff_process, pairwise, arenas };

// Many small frames: the run is still going when Cancel is pressed.
velt::testing::VideoRecipe long_video(int start_x) {
    velt::testing::VideoRecipe recipe;
    recipe.size = {64, 48};
    recipe.frame_count = 1500;
    // The numbers of the two legs, 700 and 800, add up to the 1500 frames. With start_x 5 the blob
    // heads for (59, 40) and then for (5, 40).
    recipe.blobs.push_back(
        {.start = {start_x, 5}, .legs = {{{64 - start_x, 40}, 700}, {{start_x, 40}, 800}}});
    return recipe;
}

// A track the run must leave as it is.
std::string earlier_track(int k) {
    // k makes the texts differ: x is 3 for k = 0 and 4 for k = 1, so a track that ended up in the
    // wrong file would fail the comparison.
    const std::string x = std::to_string(3 + k);
    return "Frames: 2\nDuration: 0.080\nVersion: v2\nFormat: {frame_n}: {x} {y} {delta, f3}\n[\n"
           "1: " +
           x + " 4 5.000\n2: " + x + " 4 0.000\n]";
}

// A missing status bar gives a text of its own, which equals neither the empty string nor the
// expected message, so the comparison fails with a readable reason.
QString status_text(QWidget* main) {
    auto* status = main->findChild<QStatusBar*>("status_bar");
    return status ? status->currentMessage() : QString("(no status bar)");
}

QPushButton* cancel_button() {
    // value() gives null when no such window is registered, and the caller then gets null instead
    // of a button.
    QWidget* loading = state().windows.value("loading");
    if (!loading) return nullptr;
    for (auto* button : loading->findChildren<QPushButton*>()) {
        if (button->text() == "Cancel") return button;
    }
    return nullptr;
}

}  // namespace

// Lets Run be a column type for addColumn and QFETCH. The macro has to stand outside any namespace
// and before those uses.
Q_DECLARE_METATYPE(Run)

class RunCancelTest : public QObject {
    Q_OBJECT

private:
    // Declared before the session, so it is destroyed after it: the folder outlives the session
    // that was started on it.
    velt::testing::TempDir work;
    velt::testing::MainWindowSession session;

    // The video of `run` with an earlier track in every file the run writes;
    // returns each file with its text.
    std::vector<std::pair<std::string, std::string>> prepare(Run run, const fs::path& video) {
        std::vector<std::pair<std::string, std::string>> files;
        if (run == Run::arenas) {
            const auto grid =
                velt::testing::write_arena_grid(video, {long_video(5), long_video(30)}, 2);
            // The stream is a temporary, so the arenas file is flushed and closed at the end of
            // this statement, before the run can read it.
            std::ofstream(velt::arenas_file_path(video.string()))
                << grid.arena_line(0, "near") << "\n"
                << grid.arena_line(1, "far") << "\n";
            for (const char* name : {"near", "far"}) {
                // files.size() is read before the new entry is added, so "near" gets
                // earlier_track(0) and "far" gets earlier_track(1).
                files.emplace_back(velt::arena_data_path(video.string(), name),
                                   velt::with_arena_lines(earlier_track(int(files.size())),
                                                          video.string(), name, grid.size));
            }
        } else {
            velt::testing::write_test_video(video, long_video(5));
            files.emplace_back(velt::fname_to_data(video.string()), earlier_track(0));
        }
        for (const auto& [path, text] : files) {
            // QVERIFY returns without a value when it fails, which this function cannot do, so it
            // sits in a lambda. A failure marks the test as failed, but the loop goes on.
            [&] { QVERIFY(velt::write_file_atomic(path, text, fs::perms(0644))); }();
        }
        return files;
    }

    // Opens the run's form from the menu, fills it and starts the run.
    void start(Run run) {
        if (run == Run::pairwise) {
            velt::testing::choose("Pairwise", "Process");
            auto* form = velt::testing::visible_form<velt::gui::CompareForm>();
            QVERIFY(form);
            QTest::mouseClick(form->compare_button(), Qt::LeftButton);
            return;
        }
        velt::testing::choose("File", run == Run::diff_process ? "Diff. Process" : "Process");
        auto* form = velt::testing::visible_form<velt::gui::ParamsForm>();
        // A failure here leaves only start(). The test then goes on to its own check that a Cancel
        // button exists.
        QVERIFY(form);
        form->findChild<QLineEdit*>("threshold")->setText("0.25");
        form->findChild<QLineEdit*>("blur")->setText("3");
        // This field is optional, unlike the two above: it is filled only if the form has it.
        if (auto* buffer = form->findChild<QLineEdit*>("buffer")) buffer->setText("2");
        QTest::mouseClick(form->ok_button(), Qt::LeftButton);
    }

private slots:
    void init() { session.start(QString::fromStdString(work.path().string())); }

    void cleanup() {
        // A test that fails before its own Cancel can leave a run going. It is cancelled and
        // waited for here, so that the session is not stopped under it.
        if (velt::gui::tracking_running()) {
            if (QPushButton* cancel = cancel_button()) cancel->click();
            QTRY_VERIFY_WITH_TIMEOUT(!velt::gui::tracking_running(), run_timeout_ms);
        }
        session.stop();
    }

    void cancel_says_that_nothing_was_written_data() {
        QTest::addColumn<Run>("run");
        QTest::addColumn<QString>("name");
        QTest::newRow("File > Process") << Run::process << "process";
        QTest::newRow("File > Diff. Process") << Run::diff_process << "diff";
        QTest::newRow("Pairwise > Process") << Run::pairwise << "pairwise";
        // Same menu command as the first row. The difference comes from prepare(), which writes an
        // arenas file for the video and two data files instead of one.
        QTest::newRow("File > Process over arenas") << Run::arenas << "arenas";
    }

    void cancel_says_that_nothing_was_written() {
        QFETCH(Run, run);
        QFETCH(QString, name);
        // The rows share one folder, so the video is named after its row, and no row meets the
        // files of another.
        const fs::path video = work / (name.toStdString() + ".mkv");
        const auto files = prepare(run, video);
        session.next_choice = QString::fromStdString(video.string());
        velt::gui::on_select();
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        // The status bar starts out empty, so the message found after the cancel cannot be an old
        // one.
        QCOMPARE(status_text(session.main_window()), QString());

        start(run);
        QPushButton* cancel = cancel_button();
        QVERIFY(cancel);
        // Were the run already over, the cancel would have nothing to stop and the checks below
        // would prove nothing.
        QVERIFY(velt::gui::tracking_running());
        QTest::mouseClick(cancel, Qt::LeftButton);
        // The click only asks for the end of the run. This wait keeps the event loop turning until
        // the run has really stopped, and only then are the files read.
        QTRY_VERIFY_WITH_TIMEOUT(!velt::gui::tracking_running(), run_timeout_ms);

        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        QCOMPARE(status_text(session.main_window()), QString("Cancelled: nothing written"));
        for (const auto& [path, earlier] : files) {
            auto text = velt::read_file(path);
            QVERIFY2(text.ok(), text.error().c_str());
            QCOMPARE(*text, earlier);
        }
        // This file did not exist before the run, so it is not in `files` and needs a check of its
        // own.
        QVERIFY(!fs::exists(work / (name.toStdString() + ".uncertain.csv")));
    }
};

QTEST_MAIN(RunCancelTest)
#include "run_cancel_test.moc"
