// Settings > Custom Background > Automatic as a person uses it: pressed, it
// shows the automatic background's floor; saved, File > Process and
// Pairwise > Process track the video as velt-track --background auto does,
// until another background is saved or the video is selected again. The
// ghost notice's "Track again with Automatic" does the same for the run that
// showed the ghost, as one step that Ctrl+Z takes back.
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/velt_track.hpp"
#include "core/track/data_file.hpp"
#include "core/vid/background.hpp"
#include "fixtures/gui_helpers.hpp"
#include "fixtures/read_text.hpp"
#include "fixtures/real_footage.hpp"
#include "fixtures/resting_animal_video.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/video_fixture.hpp"
#include "gui/base/document.hpp"
#include "gui/base/image_canvas.hpp"
#include "gui/base/state.hpp"
#include "gui/shell/video_selection.hpp"
#include "gui/tracking/notification.hpp"
#include "gui/tracking/params_form.hpp"
#include "gui/tracking/process_forms.hpp"
#include "gui/vid/background.hpp"
#include "gui/vid/background_editor.hpp"
#include "gui/widgets/compare_form.hpp"
#include "main_window_session.hpp"
#include "picture_checks.hpp"

using namespace velt::gui;
namespace fs = std::filesystem;
using velt::testing::TestVideo;

namespace {

// Two minutes, as an upper limit: the waits end as soon as their condition holds, so a large value
// costs time when something hangs and not otherwise.
constexpr int timeout_ms = 120000;

using Args = std::vector<std::string>;

// Reads the file beside the video and not the document, so the tests can compare what a run wrote
// with what the program shows.
std::string data_text(const fs::path& video) {
    return velt::testing::read_text(velt::fname_to_data(video.string()));
}

// Whether the data file's header holds a "Background: ..." line.
bool has_background_line(const std::string& text) {
    // An absent variable reads as an empty value, so a line with nothing after the colon would
    // count as absent too.
    return !velt::get_variable(text, "Background").empty();
}

// Texts are compared as QStrings because QCOMPARE prints both sides of those when they differ.
QString qtext(const std::string& text) { return QString::fromStdString(text); }

QString status_text(QWidget* main) {
    auto* status = main->findChild<QStatusBar*>("status_bar");
    return status ? status->currentMessage() : QString("(no status bar)");
}

// The ghost notices on the screen.
QList<QMessageBox*> notices() {
    // Message boxes of other kinds are passed over by object name, and a notice that is closed but
    // not yet deleted by its visibility.
    QList<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box && box->objectName() == "ghost_notice" && box->isVisible()) boxes << box;
    }
    return boxes;
}

// Two animals in their own halves of the arena, never resting.
velt::testing::VideoRecipe two_animals() {
    // The picture is 90 high; one animal stays between y = 15 and 25, the other between 65 and 75,
    // so their centres are never closer than 40 pixels. The legs of 20 and 20 cover the 40 frames,
    // and on the first leg each moves 100 pixels, 5 a frame.
    velt::testing::VideoRecipe recipe;
    recipe.size = {120, 90};
    recipe.frame_count = 40;
    recipe.blobs.push_back({.start = {10, 15}, .legs = {{{110, 15}, 20}, {{60, 25}, 20}}});
    recipe.blobs.push_back({.start = {110, 75}, .legs = {{{10, 75}, 20}, {{60, 65}, 20}}});
    return recipe;
}

// What the editor is asked before a run: the buttons pressed, in order, and
// whether Save follows.
struct EditorSteps {
    // Object names for findChild(), not the labels on the buttons, so they hold in whatever
    // language the window speaks. The pointers are kept as they are and must point to string
    // literals.
    std::vector<const char*> buttons;
    bool save = true;
};

}  // namespace

// Needed for the types to be columns of a data-driven test, read with QFETCH. It has to stand at
// global scope, hence after the unnamed namespace is closed.
Q_DECLARE_METATYPE(EditorSteps)
Q_DECLARE_METATYPE(Args)

