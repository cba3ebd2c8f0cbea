// Choosing videos as a person would: File > Select, the Recent sub-menu and
// Pairwise > Select, then paging through the track with the slider and
// editing lines in the track view.
#include "gui/shell/video_selection.hpp"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <stdexcept>

#include "fixtures/video_fixture.hpp"
#include "gui/base/document.hpp"
#include "gui/base/image_canvas.hpp"
#include "gui/base/output.hpp"
#include "gui/base/state.hpp"
#include "main_window_session.hpp"

using namespace velt::gui;
namespace fs = std::filesystem;

using velt::testing::texts_of;

namespace {

// Line i reads "i: x0+i i%7 0.000", so lines(3, 50) begins with "1: 51 1 0.000". Different x0
// values give blocks that can be told apart by their x column. There is no newline after the last
// line; callers add "\n]" themselves.
QString lines(int count, int x0 = 0) {
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << QString("%1: %2 %3 0.000").arg(i).arg(x0 + i).arg(i % 7);
    return out.join('\n');
}

// The header takes its frame count from the same argument as the track lines, so the two agree.
// Only the header goes through arg(); the track is appended afterwards.
QString single_file(int count) {
    return QString(
               "Frames: %1\nDuration: 1.000\nVersion: v2\nFormat: {frame_n}: {x} {y} {delta, "
               "f3}\n[\n")
               .arg(count) +
           lines(count) + "\n]";
}

// A failing QVERIFY returns from this helper only, so the failure is recorded but the calling test
// runs on. The QFile destructor closes the file, which flushes the text before the caller opens it
// through the program.
void write_text(const QString& path, const QString& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// The widgets are looked up afresh on each call instead of being kept, so a test never holds one
// from an earlier session. The qobject_cast gives null if the entry is of another widget type.
QPlainTextEdit* view() { return qobject_cast<QPlainTextEdit*>(state().entries["text"].data()); }
QSlider* slider() { return state().sliders["main_slider"]; }
QLineEdit* length_field() {
    return qobject_cast<QLineEdit*>(state().entries["entry_length"].data());
}
QString header_label() { return state().labels["vars"]->text(); }
QString title() { return state().windows["main"]->windowTitle(); }

// The sub-menu is found by position, as the second action of File. Inserting or moving entries
// above it breaks this helper.
QMenu* recent_menu() {
    QMenu* file = state().main_menu->findChild<QMenu*>("File", Qt::FindDirectChildrenOnly);
    return file->actions().at(1)->menu();
}

}  // namespace

class VideoSelectionTest : public QObject {
    Q_OBJECT

private:
    // Declared before the session, so it is destroyed after it: the folder is still there while
    // the session is torn down. One folder serves all the tests, which is why each of them puts
    // its files in a sub-folder of its own.
    QTemporaryDir work;
    velt::testing::MainWindowSession session;

    // A small lossless video at `name` inside the work folder.
    QString make_video(const QString& name, int frames = 6) {
        // The blob travels from (10, 10) to (40, 30) in a single leg as long as the video. The
        // name may contain folders, which are created before writing.
        velt::testing::VideoRecipe recipe;
        recipe.size = {64, 48};
        recipe.frame_count = frames;
        recipe.blobs.push_back({.start = {10, 10}, .legs = {{{40, 30}, frames}}});
        const fs::path path = fs::path(work.path().toStdString()) / name.toStdString();
        fs::create_directories(path.parent_path());
        velt::testing::write_test_video(path, recipe);
        return QString::fromStdString(path.string());
    }

    QString in_work(const QString& name) const { return work.filePath(name); }

    // The choice has to be in place before on_select() runs, because the selection asks for it
    // during that call.
    void choose(const QString& path) {
        session.next_choice = path;
        on_select();
    }

private slots:
    // Qt Test runs this before every test and before every data row. The list is removed by its
    // full path ahead of session.start(); tests later open it by its bare name, relative to the
    // current folder.
    void init() {
        // Each test starts without a recent list, as on a first run.
        QFile::remove(work.filePath("recent.cache"));
        session.start(work.path());
    }

    void cleanup() { session.stop(); }

