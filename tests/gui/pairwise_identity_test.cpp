// Pairwise > Process with "Keep identities through contacts": the animals
// keep their identities by motion, exactly as velt-track --identity motion.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QtTest>
#include <atomic>
#include <filesystem>
#include <sstream>

#include "cli/velt_track.hpp"
#include "core/common/file_io.hpp"
#include "core/track/coordinate_reader.hpp"
#include "core/track/data_file.hpp"
#include "core/tracking/uncertain_report.hpp"
#include "fixtures/gui_helpers.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/video_fixture.hpp"
#include "gui/base/document.hpp"
#include "gui/base/state.hpp"
#include "gui/shell/video_selection.hpp"
#include "gui/tracking/process_forms.hpp"
#include "gui/widgets/compare_form.hpp"
#include "main_window_session.hpp"

namespace fs = std::filesystem;
using velt::gui::CompareForm;
using velt::gui::state;

namespace {

// An upper limit, not a delay: the waiting macros poll and go on as soon as their condition holds,
// so a long limit costs time only when a run hangs.
constexpr int run_timeout_ms = 60000;

// Two animals that walk towards each other on one line and pass through
// each other halfway.
velt::testing::VideoRecipe two_passing() {
    // Both animals keep to y = 36 and cover 100 pixels in 30 frames, a little over 3 pixels a
    // frame. They meet near x = 60 halfway through, and that contact is what makes identities
    // doubtful.
    velt::testing::VideoRecipe recipe;
    recipe.size = {120, 72};
    recipe.frame_count = 30;
    recipe.blobs.push_back({.start = {10, 36}, .legs = {{{110, 36}, 30}}});
    recipe.blobs.push_back({.start = {110, 36}, .legs = {{{10, 36}, 30}}});
    return recipe;
}

// A file that cannot be read gives an empty string, so two missing files would compare equal.
// Check the content of one side before comparing it with another.
QString file_text(const std::string& path) {
    auto text = velt::read_file(path);
    return text.ok() ? QString::fromStdString(*text) : QString();
}

QString status_text(QWidget* main) {
    auto* status = main->findChild<QStatusBar*>("status_bar");
    // The text in brackets makes a missing bar readable in the failure message of a comparison.
    return status ? status->currentMessage() : QString("(no status bar)");
}

}  // namespace

// The folder is shared by all tests, and the data file and the list of uncertain stretches are
// named after the video. Each test therefore uses a video name of its own: pass, apart and both.
class PairwiseIdentityTest : public QObject {
    Q_OBJECT

private:
    velt::testing::TempDir work;
    velt::testing::MainWindowSession session;

    // Pairwise > Process, the box checked or not, Compare, to the run's end.
    void process(bool keep_identities) {
        velt::testing::menu_action("Pairwise", "Process")->trigger();
        auto* form = velt::testing::visible_form<CompareForm>();
        QVERIFY(form);
        auto* keep = form->findChild<QCheckBox*>("keep_identities");
        // A click toggles the box, so it is made only when the box is not yet as wanted. The
        // helper then works whatever state the form opens in.
        if (keep->isChecked() != keep_identities) QTest::mouseClick(keep, Qt::LeftButton);
        QTest::mouseClick(form->compare_button(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!velt::gui::tracking_running(), run_timeout_ms);
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
    }

private slots:
    void init() { session.start(QString::fromStdString(work.path().string())); }

    void cleanup() {
        // A test that failed early may leave its run going; the session is stopped only after that
        // run has ended.
        QTRY_VERIFY_WITH_TIMEOUT(!velt::gui::tracking_running(), run_timeout_ms);
        session.stop();
    }

    void checked_box_tracks_like_velt_track_by_motion() {
        const auto video = velt::testing::write_test_video(work / "pass.mkv", two_passing());
        // The session answers the file dialog with this path, so it has to be set before the
        // selection asks for one.
        session.next_choice = QString::fromStdString(video.path().string());
        velt::gui::on_pairwise_select();
        velt::testing::menu_action("Pairwise", "Process")->trigger();
        auto* form = velt::testing::visible_form<CompareForm>();
        QVERIFY(form);
        auto* keep = form->findChild<QCheckBox*>("keep_identities");
        QVERIFY(keep);
        QCOMPARE(keep->text(), QString("Keep identities through contacts"));
        // The box starts unchecked: keeping identities by motion is something the person asks for.
        QVERIFY(!keep->isChecked());
        QTest::mouseClick(keep, Qt::LeftButton);
        QVERIFY(keep->isChecked());
        QTest::mouseClick(form->compare_button(), Qt::LeftButton);
        // The form closes while the tracking goes on, so closing and finishing are waited for one
        // after the other.
        QTRY_VERIFY(!velt::testing::visible_form<CompareForm>());
        QTRY_VERIFY_WITH_TIMEOUT(!velt::gui::tracking_running(), run_timeout_ms);
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));