class AutomaticBackgroundTest : public QObject {
    Q_OBJECT

private:
    // The folder outlives the single test, and the session is started anew on it for each. Videos
    // therefore need names of their own, or a data file from an earlier test would lie beside a
    // new video.
    velt::testing::TempDir work;
    velt::testing::MainWindowSession session;
    int videos = 0;
    // How many pieces of work the last run started: the run itself, and the
    // ghost check unless it tracked with the automatic background.
    qsizetype started_last = 0;

    // A new video of its own name, selected with File > Select.
    TestVideo select_recipe(const velt::testing::VideoRecipe& recipe) {
        // The counter is raised before use and is not reset between tests: trial1.mkv, trial2.mkv
        // and so on.
        const fs::path path = work / ("trial" + std::to_string(++videos) + ".mkv");
        TestVideo video = velt::testing::write_test_video(path, recipe);
        select(path);
        return video;
    }

    void select(const fs::path& video) {
        // The answer to the file choice has to be in place before on_select() asks for it.
        session.next_choice = QString::fromStdString(video.string());
        on_select();
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
    }

    // Null when no editor is registered under that name, or when the window there is of another
    // class; callers test for it.
    static BackgroundEditor* editor() {
        return qobject_cast<BackgroundEditor*>(state().windows.value("bg_maker"));
    }

    // Settings > Custom Background, the buttons pressed, each preview
    // waited for, and Save.
    void use_editor(const EditorSteps& steps) {
        velt::testing::choose("Settings", "Custom Background");
        // Save may close and delete the editor. A QPointer turns null then, where a plain pointer
        // would be left dangling for the wait further down.
        QPointer<BackgroundEditor> window = editor();
        QVERIFY(window);
        for (const char* name : steps.buttons) {
            auto* button = window->findChild<QPushButton*>(name);
            QVERIFY2(button, name);
            QTest::mouseClick(button, Qt::LeftButton);
            // The preview is computed after the click returns. Waiting here keeps a second button,
            // as in "automatic" then "spread", from being pressed in the middle of the first one's
            // work.
            QTRY_VERIFY_WITH_TIMEOUT(!window->computing(), timeout_ms);
        }
        // Leaves the editor open with its choice unsaved; closing it is up to the caller.
        if (!steps.save) return;
        QTest::mouseClick(window->findChild<QPushButton*>("save"), Qt::LeftButton);
        // Deleted or merely hidden, both count as closed.
        QTRY_VERIFY(window.isNull() || !window->isVisible());
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
    }

    // File > Process with threshold 0.25 and blur 5, Ok, to the end of the run.
    void process() {
        // Taken before the run begins: wait_for_started() recognises the new objects as those
        // missing from this list.
        const QObjectList before = qApp->children();
        velt::testing::choose("File", "Process");
        auto* form = velt::testing::visible_form<ParamsForm>();
        QVERIFY(form);
        form->findChild<QLineEdit*>("threshold")->setText("0.25");
        form->findChild<QLineEdit*>("blur")->setText("5");
        QTest::mouseClick(form->ok_button(), Qt::LeftButton);
        wait_for_started(before);
    }

    // The run and the ghost check started since `before` was taken are
    // objects of the application's that go once they have delivered: a
    // notice that has not come by then never will.
    void wait_for_started(const QObjectList& before) {
        // QPointers, because the wait is for the objects' deletion, which a plain pointer could
        // not show.
        QList<QPointer<QObject>> started;
        for (QObject* child : qApp->children()) {
            // An exact comparison of the meta-object lets plain QObjects through and leaves out
            // objects of derived classes with their own meta-object, which may be children of the
            // application for other reasons.
            if (!before.contains(child) && child->metaObject() == &QObject::staticMetaObject)
                started << child;
        }
        started_last = started.size();
        // all_of is true for an empty list, so without this check a run that never started would
        // pass the wait at once.
        QVERIFY(!started.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(started.cbegin(), started.cend(),
                                             [](const QPointer<QObject>& o) { return o.isNull(); }),
                                 timeout_ms);
        QVERIFY(!tracking_running());
    }