    // The data has 150 frames although the video has 6, so the checks show that the slider range
    // follows the track and not the picture count.
    void select_shows_video_and_track() {
        const QString video = make_video("a/clip.mkv");
        write_text(in_work("a/clip.data"), single_file(150));
        choose(video);
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        QCOMPARE(title(), "VELT [" + video + "]");
        // Passes also when the canvas itself is not hidden but a parent window is not on screen,
        // where isVisible() alone would be false.
        QVERIFY(state().canvas_images["display"]->isVisible() ||
                !state().canvas_images["display"]->isHidden());
        QCOMPARE(state().canvas_images["display"]->image().size(), QSize(64, 48));
        QCOMPARE(header_label(), QString("Frames: 150\nDuration: 1.000\nVersion: v2\nFormat: "
                                         "{frame_n}: {x} {y} {delta, f3}"));
        QCOMPARE(view()->toPlainText(), lines(150));
        // The slider counts from 0 while track lines count from 1, so 150 lines give a maximum of
        // 149.
        QCOMPARE(slider()->maximum(), 149);
        QVERIFY(document().data_flag());
        QCOMPARE(QString::fromStdString(document().data_text()), single_file(150));

        slider()->setValue(100);
        QCOMPARE(view()->toPlainText().split('\n').first(), QString("101: 101 3 0.000"));
        QCOMPARE(view()->toPlainText().split('\n').size(), 50);
        QCOMPARE(QString::fromStdString(document().data_text()), single_file(150));

        // The file dialog starts in the current video's folder.
        choose(QString());
        QVERIFY(!session.open_dialogs.isEmpty());
        QCOMPARE(session.open_dialogs.last().folder, in_work("a"));
    }

    void window_lengths_that_show_nothing_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("zero") << "0";
        QTest::newRow("negative") << "-5";
        QTest::newRow("no number") << "abc";
    }

    // The typed length is checked after Load is pressed. An unusable length empties the view, and
    // that emptying must not be taken for an edit that deletes the track, hence the check on the
    // document.
    void window_lengths_that_show_nothing() {
        QFETCH(QString, typed);
        const QString video = make_video("w/clip.mkv");
        write_text(in_work("w/clip.data"), single_file(20));
        choose(video);
        length_field()->setText(typed);
        state().buttons["load"]->click();
        QCOMPARE(view()->toPlainText(), QString());
        QCOMPARE(QString::fromStdString(document().data_text()), single_file(20));
    }

    void inserting_and_typing_keeps_one_copy_of_each_line() {
        const QString video = make_video("e/clip.mkv");
        write_text(in_work("e/clip.data"), single_file(3));
        choose(video);
        QTextCursor cursor = view()->textCursor();
        cursor.movePosition(QTextCursor::End);
        view()->setTextCursor(cursor);
        QTest::keyClick(view(), Qt::Key_Return);
        // Each key press is a separate edit of the view. If each one added its text to the
        // document instead of replacing the shown part, half-typed copies such as "4: 9" would
        // pile up there.
        QTest::keyClicks(view(), "4: 9 9 1.000");
        // The text "\n]" occurs once in the file, at its end, so the replacement puts the fourth
        // line just before the closing bracket. The "Frames: 3" header is expected to stay as it
        // was.
        const QString expected = QString(single_file(3)).replace("\n]", "\n4: 9 9 1.000\n]");
        QCOMPARE(QString::fromStdString(document().data_text()), expected);
    }

