// The Pairwise menu as a person uses it: Process tracks several animals
// through the "Pairwise Time" form, Distance and Multi-Distance report how
// far apart two animals were.
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <atomic>
#include <filesystem>
#include <sstream>

#include "cli/velt_track.hpp"
#include "core/analysis/track_image.hpp"
#include "core/common/file_io.hpp"
#include "core/track/coordinate_reader.hpp"
#include "core/track/data_file.hpp"
#include "core/vid/background.hpp"
#include "fixtures/arena_video.hpp"
#include "fixtures/gui_helpers.hpp"
#include "fixtures/resting_animal_video.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/video_fixture.hpp"
#include "gui/base/document.hpp"
#include "gui/base/image_canvas.hpp"
#include "gui/base/main_widgets.hpp"
#include "gui/base/state.hpp"
#include "gui/shell/video_selection.hpp"
#include "gui/tracking/process_forms.hpp"
#include "gui/vid/ghost_notice.hpp"
#include "gui/widgets/compare_form.hpp"
#include "gui/widgets/path_picker.hpp"
#include "main_window_session.hpp"
#include "picture_checks.hpp"

using namespace velt::gui;
namespace fs = std::filesystem;

namespace {

// One limit for every wait on a background run. It is reached only when something hangs, so a slow
// machine does not make the tests fail.
constexpr int run_timeout_ms = 60000;

// Two animals in their own halves of the arena, never resting.
velt::testing::VideoRecipe two_animals() {
    // The first animal stays between y = 15 and 25, the second between 65 and 75, so they never
    // touch and their identities are never in doubt. The two legs of 20 frames fill all 40 frames,
    // which keeps both moving to the end; an animal that rests can become part of the background.
    velt::testing::VideoRecipe recipe;
    recipe.size = {120, 90};
    recipe.frame_count = 40;
    recipe.blobs.push_back({.start = {10, 15}, .legs = {{{110, 15}, 20}, {{60, 25}, 20}}});
    recipe.blobs.push_back({.start = {110, 75}, .legs = {{{10, 75}, 20}, {{60, 65}, 20}}});
    return recipe;
}

QAction* pairwise_item(const QString& name) { return velt::testing::menu_action("Pairwise", name); }

// Gives null when no such form is on screen, so tests use it both to fetch the form and to wait
// until it has closed.
CompareForm* open_form() { return velt::testing::visible_form<CompareForm>(); }

// A row without a label adds an empty string instead of being skipped, so positions stay those of
// the form. That is where the last, empty entry of the Process form comes from.
QStringList row_labels(CompareForm* form) {
    QStringList labels;
    auto* rows = form->findChild<QFormLayout*>();
    for (int i = 0; i < rows->rowCount(); ++i) {
        auto* item = rows->itemAt(i, QFormLayout::LabelRole);
        auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
        labels << (label ? label->text() : QString());
    }
    return labels;
}

QLineEdit* field(CompareForm* form, const char* name) { return form->findChild<QLineEdit*>(name); }

// Only visible windows count: a closed one can remain among the top-level widgets until it is
// deleted.
QList<QWidget*> visible_windows(const QString& title) {
    QList<QWidget*> found;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == title) found << w;
    }
    return found;
}

// Anything but exactly one window gives a sentence such as "0 Average distance windows". A
// comparison then fails with a readable text instead of using a window that is not there.
QString average_distance() {
    const auto windows = visible_windows("Average distance");
    if (windows.size() != 1) return QString("%1 Average distance windows").arg(windows.size());
    return windows.front()->findChild<QPlainTextEdit*>("output_text")->toPlainText();
}

// Returns an empty string for a file that cannot be read, so a test looks for some expected
// content before it compares two files.
QString file_text(const std::string& path) {
    auto text = velt::read_file(path);
    return text.ok() ? QString::fromStdString(*text) : QString();
}