    // What velt-track writes for a copy of `video` with `args`, the copy
    // named apart so that the two data files do not meet.
    std::string velt_track_text(const fs::path& video, Args args) {
        // trial1.mkv is tracked as cli-trial1.mkv. As the whole texts are compared later, they can
        // agree only while the data file does not mention the video's name.
        const fs::path copy = work / ("cli-" + video.filename().string());
        fs::copy_file(video, copy, fs::copy_options::overwrite_existing);
        // A copy may have been tracked before in the same test; its old data file is removed so
        // that it cannot be read as the result of this run. Removing a file that is not there is
        // no error.
        fs::remove(velt::fname_to_data(copy.string()));
        std::ostringstream out;
        std::ostringstream err;
        const std::atomic<bool> interrupt{false};
        // Options go first and the video last: {"--background", "auto"} becomes --quiet
        // --background auto and the path of the copy.
        args.insert(args.begin(), "--quiet");
        args.push_back(copy.string());
        const int status = velt::cli::run_velt_track(args, out, err, interrupt, false);
        // A failure is returned as text and not checked here, so the caller's comparison fails and
        // shows the tool's own message next to the expected data.
        if (status != velt::cli::exit_tracked) return "velt-track failed: " + err.str();
        return velt::testing::read_text(velt::fname_to_data(copy.string()));
    }

private slots:
    void init() {
        session.start(QString::fromStdString(work.path().string()));
        // An empty hook takes the place of the usual notification while the tests run; cleanup()
        // puts the usual one back.
        notification_hook() = [](const QString&, const QString&) {};
    }

    void cleanup() {
        // A test that fails halfway returns with its run still going. Closing the loading window
        // asks the run to end, and the session is stopped after it has, so that no late result
        // reaches a session that is gone.
        if (tracking_running()) {
            if (QWidget* loading = state().windows.value("loading")) loading->close();
            QTRY_VERIFY_WITH_TIMEOUT(!tracking_running(), timeout_ms);
        }
        reset_notification_hook();
        session.stop();
    }

    // Follows one choice through its stages: the button sets the editor's rule and starts the
    // work, the preview shows the result, and the document changes at Save.
    void automatic_shows_the_floor_and_save_chooses_it() {
        const TestVideo video =
            select_recipe(velt::testing::moving_animal_recipe({120, 90}, 40, 11));
        velt::testing::choose("Settings", "Custom Background");
        BackgroundEditor* window = editor();
        QVERIFY(window);
        auto* automatic = window->findChild<QPushButton*>("automatic");
        QVERIFY(automatic);
        QCOMPARE(automatic->text(), QString("Automatic"));
        QVERIFY(automatic->toolTip().contains("water"));
        QTest::mouseClick(automatic, Qt::LeftButton);
        QVERIFY(window->choice().rule == velt::BackgroundChoice::Rule::automatic);
        // Checked before any waiting: the click must return with the work still under way and the
        // progress bar shown, not block until the floor is ready.
        QVERIFY(window->computing());
        QVERIFY(window->findChild<QProgressBar*>("progress")->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!window->computing(), timeout_ms);
        QVERIFY(!window->findChild<QProgressBar*>("progress")->isVisible());

        // The expected picture comes from the core function with the same rule and the same video,
        // so the preview is held to what tracking itself would use.
        auto floor = velt::get_bg_chosen(video.path().string(),
                                         {velt::BackgroundChoice::Rule::automatic, {}});
        QVERIFY2(floor.ok(), floor.ok() ? "" : floor.error().c_str());
        // The preview is turned to grey first, to be comparable with the floor from the core.
        QVERIFY(velt::testing::same_picture(velt::testing::to_grey(window->preview()->image()),
                                            *floor));

        // The finished preview alone must not touch the document; the choice waits for Save.
        QVERIFY(!document().automatic_background());
        QTest::mouseClick(window->findChild<QPushButton*>("save"), Qt::LeftButton);
        QVERIFY(document().automatic_background());
        // Pictures of the background show the floor.
        auto shown = get_bg();
        QVERIFY(shown.ok());
        QVERIFY(velt::testing::same_picture(*shown, *floor));
    }

