// The ghost of a resting animal as a person meets it: File > Process on a
// video whose animal rests at the start tells of it once, in a notice that
// holds up neither the run nor its Cancel, and Settings > Custom Background
// > Spread or > Clean makes and saves a background without it.
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <opencv2/imgproc.hpp>
#include <string>

#include "core/track/coordinate_reader.hpp"
#include "core/track/data_file.hpp"
#include "core/vid/background.hpp"
#include "fixtures/gui_helpers.hpp"
#include "fixtures/read_text.hpp"
#include "fixtures/resting_animal_video.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/video_fixture.hpp"
#include "gui/base/image_canvas.hpp"
#include "gui/base/state.hpp"
#include "gui/shell/video_selection.hpp"
#include "gui/tracking/notification.hpp"
#include "gui/tracking/params_form.hpp"
#include "gui/tracking/process_forms.hpp"
#include "gui/vid/background.hpp"
#include "gui/vid/background_editor.hpp"
#include "gui/vid/ghost_notice.hpp"
#include "main_window_session.hpp"

using namespace velt::gui;
namespace fs = std::filesystem;
using velt::testing::TestVideo;

namespace {

// Upper limit in milliseconds for the waits on background work. The QTRY macros poll and go on as
// soon as their condition holds, so the full minute is spent only when a test is about to fail.
constexpr int timeout_ms = 60000;

ParamsForm* open_form() { return velt::testing::visible_form<ParamsForm>(); }

// The sliders are named from frame_1 to frame_4, so `i` counts from one; loops that run from 0 to
// 3 pass i + 1.
QSlider* slider(QWidget* editor, int i) {
    return editor->findChild<QSlider*>(QString("frame_%1").arg(i));
}

// The fixture gives its scene in colour while the program's backgrounds are compared in grey, and
// same_pixels() refuses matrices of different types.
cv::Mat grey_of(const cv::Mat& bgr) {
    cv::Mat grey;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

// The matrix only borrows the bytes of the local `grey` image, so the clone is needed: without it
// the result would point into memory freed on return. The row length is passed along because Qt
// pads rows to a multiple of four bytes.
cv::Mat grey_of(const QImage& image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    return cv::Mat(grey.height(), grey.width(), CV_8UC1, const_cast<uchar*>(grey.bits()),
                   static_cast<size_t>(grey.bytesPerLine()))
        .clone();
}

// Size and type are compared first because cv::norm throws on matrices that do not match. A
// largest absolute difference of zero means that no channel of any pixel differs.
bool same_pixels(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0.0;
}

}  // namespace

// Qt Test calls the private slots as test functions, with init() before and cleanup() after each.
// One object serves them all, so the folder and the video counter carry over from test to test
// while the session starts afresh.
class GhostTest : public QObject {
    Q_OBJECT

private:
    velt::testing::TempDir work;
    velt::testing::MainWindowSession session;
    // Never set back between tests: the files become trial1.mkv, trial2.mkv and so on. A repeated
    // name could pass for a video whose notice has already been shown.
    int videos = 0;

    // A new video (the notice comes once per video for the program's run).
    TestVideo select_recipe(const velt::testing::VideoRecipe& recipe) {
        const fs::path path = work / ("trial" + std::to_string(++videos) + ".mkv");
        TestVideo video = velt::testing::write_test_video(path, recipe);
        // The answer must be in place before on_select(), because the session's hook returns it at
        // once instead of opening a file dialog.
        session.next_choice = QString::fromStdString(path.string());
        on_select();
        return video;
    }

    TestVideo select(bool resting, unsigned seed) {
        return select_recipe(resting ? velt::testing::resting_animal_recipe({120, 90}, 40, seed)
                                     : velt::testing::moving_animal_recipe({120, 90}, 40, seed));
    }

    // File > Process with threshold 0.25 and blur 5, leaving the run going.
    void start_processing() {
        on_process();
        ParamsForm* form = open_form();
        // A failed QVERIFY here leaves only this helper. The test is marked as failed, but its
        // caller carries on with the next line.
        QVERIFY(form);
        form->findChild<QLineEdit*>("threshold")->setText("0.25");
        form->findChild<QLineEdit*>("blur")->setText("5");
        QTest::mouseClick(form->ok_button(), Qt::LeftButton);
    }

    // The same, to the end of the run.
    void process() {
        start_processing();
        // Only the tracking run is awaited. The ghost check may still be working on return, so a
        // test that expects a notice has to poll for it, and one that expects none needs
        // process_to_the_verdict().
        QTRY_VERIFY_WITH_TIMEOUT(!tracking_running(), timeout_ms);
    }