// A data file of one animal: (x, y) for each line.
std::string single_data(const std::vector<cv::Point>& points, const std::string& calibration = "") {
    // The calibration goes between the duration and the version and brings its own line ends, as
    // in "Coefficient: 0.1\nUnits: cm\n". Left empty, the distances come out in pixels.
    return "Frames: 10\nDuration: 0.400\n" + calibration +
           "Version: v2\nFormat: {frame_n}: {x} {y} {delta, f3}\n[\n" +
           velt::testing::coordinate_lines(points) + "\n]";
}

// Points one pixel apart along a horizontal line: row(3, 10) gives (0, 10), (1, 10) and (2, 10).
// Two rows of different y are thus equally far apart at each shared position, which makes the
// expected averages easy to work out.
std::vector<cv::Point> row(int length, int y) {
    std::vector<cv::Point> points;
    for (int i = 0; i < length; ++i) points.push_back({i, y});
    return points;
}

}  // namespace

// Most tests follow one path: write a video or a data file into the work folder, select it so that
// the document holds it, open a Pairwise form from the menu, fill it in and press Compare. Process
// then runs in the background and has to be waited for, while the distance forms give their result
// or message without such a wait. The folder is kept between tests, so each uses file names of its
// own.
class PairwiseTest : public QObject {
    Q_OBJECT

private:
    velt::testing::TempDir work;
    velt::testing::MainWindowSession session;

    velt::testing::TestVideo make_video(const std::string& name) {
        return velt::testing::write_test_video(work / name, two_animals());
    }

    // Opens a video as the Pairwise selection does, with the dialog's answer set beforehand. Its
    // check returns from this helper only, so after a failure the test itself goes on.
    void select(const fs::path& video) {
        session.next_choice = QString::fromStdString(video.string());
        on_pairwise_select();
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
    }

    // This returns when no run is going, whether it succeeded, failed or was cancelled. Callers
    // look at session.errors() afterwards to tell these apart.
    void wait_for_the_run() { QTRY_VERIFY_WITH_TIMEOUT(!tracking_running(), run_timeout_ms); }

    // value() looks the canvas up without adding an empty entry to the shared map, as the index
    // operator could.
    static QImage display_image() { return state().canvas_images.value("display")->image(); }

private slots:
    void init() { session.start(QString::fromStdString(work.path().string())); }

    void cleanup() {
        // A test that failed halfway may leave a run behind. Its loading window is closed and the
        // run waited for, so that the session does not stop while tracking is still at work.
        if (tracking_running()) {
            if (QWidget* loading = state().windows.value("loading")) loading->close();
            wait_for_the_run();
        }
        session.stop();
    }

    void process_form_opens_with_the_current_video_and_its_defaults() {
        const auto video = make_video("opens.mkv");
        select(video.path());
        pairwise_item("Process")->trigger();
        CompareForm* form = open_form();
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QString("Pairwise Time"));
        // Either property will do: what matters is that the form blocks the main window while it
        // is open.
        QVERIFY(form->isModal() || form->windowModality() != Qt::NonModal);
        QCOMPARE(form->parentWidget(), session.main_window());
        // The last row has no label, because a check box carries its own text.
        QCOMPARE(row_labels(form),
                 (QStringList{"Video:", "Threshold:", "Animal Count:", "Blur Strength:", ""}));
        auto* picker = form->findChild<PathPicker*>();
        QVERIFY(picker);
        QCOMPARE(picker->text(), QString::fromStdString(video.path().string()));
        QCOMPARE(picker->button()->text(), QString("?"));
        // An empty threshold is a valid entry and not a missing one: the tests below press Compare
        // with it and the run goes through.
        QCOMPARE(field(form, "threshold")->text(), QString());
        QCOMPARE(field(form, "animals")->text(), QString("2"));
        QCOMPARE(field(form, "blur")->text(), QString("6"));
        QCOMPARE(form->compare_button()->text(), QString("Compare"));
        QCOMPARE(form->cancel_button()->text(), QString("Cancel"));