    // Each row gives the editor's steps, whether the video is selected again afterwards, the
    // velt-track arguments that must write the same text, and whether Automatic is in force for
    // the run.
    void process_writes_what_velt_track_writes_data() {
        QTest::addColumn<EditorSteps>("steps");
        QTest::addColumn<bool>("select_again");
        QTest::addColumn<Args>("cli");
        QTest::addColumn<bool>("automatic");
        // The default background stays what it always was.
        QTest::newRow("default") << EditorSteps{{}, false} << false << Args{} << false;
        // Save follows here by default; the row below turns it off with `false`.
        QTest::newRow("automatic")
            << EditorSteps{{"automatic"}} << false << Args{"--background", "auto"} << true;
        // Closed without Save, the editor changes nothing.
        QTest::newRow("automatic, not saved")
            << EditorSteps{{"automatic"}, false} << false << Args{} << false;
        // Another background saved in the editor replaces Automatic.
        QTest::newRow("spread after automatic") << EditorSteps{{"automatic", "spread"}} << false
                                                << Args{"--background", "spread"} << false;
        // Selecting the video again starts from its default background.
        QTest::newRow("selected again") << EditorSteps{{"automatic"}} << true << Args{} << false;
    }

    // Brings the document into the row's state, runs File > Process and holds the data file
    // against velt-track's for the same video. The comparison covers the whole text, header and
    // rows, so any drift between window and command line shows.
    void process_writes_what_velt_track_writes() {
        QFETCH(EditorSteps, steps);
        QFETCH(bool, select_again);
        QFETCH(Args, cli);
        QFETCH(bool, automatic);
        const TestVideo video =
            select_recipe(velt::testing::moving_animal_recipe({120, 90}, 40, 12));
        // The default row has no buttons and does not open the editor at all, so it also covers a
        // document that was left alone.
        if (!steps.buttons.empty()) use_editor(steps);
        // The editor is still open in the row without Save, and is closed here as a person would
        // close it.
        if (BackgroundEditor* window = editor()) window->close();
        if (select_again) select(video.path());
        // Checked before the run, so that a failure tells a wrong choice in the document apart
        // from wrong tracking.
        QCOMPARE(document().automatic_background(), automatic);

        process();
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        const std::string written = data_text(video.path());
        QVERIFY(!written.empty());
        // The header line appears for Automatic alone; the "spread" row expects none although
        // another background was chosen.
        QCOMPARE(has_background_line(written), automatic);
        QCOMPARE(qtext(written), qtext(velt_track_text(video.path(), cli)));
        // What the window holds after the run must be the text on the disk.
        QCOMPARE(qtext(document().data_text()), qtext(written));
    }

    // Water footage as filmed (Motion JPEG, caustics, glints, a rest in the
    // middle): what Automatic is for.
    void water_footage_tracks_as_velt_track_does() {
        const auto recipes = velt::testing::footage_test_recipes();
        const auto water = std::find_if(recipes.cbegin(), recipes.cend(),
                                        [](const auto& recipe) { return recipe.name == "water"; });
        // A missing recipe would leave `water` at the end of the list, which must not be
        // dereferenced below.
        QVERIFY(water != recipes.cend());
        const auto footage = velt::testing::write_footage_video(work / "water.avi", *water);
        const fs::path& video = footage.path();
        select(video);
        use_editor({{"automatic"}});
        process();
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        const std::string written = data_text(video);
        // Without this line the comparison below could pass with both sides on the default
        // background.
        QVERIFY(has_background_line(written));
        QCOMPARE(qtext(written), qtext(velt_track_text(video, {"--background", "auto"})));
    }