    // The first two rows place the video before and after the data file in name order, so neither
    // may depend on which comes first in a listing. The third has ".data" in the folder name too,
    // where replacing that text throughout the path would spoil it. Each row has its own folder,
    // so no row finds another's video.
    void data_file_chosen_opens_video_beside_it_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("video_name");
        QTest::newRow("avi sorts before data") << "r1"
                                               << "clip.avi";
        QTest::newRow("mp4 sorts after data") << "r2"
                                              << "clip.mp4";
        QTest::newRow("folder named .data") << "r3/run.data"
                                            << "clip.avi";
    }

    void data_file_chosen_opens_video_beside_it() {
        QFETCH(QString, folder);
        QFETCH(QString, video_name);
        // Matroska content under another extension: the reader goes by content.
        const QString made = make_video(folder + "/made.mkv");
        const QString video = in_work(folder + "/" + video_name);
        // Renaming rather than copying leaves a single video in the folder. QFile::rename does not
        // overwrite, so the target name must be free.
        QVERIFY(QFile::rename(made, video));
        write_text(in_work(folder + "/clip.data"), single_file(5));
        choose(in_work(folder + "/clip.data"));
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        QCOMPARE(QString::fromStdString(document().video_path()), video);
        QCOMPARE(session.infos.size(), 1);
        QCOMPARE(session.infos[0].title, QString("File Selection Info"));
        QCOMPARE(session.infos[0].text,
                 QString("Next time select target video file, not its data."));
        QCOMPARE(view()->toPlainText(), lines(5));
    }

    // Only the folder carries ".data" here. The path must be taken as a video, with no hint shown,
    // so a search for ".data" anywhere in the path would fail this test.
    void folder_named_data_without_redirect() {
        const QString video = make_video("x.data/clip.mkv");
        choose(video);
        QVERIFY(session.infos.isEmpty());
        QCOMPARE(QString::fromStdString(document().video_path()), video);
    }

    // Text, header and data flag are cleared, but the slider keeps the range and position of the
    // earlier video: maximum 29 from its 30 lines, and value 4.
    void video_without_data_file() {
        const QString with_data = make_video("n/first.mkv");
        write_text(in_work("n/first.data"), single_file(30));
        choose(with_data);
        slider()->setValue(4);
        const QString without = make_video("n/second.mkv");
        choose(without);
        QCOMPARE(header_label(), QString());
        QCOMPARE(view()->toPlainText(), QString());
        QVERIFY(!document().data_flag());
        QCOMPARE(slider()->maximum(), 29);
        QCOMPARE(slider()->value(), 4);
        QCOMPARE(title(), "VELT [" + without + "]");
    }

    void bad_choices_keep_current_video() {
        const QString video = make_video("b/clip.mkv");
        write_text(in_work("b/clip.data"), single_file(8));
        choose(video);
        const QString shown_text = view()->toPlainText();

        write_text(in_work("b/notes.txt"), "not a video");
        choose(in_work("b/notes.txt"));
        // take_errors() also empties the list, so the count of 1 after the second bad choice
        // covers that choice alone.
        QCOMPARE(session.take_errors().size(), 1);
        // The folder does hold clip.mkv, but no video named lonely, so a data file must not open
        // just any video beside it.
        write_text(in_work("b/lonely.data"), single_file(2));
        choose(in_work("b/lonely.data"));
        const QStringList errors = texts_of(session.take_errors());
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors[0].contains("lonely.data"));

        QCOMPARE(QString::fromStdString(document().video_path()), video);
        QCOMPARE(title(), "VELT [" + video + "]");
        QCOMPARE(view()->toPlainText(), shown_text);
        QCOMPARE(QString::fromStdString(document().data_text()), single_file(8));
    }

    // The file has one block, so animal 2 has no track. The id still changes to 2, while Load
    // leaves the ten lines of the first animal in view and the slider with nowhere to go.
    void animal_without_block_keeps_view() {
        const QString video = make_video("m/clip.mkv");
        write_text(in_work("m/clip.data"), single_file(10));
        choose(video);
        state().animal_select->addItem("2");
        state().animal_select->setCurrentText("2");
        QCOMPARE(document().animal_id(), 2);
        state().buttons["load"]->click();
        QCOMPARE(view()->toPlainText(), lines(10));
        QVERIFY(slider()->maximum() <= 0);
    }

    // Eleven selections leave v01 to v10 in the menu, oldest first: the list holds ten and drops
    // from the front. The numbers are padded to two digits, so "v05" matches a single name.
    void recent_menu_follows_selections() {
        QStringList videos;
        for (int i = 0; i < 11; ++i)
            videos << make_video(QString("rec/v%1.mkv").arg(i, 2, 10, QChar('0')), 2);
        for (const QString& v : videos) choose(v);
        // The first ever selection finds no list: no error.
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        QStringList shown;
        for (QAction* a : recent_menu()->actions()) shown << a->text();
        QCOMPARE(shown, videos.mid(1));

        // Deleting v05 and choosing v10 again takes ten entries to nine. The missing file is
        // dropped, and v10 is not listed twice.
        QFile::remove(videos[5]);
        choose(videos[10]);
        QCOMPARE(recent_menu()->actions().size(), 9);
        QFile recent("recent.cache");
        QVERIFY(recent.open(QIODevice::ReadOnly));
        QVERIFY(!recent.readAll().contains("v05"));
        // The mask picks out write permission for others and execute permission for owner and
        // others; none of these may be set.
        QCOMPARE(recent.permissions() & (QFile::WriteOther | QFile::ExeOwner | QFile::ExeOther),
                 QFile::Permissions());
    }

    // The list starts with 15 lines, above the ten that selections build up. Choosing v03, which
    // is already listed, removes one line and leaves 14: the list is not cut down to ten at once,
    // and v03 is neither moved nor repeated.
    void hand_edited_recent_list_loses_its_first_line() {
        QStringList videos;
        for (int i = 0; i < 15; ++i)
            videos << make_video(QString("h/v%1.mkv").arg(i, 2, 10, QChar('0')), 2);
        write_text("recent.cache", videos.join('\n'));
        choose(videos[3]);
        QFile recent("recent.cache");
        QVERIFY(recent.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(recent.readAll()), videos.mid(1).join('\n'));
    }

    // The same video is opened by two routes. File > Select leaves the single option in place,
    // while on_select_arg(), which gets the path directly, offers one option per block and starts
    // on animal 1.
    void recent_entry_fills_animal_select() {
        const QString video = make_video("p/pair.mkv");
        write_text(in_work("p/pair.data"),
                   "Frames: 3\nDuration: 1.000\nVersion: v2-m\nFormat: {frame_n}: {x} {y} {delta, "
                   "f3}\nAnimals: 3\n[\n" +
                       lines(3) + "\n]\n[\n" + lines(3, 50) + "\n]\n[\n" + lines(3, 90) + "\n]");
        choose(video);
        QCOMPARE(state().animal_select->count(), 1);  // File > Select leaves the options
        on_select_arg(video);
        QCOMPARE(state().animal_select->count(), 3);
        QCOMPARE(state().animal_select->itemText(2), QString("3"));
        QCOMPARE(state().animal_select->currentText(), QString("1"));
    }

    // After Pairwise > Select the document is on the new video while the title still names the
    // first. A title check therefore does not tell which video is open on this route.
    void pairwise_select_leaves_title() {
        const QString first = make_video("q/first.mkv");
        choose(first);
        const QString pair = make_video("q/pair.mkv");
        write_text(
            in_work("q/pair.data"),
            "Frames: 3\nVersion: v2-m\nFormat: {frame_n}: {x} {y} {delta, f3}\nAnimals: 2\n[\n" +
                lines(3) + "\n]\n[\n" + lines(3, 50) + "\n]");
        session.next_choice = pair;
        on_pairwise_select();
        QCOMPARE(title(), "VELT [" + first + "]");
        QCOMPARE(QString::fromStdString(document().video_path()), pair);
        QCOMPARE(state().animal_select->count(), 2);
        QCOMPARE(document().animal_id(), 1);
        QCOMPARE(slider()->maximum(), 2);
    }

    // The header claims 2000000000 animals but two blocks follow. The options must come from the
    // blocks, since filling the box from the header would mean two billion items.
    void animals_offered_are_the_blocks_the_file_has() {
        const QString pair = make_video("d/pair.mkv");
        write_text(in_work("d/pair.data"),
                   "Frames: 3\nVersion: v2-m\nFormat: {frame_n}: {x} {y} {delta, f3}\nAnimals: "
                   "2000000000\n[\n" +
                       lines(3) + "\n]\n[\n" + lines(2, 50) + "\n]");
        session.next_choice = pair;
        QMenu* pairwise =
            state().main_menu->findChild<QMenu*>("Pairwise", Qt::FindDirectChildrenOnly);
        QVERIFY(pairwise);
        QAction* select = nullptr;
        for (QAction* action : pairwise->actions()) {
            // The action is matched by object name, not by its visible text, and triggered through
            // the menu, so the connection from the menu is tested as well.
            if (action->objectName() == "Select") select = action;
        }
        QVERIFY(select);
        select->trigger();

        QComboBox* animals = state().animal_select;
        QCOMPARE(animals->count(), 2);
        QCOMPARE(animals->itemText(0), QString("1"));
        QCOMPARE(animals->itemText(1), QString("2"));
        QCOMPARE(document().animal_id(), 1);
        QCOMPARE(slider()->maximum(), 2);
        // The second animal is the second block.
        animals->setCurrentIndex(1);
        QCOMPARE(document().animal_id(), 2);
        QCOMPARE(slider()->maximum(), 1);
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
    }

    void guarded_failure_reopens_current_video() {
        const QString video = make_video("g/clip.mkv");
        write_text(in_work("g/clip.data"), single_file(12));
        choose(video);
        slider()->setValue(5);
        // The label is overwritten so that the header's return proves that the video was loaded
        // again, and not merely left alone.
        state().labels["vars"]->setText("scribbled");
        // guard_action() returns a callable, which the trailing parentheses run at once. The
        // exception must end up in the session's errors and not reach the test.
        guard_action([] { throw std::runtime_error("save failed"); }, GuardedBy::Button)();
        QCOMPARE(texts_of(session.take_errors()), QStringList({"save failed"}));
        // "Frames: 12\n" is 11 characters long, line break included, so a count such as 120 would
        // not pass.
        QCOMPARE(header_label().left(11), QString("Frames: 12\n"));
        QCOMPARE(title(), "VELT [" + video + "]");
    }
};

// QTEST_MAIN supplies the application object that widgets need. The .moc include below it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(VideoSelectionTest)
#include "video_selection_test.moc"