    // The same, to the end of the run and of the ghost check it starts: the
    // run's job and the check are objects of the application's that go once
    // they have delivered, so a notice that has not come by then never will.
    void process_to_the_verdict() {
        // Taken before the run starts, so that whatever is new among the application's children
        // afterwards belongs to this run.
        const QObjectList before = qApp->children();
        start_processing();
        // A QPointer turns null when its object is destroyed, which lets the wait below ask about
        // objects that may be gone already.
        QList<QPointer<QObject>> started;
        for (QObject* child : qApp->children()) {
            // Comparing the meta object keeps plain QObjects only and leaves out children of
            // derived classes that declare their own meta object.
            if (!before.contains(child) && child->metaObject() == &QObject::staticMetaObject)
                started << child;
        }
        // std::all_of is true for an empty list, so without this line the wait would end at once
        // and prove nothing.
        QVERIFY(!started.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(started.cbegin(), started.cend(),
                                             [](const QPointer<QObject>& o) { return o.isNull(); }),
                                 timeout_ms);
        QVERIFY(!tracking_running());
    }

    // The ghost notices on the screen.
    static QList<QMessageBox*> notice_boxes() {
        QList<QMessageBox*> boxes;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            // topLevelWidgets() lists hidden windows too, so a notice that was closed but not yet
            // deleted must be left out here.
            if (box && box->objectName() == "ghost_notice" && box->isVisible()) boxes << box;
        }
        return boxes;
    }

    // A box with another title is dropped, so the tests that count these texts check the title
    // along with the number.
    static QStringList notices() {
        QStringList texts;
        for (const QMessageBox* box : notice_boxes()) {
            if (box->windowTitle() == "Background") texts << box->text();
        }
        return texts;
    }

private slots:
    void init() {
        session.start(QString::fromStdString(work.path().string()));
        // Replaces the real notification with one that does nothing while the tests run; cleanup()
        // puts the real one back.
        notification_hook() = [](const QString&, const QString&) {};
    }
    // stop() closes every window still open, notices included, so the next test begins with none
    // on the screen. It also fails the test if an error dialog was not taken.
    void cleanup() {
        reset_notification_hook();
        session.stop();
    }

    void process_tells_once_where_an_animal_rests() {
        const TestVideo video = select(true, 1);
        process();
        QVERIFY(fs::exists(velt::fname_to_data(video.path().string())));
        QTRY_COMPARE_WITH_TIMEOUT(notices().size(), 1, timeout_ms);
        const QString text = notices().front();
        // The check is run again directly on the same file, so the expected text is built from its
        // own finding and not from coordinates written into the test.
        auto checked = velt::background_with_check(video.path().string(), {});
        QVERIFY(checked.ok() && checked->ghost);
        QCOMPARE(text, ghost_notice_text(video.path().string(), *checked->ghost));
        QVERIFY(text.contains(QString::fromStdString(video.path().string())));
        QVERIFY(text.endsWith(
            "Settings > Custom Background > Automatic tracks the video without it; save it and "
            "process the video again, or press Track again with Automatic."));
        // The animal rests from the start, so its position in frame 0 is the resting place. The
        // ghost may lie up to 2 pixels away in a straight line: an offset of (1, 1) is 1.41 and
        // passes, (2, 1) is 2.24 and fails.
        const cv::Point rests = video.position(0);
        QVERIFY2(
            std::hypot(checked->ghost->place.x - rests.x, checked->ghost->place.y - rests.y) <= 2.0,
            qPrintable(text));
        QVERIFY(text.contains(
            QString("(%1, %2)").arg(checked->ghost->place.x).arg(checked->ghost->place.y)));

        // Once per video.
        process_to_the_verdict();
        // The first notice was never closed, so a count of one means that the second run added
        // none.
        QCOMPARE(notices().size(), 1);
    }

    void the_notice_leaves_the_run_and_its_cancel_free() {
        select(true, 4);
        process();
        QTRY_COMPARE_WITH_TIMEOUT(notice_boxes().size(), 1, timeout_ms);
        QMessageBox* box = notice_boxes().front();
        QVERIFY(!box->isModal());
        // A modal notice would keep clicks from the other windows, and the Cancel button below
        // could not be reached.
        QCOMPARE(box->windowModality(), Qt::NonModal);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);

