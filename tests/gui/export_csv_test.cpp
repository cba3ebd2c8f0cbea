// Export > As CSV and the windows' access to the current track data, on a
// video selected through File > Select, with real files in temporary folders.
#include "gui/track/export_csv.hpp"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "core/common/file_io.hpp"
#include "core/track/data_file.hpp"
#include "fixtures/arena_video.hpp"
#include "fixtures/video_fixture.hpp"
#include "gui/base/document.hpp"
#include "gui/base/state.hpp"
#include "gui/shell/video_selection.hpp"
#include "gui/track/data_access.hpp"
#include "main_window_session.hpp"

using namespace velt::gui;
namespace fs = std::filesystem;

namespace {

// The header gives 2 frames in 2.000 s, so the points lie 1 s apart, and Coefficient 0.5 turns the
// pixel pair 10 20 into 5 10 cm. The last number of each point is the distance from the one
// before: from (10, 20) to (11, 22) it is the root of 1 + 4, or 2.236.
const std::string calibrated =
    "Frames: 2\nDuration: 2.000\nCoefficient: 0.5\nUnits: cm\nVersion: v2\n"
    "Format: {frame_n}: {x} {y} {delta, f3}\n[\n1: 10 20 0.000\n2: 11 22 2.236\n]";

// Two bracketed blocks, one for each animal, with 4.000 s over 2 frames, so 2 s per frame. There
// is no Coefficient or Units line, so an export stays in pixels. The X values of the animals are
// far apart (1 and 3 against 100 and 102), so one X shows whose track was read.
const std::string two_animals =
    "Frames: 2\nDuration: 4.000\nVersion: v2-m\nFormat: {frame_n}: {x} {y} {delta, f3}\nAnimals: "
    "2\n"
    "[\n1: 1 2 0.000\n2: 3 4 2.828\n]\n[\n1: 100 200 0.000\n2: 102 200 2.000\n]";

// Returns the raw bytes, without line-end translation, so comparisons are exact. A file that
// cannot be opened gives an empty array, which fails any comparison with an expected table.
QByteArray file_content(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// Looks the widget up on each call instead of keeping a pointer, because one test deletes it.
QPlainTextEdit* track_view() {
    return qobject_cast<QPlainTextEdit*>(state().entries.value("text").data());
}

// Shows `text` in the track view as the program fills it, without the change
// handler that writes typed lines back into the data text.
void show_in_view(const QString& text) {
    const QSignalBlocker quiet(track_view());
    track_view()->setPlainText(text);
}

}  // namespace

// Qt Test runs each private slot below as a test, with init() before it and cleanup() after it, so
// every test starts from a new session with the calibrated clip selected. The helpers use the
// QVERIFY macros, which on failure mark the test as failed but return only from the helper.
class ExportCsvTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> work;    // the session's folder and the videos
    // Kept apart from `work` so that a listing of it shows just what an export left behind,
    // without the video and its data file.
    std::unique_ptr<QTemporaryDir> folder;  // what the tests write
    velt::testing::MainWindowSession session;
    // Tests pass it to fname_to_data() to find the data file that belongs to the selected video.
    fs::path video;  // the current video

    QString in_folder(const QString& name) const { return folder->filePath(name); }

    // Makes `path` the current video through File > Select.
    void select(const fs::path& path) {
        video = path;
        // The choice has to be in place before on_select() runs, since the handler asks for the
        // file during the call.
        session.next_choice = QString::fromStdString(path.string());
        on_select();
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
    }

    // Selects a small video `name`.mkv with `data` as its data file.
    void open_video(const std::string& data, const std::string& name) {
        select(velt::testing::write_arena(work->path().toStdString(), data, name).video);
    }

    // Selects a video with several animals through Pairwise > Select and
    // chooses `animal` in the Animal ID select.
    void open_animal(const std::string& data, const QString& animal) {
        const auto arena = velt::testing::write_arena(work->path().toStdString(), data, "pair");
        video = arena.video;
        session.next_choice = QString::fromStdString(video.string());
        on_pairwise_select();
        state().animal_select->setCurrentText(animal);
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        // Makes sure the choice in the select reached the document; otherwise a later check could
        // read the wrong animal's track.
        QCOMPARE(document().animal_id(), animal.toInt());
    }

    // Export > As CSV answered with `answer`; the dialog opens on the main window.
    void export_as(const QString& answer) {
        session.save_answer = answer;
        // The session keeps adding to its list of dialogs, so the count is compared with the one
        // before the call: exactly one more must have opened.
        const qsizetype before = session.save_dialogs.size();
        on_export_csv();
        QCOMPARE(session.save_dialogs.size(), before + 1);
        QCOMPARE(session.save_dialogs.last().parent, session.main_window());
    }

private slots:
    void init() {
        // The folders must exist first: the session starts in `work`, and open_video() writes the
        // clip there.
        work = std::make_unique<QTemporaryDir>();
        folder = std::make_unique<QTemporaryDir>();
        session.start(work->path());
        open_video(calibrated, "clip");
    }