    // Pairwise has its own select and its own form, so this checks that the saved choice reaches
    // that way of tracking as well. The form's values are left as offered, and velt-track gets
    // just the number of animals and the background.
    void pairwise_process_tracks_with_automatic_too() {
        const fs::path path = work / "pair.mkv";
        const TestVideo video = velt::testing::write_test_video(path, two_animals());
        session.next_choice = QString::fromStdString(path.string());
        on_pairwise_select();
        use_editor({{"automatic"}});
        QVERIFY(document().automatic_background());

        velt::testing::choose("Pairwise", "Process");
        auto* form = velt::testing::visible_form<CompareForm>();
        QVERIFY(form);
        QTest::mouseClick(form->compare_button(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!tracking_running(), timeout_ms);
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        const std::string written = data_text(video.path());
        // The line breaks on both sides make it a whole line: "Animals: 20" would not match.
        QVERIFY(written.find("\nAnimals: 2\n") != std::string::npos);
        QVERIFY(has_background_line(written));
        QCOMPARE(qtext(written),
                 qtext(velt_track_text(video.path(), {"--animals", "2", "--background", "auto"})));
    }

    // The same footage is tracked twice, first with Automatic and then with the default
    // background, so the difference in the count and in the notices comes from the background
    // alone.
    void runs_with_automatic_check_no_ghost() {
        select_recipe(velt::testing::resting_animal_recipe({120, 90}, 40, 21));
        use_editor({{"automatic"}});
        process();
        // One object means the run by itself, with no ghost check started beside it.
        QCOMPARE(started_last, 1);
        QVERIFY(notices().isEmpty());

        // The same video under another name, with its default background.
        select_recipe(velt::testing::resting_animal_recipe({120, 90}, 40, 21));
        process();
        // The run and the ghost check. process() has waited for both, so the notice can be counted
        // without further waiting.
        QCOMPARE(started_last, 2);
        QCOMPARE(notices().size(), 1);
    }

    // Keeps the text of both runs, `before` with the default background and `after` with
    // Automatic, and then expects Undo and Redo to move the file between exactly these two.
    void the_notice_tracks_again_with_automatic_and_ctrl_z_takes_it_back() {
        const TestVideo video =
            select_recipe(velt::testing::resting_animal_recipe({120, 90}, 40, 22));
        process();
        QTRY_COMPARE_WITH_TIMEOUT(notices().size(), 1, timeout_ms);
        QMessageBox* box = notices().front();
        QVERIFY(box->text().contains(
            "Settings > Custom Background > Automatic tracks the video without it; save it and "
            "process the video again, or press Track again with Automatic."));
        const std::string before = data_text(video.path());
        QVERIFY(!has_background_line(before));
        // Shows that the first run was an ordinary one, so `before` is a sound state for the undo
        // to return to.
        QCOMPARE(qtext(before), qtext(velt_track_text(video.path(), {})));

        auto* again = box->findChild<QPushButton*>("track_again");
        QVERIFY(again);
        QCOMPARE(again->text(), QString("Track again with Automatic"));
        // This run starts from the notice and not through process(), so the list of objects is
        // taken here, just before the click.
        const QObjectList started = qApp->children();
        QTest::mouseClick(again, Qt::LeftButton);
        QVERIFY(tracking_running());
        wait_for_started(started);
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        // The old notice must have gone with the click, and the new run must not have raised
        // another.
        QVERIFY(notices().isEmpty());

        const std::string after = data_text(video.path());
        QVERIFY(has_background_line(after));
        QCOMPARE(qtext(after), qtext(velt_track_text(video.path(), {"--background", "auto"})));
        QCOMPARE(qtext(document().data_text()), qtext(after));
        // The video keeps the cure for its later runs.
        QVERIFY(document().automatic_background());

        // One press is enough: the run from the notice is a single step, and both the file and the
        // shown text go back with it.
        session.press_z(Qt::ControlModifier);
        QCOMPARE(qtext(data_text(video.path())), qtext(before));
        QCOMPARE(qtext(document().data_text()), qtext(before));
        QCOMPARE(status_text(session.main_window()), QString("Undone: Track again with Automatic"));
        // Redo brings back the same text as the run wrote, byte for byte.
        session.press_z(Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(qtext(data_text(video.path())), qtext(after));
    }

    void the_new_texts_speak_russian() {
        // init() has already started a session in its usual language, so that one is stopped and
        // another started in the same folder. cleanup() then stops this second one.
        session.stop();
        session.start(QString::fromStdString(work.path().string()), "Русский");
        select_recipe(velt::testing::resting_animal_recipe({120, 90}, 40, 25));
        velt::testing::choose("Settings", "Custom Background");
        BackgroundEditor* window = editor();
        QVERIFY(window);
        auto* automatic = window->findChild<QPushButton*>("automatic");
        QVERIFY(automatic);
        QCOMPARE(automatic->text(), QString("Автоматический"));
        QVERIFY(automatic->toolTip().contains("мерцания воды"));
        // Closed without Save, so the run below still uses the default background and can raise
        // the notice.
        window->close();

        process();
        QTRY_COMPARE_WITH_TIMEOUT(notices().size(), 1, timeout_ms);
        QMessageBox* box = notices().front();
        QVERIFY(box->text().contains("Настройки > Настраиваемый Фон > Автоматический"));
        auto* again = box->findChild<QPushButton*>("track_again");
        QVERIFY(again);
        QCOMPARE(again->text(), QString("Отследить заново с автоматическим фоном"));
        // The notice quotes its own button. The two are compared with each other, so a change to
        // one translation without the other fails here.
        QVERIFY(box->text().contains("«" + again->text() + "»"));

        // Pressed after another video was selected, it says so in Russian.
        select_recipe(velt::testing::moving_animal_recipe({120, 90}, 40, 26));
        // `box` belongs to the earlier video and has stayed open while another was selected.
        QTest::mouseClick(again, Qt::LeftButton);
        QCOMPARE(session.infos.size(), 1);
        QVERIFY2(session.infos[0].text.contains("больше не текущее видео"),
                 qPrintable(session.infos[0].text));
        QCOMPARE(session.infos[0].title, QString("Фон"));
    }

    // The notice remembers the video it was shown for. Once another is current, its button must
    // neither track that other video nor quietly return to the first, but explain itself and stop.
    void the_notice_of_a_video_no_longer_current_tracks_nothing() {
        const TestVideo rested =
            select_recipe(velt::testing::resting_animal_recipe({120, 90}, 40, 23));
        process();
        QTRY_COMPARE_WITH_TIMEOUT(notices().size(), 1, timeout_ms);
        // A QPointer, because selecting another video might delete the box; the check after the
        // selection then fails cleanly instead of following a dangling pointer.
        QPointer<QMessageBox> box = notices().front();
        const std::string before = data_text(rested.path());

        const TestVideo other =
            select_recipe(velt::testing::moving_animal_recipe({120, 90}, 40, 24));
        QVERIFY(box);
        QTest::mouseClick(box->findChild<QPushButton*>("track_again"), Qt::LeftButton);
        // Asked right after the click, since a run from the notice would be reported as running by
        // then, as the test of Track again expects.
        QVERIFY(!tracking_running());
        QCOMPARE(session.infos.size(), 1);
        QCOMPARE(session.infos[0].text,
                 QString::fromStdString(rested.path().string()) +
                     " is no longer the current video: select it (File > Select) to track it "
                     "again with Automatic.");
        // The first video keeps its data file unchanged, and the second has not been given one.
        QCOMPARE(qtext(data_text(rested.path())), qtext(before));
        QVERIFY(!fs::exists(velt::fname_to_data(other.path().string())));
        // Nor may the refused click have switched the current video to Automatic for its later
        // runs.
        QVERIFY(!document().automatic_background());
    }
};

QTEST_MAIN(AutomaticBackgroundTest)
#include "automatic_background_test.moc"