        // "?" takes a path from the file dialog; a cancelled dialog changes nothing.
        session.next_choice = "/elsewhere/other.avi";
        QTest::mouseClick(picker->button(), Qt::LeftButton);
        QCOMPARE(picker->text(), QString("/elsewhere/other.avi"));
        // The text shown and the path handed on have to agree after a choice.
        QCOMPARE(picker->path(), QString("/elsewhere/other.avi"));
        // The file dialog belongs to the main window, not to the form that asked for it.
        QCOMPARE(session.open_dialogs.last().parent, session.main_window());
        session.next_choice.clear();
        QTest::mouseClick(picker->button(), Qt::LeftButton);
        QCOMPARE(picker->text(), QString("/elsewhere/other.avi"));

        QTest::mouseClick(form->cancel_button(), Qt::LeftButton);
        QTRY_VERIFY(!open_form());
        QVERIFY(!tracking_running());
        // Opening and cancelling the form must leave no data file beside the video.
        QVERIFY(!fs::exists(velt::fname_to_data(video.path().string())));
    }

    void compare_tracks_the_animals_like_velt_track_and_draws_them() {
        const auto video = make_video("compare.mkv");
        select(video.path());
        pairwise_item("Process")->trigger();
        CompareForm* form = open_form();
        QVERIFY(form);
        // Nothing was typed, so the run uses the values the form opened with: no threshold, two
        // animals and a blur of 6.
        QTest::mouseClick(form->compare_button(), Qt::LeftButton);
        QTRY_VERIFY(!open_form());
        QWidget* loading = state().windows.value("loading");
        QVERIFY(loading);
        QCOMPARE(loading->windowTitle(), QString("Processing..."));
        wait_for_the_run();
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));

        const std::string data_path = velt::fname_to_data(video.path().string());
        const QString written = file_text(data_path);
        // A file of several animals is marked "v2-m"; the single tracks built by single_data() say
        // "v2".
        QVERIFY(written.contains("\nVersion: v2-m\n"));
        QVERIFY(written.contains("\nAnimals: 2\n[\n1: "));
        // The video tracked is the current one, so the document has to hold the new text as well,
        // without being selected again.
        QCOMPARE(QString::fromStdString(document().data_text()), written);
        QVERIFY(document().data_flag());
        // The label shows the header of the file: everything before the line with the first
        // opening bracket.
        QCOMPARE(state().labels.value("vars")->text(), written.left(written.indexOf("\n[\n")));
        // The track view shows animal 1's lines.
        const auto first = velt::get_coordinates_mul(written.toStdString(), 1);
        // The video has 40 frames and the track 40 entries, so the first animal was found in each
        // of them.
        QCOMPARE(first.size(), size_t{40});
        QVERIFY(track_view()->toPlainText().startsWith("1: "));

        // The display shows both animals' paths over the background.
        velt::BackgroundCache own;
        auto background = velt::get_bg_mul(own, video.path().string());
        QVERIFY(background.ok());
        auto drawing = velt::draw_tracks(*background, velt::read_all_blocks(written.toStdString()));
        QVERIFY(drawing.ok());
        // The display holds a QImage, so it is turned into the channel order of OpenCV before the
        // pixels are compared with the drawing.
        QVERIFY(velt::testing::same_picture(velt::testing::to_bgr(display_image()), *drawing));

        // velt-track --animals 2 writes the very same file.
        const fs::path copy = work / "compare-cli.mkv";
        // A copy under another name gives the command its own data file, and the one written
        // through the form stays as it was.
        fs::copy_file(video.path(), copy);
        std::ostringstream out;
        std::ostringstream err;
        const std::atomic<bool> interrupt{false};
        // Neither threshold nor blur is passed on. The files can be equal only if the defaults of
        // the form and of the command are the same, so changing one means changing the other.
        const std::vector<std::string> args{"--quiet", "--animals", "2", copy.string()};
        QCOMPARE(velt::cli::run_velt_track(args, out, err, interrupt, false),
                 velt::cli::exit_tracked);
        QCOMPARE(file_text(velt::fname_to_data(copy.string())), written);
    }

    void cancel_stops_the_run_and_writes_nothing() {
        // Many small frames: the run is still going when Cancel is pressed.
        velt::testing::VideoRecipe recipe;
        // The legs of 700 and 800 frames add up to the 1500 of the video, so both animals move all
        // the way through.
        recipe.size = {64, 48};
        recipe.frame_count = 1500;
        recipe.blobs.push_back({.start = {5, 5}, .legs = {{{60, 40}, 700}, {{5, 40}, 800}}});
        recipe.blobs.push_back({.start = {60, 5}, .legs = {{{5, 40}, 700}, {{60, 40}, 800}}});
        const auto video = velt::testing::write_test_video(work / "long.mkv", recipe);
        select(video.path());
        pairwise_item("Process")->trigger();
        CompareForm* form = open_form();
        QVERIFY(form);
        QTest::mouseClick(form->compare_button(), Qt::LeftButton);
        QWidget* loading = state().windows.value("loading");
        QVERIFY(loading);
        QPushButton* cancel = nullptr;
        // The button is found by the text a person reads, which is "Cancel" because this session
        // runs in English.
        for (auto* button : loading->findChildren<QPushButton*>()) {
            if (button->text() == "Cancel") cancel = button;
        }
        QVERIFY(cancel);
        // Shows that the click meets a live run; after a finished one the checks below would say
        // nothing about cancelling.
        QVERIFY(tracking_running());
        QTest::mouseClick(cancel, Qt::LeftButton);
        wait_for_the_run();
        // Stopping a run on request is not a failure, so no error may be reported.
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        QVERIFY(!fs::exists(velt::fname_to_data(video.path().string())));
        // The document stays empty as well: a part of a track is neither written nor shown.
        QCOMPARE(document().data_text(), std::string());
    }

    void counts_and_blurs_below_one_are_refused_with_the_form_kept() {
        const auto video = make_video("refused.mkv");
        select(video.path());
        // The first three members go into the fields as typed. The last is a fragment the one
        // error message has to contain, so the rest of its wording may change.
        struct Typed {
            const char* threshold;
            const char* animals;
            const char* blur;
            const char* says;
        };
        // Zero is refused for count and blur, and so is a text that is no number. A blank blur is
        // refused too, while a blank threshold is accepted in the first four cases. A decimal
        // comma is not read as a point, and 25 is not taken as a percentage: the range ends at 1.
        for (const Typed& typed :
             {Typed{"", "0", "6", "animal count"}, Typed{"", "2", "0", "Blur radius"},
              Typed{"", "two", "6", "Animal Count \"two\""},
              Typed{"", "2", "", "Blur Strength \"\""}, Typed{"0,3", "2", "6", "Threshold \"0,3\""},
              Typed{"25", "2", "6", "Threshold must be a number from 0 to 1 (0.25 for 25 %)"},
              Typed{"-0.1", "2", "6", "Threshold must be a number from 0 to 1"}}) {
            pairwise_item("Process")->trigger();
            CompareForm* form = open_form();
            QVERIFY(form);
            // All three fields are set in each round, so no case depends on the defaults or on
            // what the round before had typed.
            field(form, "threshold")->setText(typed.threshold);
            field(form, "animals")->setText(typed.animals);
            field(form, "blur")->setText(typed.blur);
            QTest::mouseClick(form->compare_button(), Qt::LeftButton);
            const QStringList errors = velt::testing::texts_of(session.take_errors());
            // Exactly one message in each round also means that take_errors() has emptied the
            // list, or the second round would find two.
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors[0].contains(typed.says), qPrintable(errors[0]));
            // The form stays with what was typed, and nothing runs.
            QCOMPARE(open_form(), form);
            QCOMPARE(field(form, "animals")->text(), QString(typed.animals));
            QCOMPARE(field(form, "blur")->text(), QString(typed.blur));
            QVERIFY(!tracking_running());
            // The form is closed before the next round, so that open_form() finds the new one and
            // not this one.
            QTest::mouseClick(form->cancel_button(), Qt::LeftButton);
            QTRY_VERIFY(!open_form());
        }
        // Checked once after all cases: a file written by any of them would still be there.
        QVERIFY(!fs::exists(velt::fname_to_data(video.path().string())));
    }

    void a_typed_video_is_tracked_while_the_current_one_stays() {
        const auto current = make_video("current.mkv");
        const auto other = make_video("other.mkv");
        select(current.path());
        pairwise_item("Process")->trigger();
        CompareForm* form = open_form();
        QVERIFY(form);
        // The path is typed straight into the field, without the file dialog, so only the form
        // knows of this video and the selection does not change.
        form->findChild<PathPicker*>()->entry()->setText(
            QString::fromStdString(other.path().string()));
        field(form, "animals")->setText("3");
        QTest::mouseClick(form->compare_button(), Qt::LeftButton);
        wait_for_the_run();
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));

        const QString written = file_text(velt::fname_to_data(other.path().string()));
        QVERIFY2(written.contains("\nAnimals: 3\n"), qPrintable(written));
        // The video shows two animals, yet the file has a block for each of the three asked for.
        // The count of blocks follows the form and not what was found.
        QCOMPARE(velt::read_all_blocks(written.toStdString()).size(), size_t{3});
        // The current video has no data file: its data stays empty.
        QVERIFY(!fs::exists(velt::fname_to_data(current.path().string())));
        // The result belongs to the other video, so it must not be loaded into the document of the
        // current one.
        QCOMPARE(document().data_text(), std::string());
        QVERIFY(!document().data_flag());
    }

    void process_tells_of_an_animal_resting_in_the_background() {
        const auto video = velt::testing::write_test_video(
            work / "resting.mkv", velt::testing::resting_animal_recipe({120, 90}, 40, 4));
        select(video.path());
        pairwise_item("Process")->trigger();
        CompareForm* form = open_form();
        QVERIFY(form);
        field(form, "animals")->setText("1");
        QTest::mouseClick(form->compare_button(), Qt::LeftButton);
        wait_for_the_run();
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        // The notice may appear after the run has ended, so it has a wait of its own.
        QTRY_COMPARE_WITH_TIMEOUT(visible_windows("Background").size(), 1, run_timeout_ms);
        auto* notice = qobject_cast<QMessageBox*>(visible_windows("Background").front());
        QVERIFY(notice);
        QCOMPARE(notice->objectName(), QString("ghost_notice"));
        // The notice must not block the program: the person can go on working with the track while
        // it is open.
        QCOMPARE(notice->windowModality(), Qt::NonModal);
        auto checked = velt::background_with_check(video.path().string(), {});
        // The result is asked for success before its ghost is looked at, and the ghost has to be
        // there before it is used below.
        QVERIFY(checked.ok() && checked->ghost);
        // The expected text is built from the same check and the same function as the program's.
        // This ties the notice to the right video and finding without repeating its wording.
        QCOMPARE(notice->text(), ghost_notice_text(video.path().string(), *checked->ghost));
    }

    void animal_id_offers_every_animal_of_the_latest_run() {
        const auto video = make_video("counts.mkv");
        select(video.path());
        QComboBox* animal = state().animal_select;
        QVERIFY(animal);
        // The order matters twice: going from one animal to three shows that the list grows with a
        // later run, and it leaves three animals for the part after the loop.
        for (const char* count : {"1", "3"}) {
            pairwise_item("Process")->trigger();
            CompareForm* form = open_form();
            QVERIFY(form);
            field(form, "animals")->setText(count);
            QTest::mouseClick(form->compare_button(), Qt::LeftButton);
            wait_for_the_run();
            QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
            QStringList offered;
            for (int i = 0; i < animal->count(); ++i) offered << animal->itemText(i);
            const QStringList expected =
                QString(count) == "1" ? QStringList{"1"} : QStringList{"1", "2", "3"};
            QCOMPARE(offered, expected);
            // A new run puts the choice back on the first animal, which exists whatever the count.
            QCOMPARE(animal->currentText(), QString("1"));
        }
        // Another animal can be chosen, and the track view shows its lines.
        animal->setCurrentIndex(1);
        // Splitting at each opening bracket leaves the header in part 0, so part n holds animal n.
        // Three animals therefore give four parts.
        const QStringList blocks = QString::fromStdString(document().data_text()).split("[\n");
        QCOMPARE(blocks.size(), 4);
        const QString first_line = blocks[2].section('\n', 0, 0);
        // Every text starts with an empty one, so a missing line would let the next check pass
        // without meaning. A block with no coordinates could also begin with its closing bracket.
        QVERIFY(!first_line.isEmpty() && first_line != "]");
        QVERIFY2(track_view()->toPlainText().startsWith(first_line),
                 qPrintable(first_line + " / " + track_view()->toPlainText().left(80)));
    }

    void distance_compares_two_videos_in_the_first_ones_units() {
        // Two single-animal videos, 30 pixels apart throughout.
        const auto one = velt::testing::write_arena(
            work.path(), single_data(row(100, 10), "Coefficient: 0.1\nUnits: cm\n"), "one");
        const auto two = velt::testing::write_arena(work.path(), single_data(row(100, 40)), "two");
        pairwise_item("Distance")->trigger();
        CompareForm* form = open_form();
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QString("Pairwise Time"));
        QCOMPARE(row_labels(form), (QStringList{"Parts:", "Video 1:", "Video 2:"}));
        QCOMPARE(field(form, "parts")->text(), QString());
        const auto pickers = form->findChildren<PathPicker*>();
        QCOMPARE(pickers.size(), 2);
        QVERIFY(pickers[0]->text().isEmpty() && pickers[1]->text().isEmpty());
        // The animals are 30 pixels apart at each shared frame, so the average does not depend on
        // how many samples are taken or where they fall.
        field(form, "parts")->setText("4");
        pickers[0]->entry()->setText(QString::fromStdString(one.video.string()));
        pickers[1]->entry()->setText(QString::fromStdString(two.video.string()));
        QTest::mouseClick(form->compare_button(), Qt::LeftButton);
        QTRY_VERIFY(!open_form());
        QCOMPARE(average_distance(), QString("3.000 cm"));
    }

    void distance_reports_a_parts_value_that_is_no_number_and_a_missing_track() {
        const auto one = velt::testing::write_arena(work.path(), single_data(row(10, 10)), "one");
        pairwise_item("Distance")->trigger();
        CompareForm* form = open_form();
        QVERIFY(form);
        field(form, "parts")->setText("four");
        auto pickers = form->findChildren<PathPicker*>();
        // Both fields name the same video, so the distance can only be 0 wherever it is sampled.
        pickers[0]->entry()->setText(QString::fromStdString(one.video.string()));
        pickers[1]->entry()->setText(QString::fromStdString(one.video.string()));
        QTest::mouseClick(form->compare_button(), Qt::LeftButton);
        QStringList errors = velt::testing::texts_of(session.take_errors());
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains("Parts \"four\" is not a number"), qPrintable(errors[0]));
        // The message about Parts does not stop the calculation, and a distance is still shown. It
        // is in pixels because the track has no calibration.
        QCOMPARE(average_distance(), QString("0.000 pix"));
        // These windows are closed so that the last check of this test can only find one opened by
        // the second half.
        for (QWidget* w : visible_windows("Average distance")) w->close();

        // Video 2 has no data file: a message, not a number.
        pairwise_item("Distance")->trigger();
        form = open_form();
        QVERIFY(form);
        field(form, "parts")->setText("3");
        pickers = form->findChildren<PathPicker*>();
        pickers[0]->entry()->setText(QString::fromStdString(one.video.string()));
        // No file of this name was ever written, so there is neither a video nor a track to read.
        pickers[1]->entry()->setText(QString::fromStdString((work / "none.mkv").string()));
        QTest::mouseClick(form->compare_button(), Qt::LeftButton);
        errors = velt::testing::texts_of(session.take_errors());
        QCOMPARE(errors.size(), 2);  // the unreadable file, then why there is no distance
        QVERIFY2(errors[1].contains("The track of video 2") && errors[1].contains("no coordinates"),
                 qPrintable(errors[1]));
        QVERIFY(visible_windows("Average distance").isEmpty());
    }

    void multi_distance_compares_animals_one_and_two_of_the_current_data() {
        // Animal 1 on y = 5, animal 2 on y = 25, animal 3 far away; 4 pixels
        // are 1 mm.
        const std::string data =
            "Frames: 10\nDuration: 0.400\nCoefficient: 0.25\nUnits: mm\nVersion: v2-m\n"
            "Format: {frame_n}: {x} {y} {delta, f3}\nAnimals: 3\n[\n" +
            velt::testing::coordinate_lines(row(10, 5)) + "\n]\n[\n" +
            velt::testing::coordinate_lines(row(20, 25)) + "\n]\n[\n" +
            velt::testing::coordinate_lines(row(10, 70)) + "\n]";
        const auto arena = velt::testing::write_arena(work.path(), data, "three");
        select(arena.video);
        pairwise_item("Multi-Distance")->trigger();
        CompareForm* form = open_form();
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QString("Pairwise Time"));
        QCOMPARE(row_labels(form), (QStringList{"Parts:"}));
        // One sample: frame 1 of both, (0, 5) and (0, 25): 20 pixels, 5 mm.
        // Frames 11 to 20 have animal 2 only.
        field(form, "parts")->setText("1");
        QTest::mouseClick(form->compare_button(), Qt::LeftButton);
        QTRY_VERIFY(!open_form());
        // Animal 3 must not enter the result: it is 65 pixels from animal 1, which would show as
        // 16.25 mm, and 45 from animal 2, or 11.25 mm.
        QCOMPARE(average_distance(),
                 QString("5.000 mm\nFrames with only one of the animals found: 10 (left out)"));
    }

    void multi_distance_names_an_animal_without_coordinates() {
        // The second block is there but holds no coordinates. It keeps its place, so the file
        // still counts two animals.
        const std::string data =
            "Frames: 10\nDuration: 0.400\nVersion: v2-m\n"
            "Format: {frame_n}: {x} {y} {delta, f3}\nAnimals: 2\n[\n" +
            velt::testing::coordinate_lines(row(10, 5)) + "\n]\n[\n\n]";
        const auto arena = velt::testing::write_arena(work.path(), data, "lonely");
        select(arena.video);
        pairwise_item("Multi-Distance")->trigger();
        CompareForm* form = open_form();
        QVERIFY(form);
        field(form, "parts")->setText("2");
        QTest::mouseClick(form->compare_button(), Qt::LeftButton);
        const QStringList errors = velt::testing::texts_of(session.take_errors());
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].startsWith("Animal 2 has no coordinates"), qPrintable(errors[0]));
        // With one track empty there is no distance, so no window may open beside the message, not
        // even one that shows zero.
        QVERIFY(visible_windows("Average distance").isEmpty());
        // The animal is offered all the same.
        QCOMPARE(state().animal_select->count(), 2);
    }
};

QTEST_MAIN(PairwiseTest)
#include "pairwise_test.moc"