    void cleanup() {
        // The session ends before the folders are deleted, because its files lie in `work`.
        session.stop();
        folder.reset();
        work.reset();
    }

    void name_without_extension_gets_csv_and_is_reported() {
        export_as(in_folder("track"));
        QCOMPARE(session.save_dialogs.size(), 1);
        QVERIFY(session.save_dialogs[0].filter.contains("*.csv"));
        QVERIFY(session.errors().isEmpty());
        // Semicolons separate the columns and a comma marks the decimals. Frame 2 lies at 1 s, and
        // its pixels 11 22 times 0.5 give 5.5 and 11. The last row has no line end.
        QCOMPARE(
            file_content(in_folder("track.csv")),
            QByteArray("time(s);x(cm);y(cm)\n0,000;5,000000;10,000000\n1,000;5,500000;11,000000"));
        QVERIFY(!QFile::exists(in_folder("track")));
        QCOMPARE(session.infos.size(), 1);
        QCOMPARE(session.infos[0].parent, session.main_window());
        QCOMPARE(session.infos[0].title, QString("Info"));
        QCOMPARE(session.infos[0].text, "File saved as: \"" + in_folder("track.csv") + "\"");
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files), QStringList{"track.csv"});
    }

    void name_with_extension_is_written_silently_over_an_old_file() {
        const QString answer = in_folder("out.csv");
        QVERIFY(velt::write_file_atomic(answer.toStdString(), "old table that is much longer",
                                        std::filesystem::perms(0644)));
        // One point without a frame number, Coefficient or Units: it gets time 0, its values stay
        // 7 and 8, and the column heads say pix.
        open_video("Duration: 3.000\nVersion: v2\nFormat: {x} {y}\n[\n7 8\n]", "plain");
        export_as(answer);
        QVERIFY(session.errors().isEmpty());
        QVERIFY(session.infos.isEmpty());
        QCOMPARE(file_content(answer),
                 QByteArray("time(s);x(pix);y(pix)\n0,000;7,000000;8,000000"));
    }

    void short_and_differently_cased_names_get_the_extension() {
        // Only a lower-case ".csv" ending counts, so "T.CSV" becomes "T.CSV.csv" and "a.c" becomes
        // "a.c.csv". "a.c" and "x" are also shorter than the extension itself, which an ending
        // check has to survive.
        for (const QString& name : {QString("a.c"), QString("T.CSV"), QString("x")}) {
            session.infos.clear();
            export_as(in_folder(name));
            QVERIFY2(QFile::exists(in_folder(name + ".csv")), qPrintable(name));
            QVERIFY2(!QFile::exists(in_folder(name)), qPrintable(name));
            QCOMPARE(session.infos.size(), 1);
        }
    }

    void cancelled_dialog_does_nothing() {
        // A null string stands for a dialog closed without a choice.
        export_as(QString());
        QCOMPARE(session.save_dialogs.size(), 1);
        QVERIFY(session.errors().isEmpty());
        QVERIFY(session.infos.isEmpty());
        QVERIFY(QDir(folder->path()).entryList(QDir::Files).isEmpty());
    }

    void without_a_track_nothing_is_asked_or_written() {
        open_video("Duration: 3.000\nVersion: v2\nFormat: {x} {y}\n[\n]", "empty");
        // Called directly because export_as() insists that a dialog opens, and here none may.
        on_export_csv();
        QVERIFY(session.save_dialogs.isEmpty());
        QCOMPARE(session.infos.size(), 1);
        QVERIFY2(session.infos[0].text.contains("no track"), qPrintable(session.infos[0].text));
        QCOMPARE(QDir(work->path()).entryList({"*.csv"}), QStringList());
    }

    void write_error_is_shown_and_nothing_claimed() {
        // The parent folder does not exist, so the write fails. The name also lacks its extension,
        // which would normally bring the "File saved as" message; that message may appear only
        // after a successful write.
        export_as(in_folder("no-folder/track"));
        const auto errors = session.take_errors();
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors[0].parent, session.main_window());
        QVERIFY(!errors[0].text.isEmpty());
        QVERIFY(session.infos.isEmpty());
    }

    void exports_the_chosen_animal_of_a_multi_animal_file() {
        open_animal(two_animals, "2");
        export_as(in_folder("second.csv"));
        QVERIFY(session.errors().isEmpty());
        QCOMPARE(
            file_content(in_folder("second.csv")),
            QByteArray(
                "time(s);x(pix);y(pix)\n0,000;100,000000;200,000000\n2,000;102,000000;200,000000"));
    }

    void track_view_mode_reads_what_the_view_shows() {
        // Only the first line fits the data file's format. The typed line yields no point, and the
        // data text behind the view keeps both of its points.
        show_in_view("2: 11 22 2.236\nsomething typed");
        const velt::Track shown = get_coordinates(true);
        QCOMPARE(shown.size(), size_t(1));
        QCOMPARE(shown[0].X, int64_t(11));
        QCOMPARE(get_coordinates(false).size(), size_t(2));

        open_animal(two_animals, "2");
        show_in_view("2: 102 200 2.000");
        QCOMPARE(get_coordinates(true).size(), size_t(1));
        // The view holds a line of animal 2, so asking for animal 1 in track-view mode finds
        // nothing.
        QCOMPARE(get_coordinates_mul(true, 1).size(), size_t(0));
        // An empty view hides the track only in track-view mode.
        show_in_view(QString());
        QCOMPARE(get_coordinates(true).size(), size_t(0));
        QCOMPARE(get_coordinates_mul(false, 2).size(), size_t(2));
        QCOMPARE(get_coordinates_mul(false, 1)[1].X, int64_t(3));
        // Without a track view widget the view counts as empty.
        delete track_view();
        QCOMPARE(get_coordinates(true).size(), size_t(0));
        QCOMPARE(get_coordinates(false).size(), size_t(2));
        QVERIFY(session.errors().isEmpty());
    }

    void empty_data_text_reads_the_video_data_file() {
        // A video without a data file leaves the data text empty.
        select(velt::testing::write_test_video(work->filePath("bare.mkv").toStdString(),
                                               velt::testing::VideoRecipe{})
                   .path());
        QCOMPARE(document().data_text(), std::string());
        QCOMPARE(get_coordinates_mul(false, 1).size(), size_t(0));
        const auto errors = session.take_errors();
        QCOMPARE(errors.size(), 1);  // no data file yet
        QCOMPARE(errors[0].parent, session.main_window());

        // The video is not selected again, so the document's data text is still empty and the
        // point with X 100 can come only from the file on disk.
        QVERIFY(velt::write_file_atomic(velt::fname_to_data(video.string()), two_animals,
                                        std::filesystem::perms(0644)));
        QCOMPARE(get_coordinates_mul(false, 2)[0].X, int64_t(100));
        QVERIFY(session.errors().isEmpty());
    }

    void header_lookups() {
        QCOMPARE(get_variable("Units"), std::string("cm"));
        // A missing header line gives an empty string and no error, while a missing file gives the
        // same result with one error. The single error counted below is therefore the file's.
        QCOMPARE(get_variable("Animals"), std::string());
        const std::string other = in_folder("other.data").toStdString();
        QCOMPARE(get_variable_file("Animals", other), std::string());
        QCOMPARE(session.take_errors().size(), 1);
        QVERIFY(velt::write_file_atomic(other, two_animals, std::filesystem::perms(0644)));
        QCOMPARE(get_variable_file("Animals", other), std::string("2"));
        QCOMPARE(get_coordinates_file(other).size(), size_t(2));
        // With no animal number given, the points come from the first block: X is 1, not 100.
        QCOMPARE(get_coordinates_file(other)[0].X, int64_t(1));
        QVERIFY(session.errors().isEmpty());
        QCOMPARE(get_coordinates_file(in_folder("none.data").toStdString()).size(), size_t(0));
        QCOMPARE(session.take_errors().size(), 1);
    }

    void writing_sets_the_data_text_even_when_the_file_cannot_be_written() {
        velt::Track track = get_coordinates(false);
        track[0].X = 40;
        QVERIFY(write_track(track));
        const std::string data_path = velt::fname_to_data(video.string());
        // After a successful write the file and the data text in memory must be identical; the
        // header, such as Units, survives the change of the points.
        QCOMPARE(*velt::read_file(data_path), document().data_text());
        QCOMPARE(get_coordinates(false)[0].X, int64_t(40));
        QCOMPARE(get_variable("Units"), std::string("cm"));

        // Stands in for another window, so that the error's parent can be told apart from the main
        // window.
        QWidget editor;
        // A folder in the data file's place cannot be replaced by a file.
        QVERIFY(fs::remove(data_path));
        QVERIFY(fs::create_directory(data_path));
        track[1].X = 41;
        QVERIFY(!write_track(track, &editor));
        QCOMPARE(get_coordinates(false)[1].X, int64_t(41));  // the unsaved result is shown
        const auto errors = session.take_errors();
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors[0].parent, &editor);
    }
};

// Supplies main() with the application object that the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ExportCsvTest)
#include "export_csv_test.moc"