        // With the notice still open, a long run starts and is cancelled.
        velt::testing::VideoRecipe recipe;
        recipe.size = {64, 48};
        // Small frames keep the file quick to write, while 1500 of them give the run enough work
        // to be still going when Cancel is clicked. The blob walks out for 700 frames and back
        // over the remaining 800.
        recipe.frame_count = 1500;
        recipe.blobs.push_back({.start = {5, 5}, .legs = {{{60, 40}, 700}, {{5, 40}, 800}}});
        const TestVideo long_video = select_recipe(recipe);
        start_processing();
        QWidget* loading = state().windows.value("loading");
        QVERIFY(loading);
        QVERIFY(tracking_running());
        QPushButton* cancel = nullptr;
        // The button is recognised by its label; if none matches, `cancel` stays null and the
        // check after the loop fails.
        for (auto* button : loading->findChildren<QPushButton*>()) {
            if (button->text() == "Cancel") cancel = button;
        }
        QVERIFY(cancel);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!tracking_running(), timeout_ms);
        // A cancelled run must leave no data file behind, not even a partial one.
        QVERIFY(!fs::exists(velt::fname_to_data(long_video.path().string())));
        QVERIFY(box->isVisible());
    }

    void clean_cures_a_rest_too_long_for_the_spread_frames() {
        const TestVideo video =
            select_recipe(velt::testing::resting_animal_recipe({120, 90}, 60, 5, {}, 80));
        process();
        QTRY_COMPARE_WITH_TIMEOUT(notices().size(), 1, timeout_ms);
        auto checked = velt::background_with_check(video.path().string(), {});
        QVERIFY(checked.ok() && checked->ghost);
        QCOMPARE(notices().front(), ghost_notice_text(video.path().string(), *checked->ghost));

        on_background();
        auto* editor = qobject_cast<BackgroundEditor*>(state().windows.value("bg_maker"));
        QVERIFY(editor);
        const cv::Mat arena = grey_of(video.background());
        const int body = velt::testing::body_length(video.recipe());
        // A square of two body lengths a side around the resting point, cut to the frame because
        // OpenCV throws on a region that reaches outside. For example, a body of 10 at (5, 40)
        // gives x from -5 to 15, which is cut to 0 to 15.
        const cv::Rect resting_place =
            cv::Rect(video.position(0) - cv::Point(body, body), cv::Size(2 * body, 2 * body)) &
            cv::Rect({}, arena.size());
        // Spread keeps the animal, which rests at three of its four frames.
        QTest::mouseClick(editor->findChild<QPushButton*>("spread"), Qt::LeftButton);
        // The preview is read only after the computation has ended; until then it need not show
        // the result of the click.
        QTRY_VERIFY_WITH_TIMEOUT(!editor->computing(), timeout_ms);
        QVERIFY(velt::find_ghost(grey_of(editor->preview()->image()), arena));

        auto* clean = editor->findChild<QPushButton*>("clean");
        QVERIFY(clean);
        QCOMPARE(clean->text(), QString("Clean"));
        auto* progress = editor->findChild<QProgressBar*>("progress");
        QVERIFY(progress);
        QTest::mouseClick(clean, Qt::LeftButton);
        // Right after the click the work must still be going on, which shows that it does not hold
        // up the window.
        QVERIFY(editor->computing());
        QVERIFY(progress->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!editor->computing(), timeout_ms);
        QVERIFY(!progress->isVisible());
        const cv::Mat shown = grey_of(editor->preview()->image());
        QVERIFY(!velt::find_ghost(shown, arena));
        // Exact equality is asked only around the resting place; the frame as a whole is judged by
        // find_ghost().
        QVERIFY(same_pixels(shown(resting_place), arena(resting_place)));

        QTest::mouseClick(editor->findChild<QPushButton*>("save"), Qt::LeftButton);
        auto saved = get_bg();
        QVERIFY(saved.ok());
        QVERIFY(same_pixels(*saved, shown));
        // The same rule asked of the core directly, with no frames named, must give the very
        // background that the editor saved.
        auto expected =
            velt::get_bg_chosen(video.path().string(), {velt::BackgroundChoice::Rule::clean, {}});
        QVERIFY(expected.ok());
        QVERIFY(same_pixels(*saved, *expected));

        // Tracked with the saved background, the animal is found in every
        // frame, also where it rests.
        process();
        const velt::Track track = velt::read_first_block(
            velt::testing::read_text(velt::fname_to_data(video.path().string())));
        QCOMPARE(static_cast<int>(track.size()), video.recipe().frame_count);
        for (size_t i = 0; i < track.size(); ++i) {
            const cv::Point truth = video.position(static_cast<int>(i));
            // The tracked point may be off by one body length at most. A NaN coordinate would fail
            // as well, since a comparison with NaN is false.
            QVERIFY2(std::hypot(static_cast<double>(track[i].X - truth.x),
                                static_cast<double>(track[i].Y - truth.y)) <= body,
                     qPrintable(QString("frame %1").arg(i)));
        }
    }

    void moving_a_slider_after_clean_saves_the_frames_again() {
        const TestVideo video = select(true, 6);
        on_background();
        auto* editor = qobject_cast<BackgroundEditor*>(state().windows.value("bg_maker"));
        QVERIFY(editor);
        QTest::mouseClick(editor->findChild<QPushButton*>("clean"), Qt::LeftButton);
        QVERIFY(editor->choice().rule == velt::BackgroundChoice::Rule::clean);
        // The sliders get frames 0 to 3, the same that get_bg_custom() is given below. Nothing
        // waits for the clean computation first, so its result must not replace the newer choice.
        for (int i = 0; i < 4; ++i) slider(editor, i + 1)->setValue(i);
        QVERIFY(editor->choice().rule == velt::BackgroundChoice::Rule::frames);
        QTRY_VERIFY_WITH_TIMEOUT(!editor->computing(), timeout_ms);
        QTest::mouseClick(editor->findChild<QPushButton*>("save"), Qt::LeftButton);
        auto saved = get_bg();
        auto frames = velt::get_bg_custom(video.path().string(), {0, 1, 2, 3});
        QVERIFY(saved.ok() && frames.ok());
        QVERIFY(same_pixels(*saved, *frames));
    }

    void closing_the_editor_while_clean_computes_is_safe() {
        select(true, 7);
        on_background();
        // close() is expected to destroy the editor, if only once events are handled. The QPointer
        // then turns null, where a plain pointer would dangle.
        QPointer<BackgroundEditor> editor =
            qobject_cast<BackgroundEditor*>(state().windows.value("bg_maker"));
        QVERIFY(editor);
        QTest::mouseClick(editor->findChild<QPushButton*>("clean"), Qt::LeftButton);
        editor->close();
        QTRY_VERIFY_WITH_TIMEOUT(editor.isNull(), timeout_ms);
    }

    void process_is_silent_on_a_walking_animal() {
        const TestVideo video = select(false, 2);
        // That no notice came can be claimed only after the check has delivered, so process()
        // alone would not do here.
        process_to_the_verdict();
        QVERIFY(fs::exists(velt::fname_to_data(video.path().string())));
        QVERIFY2(notices().isEmpty(), qPrintable(notices().join("; ")));
    }

    void spread_sets_the_sliders_and_save_stores_its_background() {
        const TestVideo video = select(true, 3);
        on_background();
        auto* editor = qobject_cast<BackgroundEditor*>(state().windows.value("bg_maker"));
        QVERIFY(editor);
        auto* spread = editor->findChild<QPushButton*>("spread");
        QVERIFY(spread);
        QCOMPARE(spread->text(), QString("Spread"));
        QTest::mouseClick(spread, Qt::LeftButton);
        // The middles of four equal quarters of the 40 frames: each quarter is 10 long, so they
        // start at 0, 10, 20 and 30, and 5 is added to each.
        const int expected[] = {5, 15, 25, 35};
        for (int i = 0; i < 4; ++i) QCOMPARE(slider(editor, i + 1)->value(), expected[i]);
        QTRY_VERIFY_WITH_TIMEOUT(!editor->computing(), timeout_ms);
        // The animal rests in the first spread frame only: the arena wins.
        const cv::Mat arena = grey_of(video.background());
        QVERIFY(same_pixels(grey_of(editor->preview()->image()), arena));

        QTest::mouseClick(editor->findChild<QPushButton*>("save"), Qt::LeftButton);
        // Saving may either take the editor out of the window table or leave it there hidden; both
        // count as closed.
        QVERIFY(!state().windows.value("bg_maker") ||
                !state().windows.value("bg_maker")->isVisible());
        auto saved = get_bg();
        QVERIFY(saved.ok());
        QVERIFY(same_pixels(*saved, arena));

        // Tracked with the saved background, the run needs no notice.
        process_to_the_verdict();
        QVERIFY2(notices().isEmpty(), qPrintable(notices().join("; ")));
    }
};

// Supplies main() with an application object. The moc output is included below because a class
// with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(GhostTest)
#include "ghost_test.moc"