        const QString written = file_text(velt::fname_to_data(video.path().string()));
        // The newline in front ties the match to a whole line, and the text after it requires that
        // the first block begins with frame 1.
        QVERIFY(written.contains("\nAnimals: 2\n[\n1: "));
        const QString list = file_text((work / "pass.uncertain.csv").string());
        // The heading line is checked first, so that the comparison of the two lists further down
        // cannot pass with both of them missing.
        QVERIFY(list.startsWith("animal,first_frame,last_frame,reason\n"));

        const fs::path copy = work / "pass-cli.mkv";
        // The command names its output after its input. Running it on a copy keeps it from writing
        // over the files it is compared with.
        fs::copy_file(video.path(), copy);
        std::ostringstream out;
        std::ostringstream err;
        const std::atomic<bool> interrupt{false};
        // The animal count and the rule are given outright; nothing else is set, so every other
        // setting of the form has to match the command's own default.
        const std::vector<std::string> args{"--quiet",    "--animals", "2",
                                            "--identity", "motion",    copy.string()};
        QCOMPARE(velt::cli::run_velt_track(args, out, err, interrupt, false),
                 velt::cli::exit_tracked);
        // The texts must be equal to the last character, although the two videos have different
        // names. Nothing taken from the file name may therefore enter the data file.
        QCOMPARE(file_text(velt::fname_to_data(copy.string())), written);
        QCOMPARE(file_text((work / "pass-cli.uncertain.csv").string()), list);

        // Pairwise > Edit by Time selects the listed stretches one by one.
        const auto stretches = velt::parse_uncertain(list.toStdString());
        // front() below needs at least one stretch. An empty list would mean that the crossing was
        // not noticed as uncertain.
        QVERIFY(!stretches.empty());
        const velt::UncertainStretch& listed = stretches.front();
        velt::testing::menu_action("Pairwise", "Edit by Time")->trigger();
        QWidget* editor = state().windows.value("time_edit_mul");
        QVERIFY(editor);
        // A stretch belongs to one animal, so that animal is chosen before the button is pressed.
        editor->findChild<QComboBox*>("animal")->setCurrentText(QString::number(listed.animal));
        auto* next = editor->findChild<QPushButton*>("next_uncertain");
        QVERIFY(next);
        QCOMPARE(next->text(), QString("Next Uncertain"));
        QTest::mouseClick(next, Qt::LeftButton);
        const auto track =
            velt::get_coordinates_mul(velt::gui::document().data_text(), listed.animal);
        auto* start = editor->findChild<QSlider*>("start");
        auto* end = editor->findChild<QSlider*>("end");
        // The sliders hold positions in the animal's track, not frame numbers, so the frame is
        // looked up through the track.
        QCOMPARE(track.at(static_cast<size_t>(start->value())).Frame_N, listed.first_frame);
        // The end slider stands one past the last selected position, hence the minus 1. With start
        // 4 and end 7, positions 4, 5 and 6 are selected.
        QCOMPARE(track.at(static_cast<size_t>(end->value()) - 1).Frame_N, listed.last_frame);
    }

    void next_uncertain_says_when_nothing_is_listed() {
        const auto video = velt::testing::write_test_video(work / "apart.mkv", two_passing());
        session.next_choice = QString::fromStdString(video.path().string());
        velt::gui::on_pairwise_select();
        velt::testing::menu_action("Pairwise", "Process")->trigger();
        auto* form = velt::testing::visible_form<CompareForm>();
        QVERIFY(form);
        // The box is left unchecked here, so the run goes by the nearest rule. Although these
        // animals cross as well, that rule writes no list.
        QTest::mouseClick(form->compare_button(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!velt::gui::tracking_running(), run_timeout_ms);
        QVERIFY(!fs::exists(work / "apart.uncertain.csv"));
        velt::testing::menu_action("Pairwise", "Edit by Time")->trigger();
        QWidget* editor = state().windows.value("time_edit_mul");
        QVERIFY(editor);
        QTest::mouseClick(editor->findChild<QPushButton*>("next_uncertain"), Qt::LeftButton);
        // The answer appears in the label of the start frame; the sliders have no stretch to move
        // to.
        QCOMPARE(editor->findChild<QLabel*>("start_frame")->text(), QString("No uncertain frames"));
    }

    // A later run by the nearest rule deletes the uncertain list; Ctrl+Z
    // brings back the list with the track it belongs to, named after the
    // menu item, and Ctrl+Shift+Z deletes it again.
    void undo_brings_back_the_uncertain_list_of_the_track() {
        const auto video = velt::testing::write_test_video(work / "both.mkv", two_passing());
        session.next_choice = QString::fromStdString(video.path().string());
        velt::gui::on_pairwise_select();
        // Qt passes shortcuts only to a window that is shown, so this comes before the first
        // press_z().
        session.main_window()->show();
        const std::string data = velt::fname_to_data(video.path().string());
        const fs::path list = work / "both.uncertain.csv";
        process(true);
        // Both texts are read now, because the second run writes to the same data file and removes
        // the list.
        const QString kept_data = file_text(data);
        const QString kept_list = file_text(list.string());
        QVERIFY(!velt::parse_uncertain(kept_list.toStdString()).empty());
        process(false);
        const QString nearest_data = file_text(data);
        // If both rules gave the same track, the comparisons after the undo would prove nothing.
        QVERIFY(nearest_data != kept_data);
        QVERIFY(!fs::exists(list));

        // One step back has to restore three things together: the data file, the list beside it
        // and the text the document holds in memory.
        session.press_z(Qt::ControlModifier);
        QCOMPARE(status_text(session.main_window()), QString("Undone: Process"));
        QCOMPARE(file_text(data), kept_data);
        QVERIFY(fs::exists(list));
        QCOMPARE(file_text(list.string()), kept_list);
        // The document is compared too, since the editor opened next works from its text and not
        // from the disk.
        QCOMPARE(QString::fromStdString(velt::gui::document().data_text()), kept_data);

        // Edit by Time finds the listed stretch of the track brought back.
        const velt::UncertainStretch listed =
            velt::parse_uncertain(kept_list.toStdString()).front();
        velt::testing::menu_action("Pairwise", "Edit by Time")->trigger();
        QWidget* editor = state().windows.value("time_edit_mul");
        QVERIFY(editor);
        editor->findChild<QComboBox*>("animal")->setCurrentText(QString::number(listed.animal));
        QTest::mouseClick(editor->findChild<QPushButton*>("next_uncertain"), Qt::LeftButton);
        // Pressing the button must lead to a stretch again, which shows that the editor uses the
        // restored list and not the state left by the second run.
        QVERIFY(editor->findChild<QLabel*>("start_frame")->text() != "No uncertain frames");
        const auto track =
            velt::get_coordinates_mul(velt::gui::document().data_text(), listed.animal);
        const int start = editor->findChild<QSlider*>("start")->value();
        QCOMPARE(track.at(static_cast<size_t>(start)).Frame_N, listed.first_frame);
        editor->close();

        // Redo returns to the result of the second run, where the data file is the nearest one and
        // the list is gone.
        session.press_z(Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(status_text(session.main_window()), QString("Redone: Process"));
        QCOMPARE(file_text(data), nearest_data);
        QVERIFY(!fs::exists(list));
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
    }
};

QTEST_MAIN(PairwiseIdentityTest)
#include "pairwise_identity_test.moc"
