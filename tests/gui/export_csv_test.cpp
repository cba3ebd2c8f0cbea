// Export > As CSV and the windows' access to the current track data, answered
// through the dialog hooks, with real files in a temporary folder.
#include "gui/track/export_csv.hpp"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "core/common/file_io.hpp"
#include "core/track/data_file.hpp"
#include "gui/app/dialogs.hpp"
#include "gui/app/state.hpp"
#include "gui/track/data_access.hpp"

using namespace velt::gui;

namespace {

struct Shown {
    QWidget* parent = nullptr;
    QString title;
    QString text;
};

const std::string calibrated =
    "Frames: 2\nDuration: 2.000\nCoefficient: 0.5\nUnits: cm\nVersion: v2\n"
    "Format: {frame_n}: {x} {y} {delta, f3}\n[\n1: 10 20 0.000\n2: 11 22 2.236\n]";

const std::string two_animals =
    "Frames: 2\nDuration: 4.000\nVersion: v2-m\nFormat: {frame_n}: {x} {y} {delta, f3}\nAnimals: "
    "2\n"
    "[\n1: 1 2 0.000\n2: 3 4 2.828\n]\n[\n1: 100 200 0.000\n2: 102 200 2.000\n]";

QByteArray file_content(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

}  // namespace

class ExportCsvTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<QWidget> main;
    std::unique_ptr<QPlainTextEdit> view;
    QString answer;
    int save_dialogs = 0;
    QString save_filter;
    QList<Shown> errors;
    QList<Shown> infos;

    QString in_folder(const QString& name) const { return folder->filePath(name); }

private slots:
    void init() {
        folder = std::make_unique<QTemporaryDir>();
        main = std::make_unique<QWidget>();
        view = std::make_unique<QPlainTextEdit>();
        state().windows["main"] = main.get();
        state().entries["text"] = view.get();
        state().data_text = calibrated;
        state().video_path = in_folder("clip.avi").toStdString();
        state().animal_id = 1;
        answer.clear();
        save_dialogs = 0;
        errors.clear();
        infos.clear();
        dialog_hooks().save_file = [this](QWidget* parent, const QString&, const QString&,
                                          const QString& filter) {
            ++save_dialogs;
            save_filter = filter;
            if (parent != main.get()) errors << Shown{parent, "wrong parent", "save dialog"};
            return answer;
        };
        dialog_hooks().error = [this](QWidget* parent, const QString& title, const QString& text) {
            errors << Shown{parent, title, text};
        };
        dialog_hooks().info = [this](QWidget* parent, const QString& title, const QString& text) {
            infos << Shown{parent, title, text};
        };
    }

    void cleanup() {
        reset_dialog_hooks();
        state().windows.remove("main");
        state().entries.remove("text");
        state().data_text.clear();
        state().video_path.clear();
        view.reset();
        main.reset();
        folder.reset();
    }

    void name_without_extension_gets_csv_and_is_reported() {
        answer = in_folder("track");
        on_export_csv();
        QCOMPARE(save_dialogs, 1);
        QVERIFY(save_filter.contains("*.csv"));
        QVERIFY(errors.isEmpty());
        QCOMPARE(
            file_content(in_folder("track.csv")),
            QByteArray("time(s);x(cm);y(cm)\n0,000;5,000000;10,000000\n1,000;5,500000;11,000000"));
        QVERIFY(!QFile::exists(in_folder("track")));
        QCOMPARE(infos.size(), 1);
        QCOMPARE(infos[0].parent, main.get());
        QCOMPARE(infos[0].title, QString("Info"));
        QCOMPARE(infos[0].text, "File saved as: \"" + in_folder("track.csv") + "\"");
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files), QStringList{"track.csv"});
    }

    void name_with_extension_is_written_silently_over_an_old_file() {
        answer = in_folder("out.csv");
        QVERIFY(velt::write_file_atomic(answer.toStdString(), "old table that is much longer",
                                        std::filesystem::perms(0644)));
        state().data_text = "Duration: 3.000\nVersion: v2\nFormat: {x} {y}\n[\n7 8\n]";
        on_export_csv();
        QVERIFY(errors.isEmpty());
        QVERIFY(infos.isEmpty());
        QCOMPARE(file_content(answer),
                 QByteArray("time(s);x(pix);y(pix)\n0,000;7,000000;8,000000"));
    }

    void short_and_differently_cased_names_get_the_extension() {
        for (const QString& name : {QString("a.c"), QString("T.CSV"), QString("x")}) {
            answer = in_folder(name);
            infos.clear();
            on_export_csv();
            QVERIFY2(QFile::exists(in_folder(name + ".csv")), qPrintable(name));
            QVERIFY2(!QFile::exists(in_folder(name)), qPrintable(name));
            QCOMPARE(infos.size(), 1);
        }
    }

    void cancelled_dialog_does_nothing() {
        answer.clear();
        on_export_csv();
        QCOMPARE(save_dialogs, 1);
        QVERIFY(errors.isEmpty());
        QVERIFY(infos.isEmpty());
        QVERIFY(QDir(folder->path()).entryList(QDir::Files).isEmpty());
    }

    void write_error_is_shown_and_nothing_claimed() {
        answer = in_folder("no-folder/track");
        on_export_csv();
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors[0].parent, main.get());
        QVERIFY(!errors[0].text.isEmpty());
        QVERIFY(infos.isEmpty());
    }

    void exports_the_chosen_animal_of_a_multi_animal_file() {
        state().data_text = two_animals;
        state().animal_id = 2;
        answer = in_folder("second.csv");
        on_export_csv();
        QVERIFY(errors.isEmpty());
        QCOMPARE(
            file_content(answer),
            QByteArray(
                "time(s);x(pix);y(pix)\n0,000;100,000000;200,000000\n2,000;102,000000;200,000000"));
    }

    void track_view_mode_reads_what_the_view_shows() {
        view->setPlainText("2: 11 22 2.236\nsomething typed");
        const velt::Track shown = get_coordinates(true);
        QCOMPARE(shown.size(), size_t(1));
        QCOMPARE(shown[0].X, int64_t(11));
        QCOMPARE(get_coordinates(false).size(), size_t(2));

        state().data_text = two_animals;
        state().animal_id = 2;
        view->setPlainText("2: 102 200 2.000");
        QCOMPARE(get_coordinates(true).size(), size_t(1));
        QCOMPARE(get_coordinates_mul(true, 1).size(), size_t(0));
        // An empty view hides the track only in track-view mode.
        view->clear();
        QCOMPARE(get_coordinates(true).size(), size_t(0));
        QCOMPARE(get_coordinates_mul(false, 2).size(), size_t(2));
        QCOMPARE(get_coordinates_mul(false, 1)[1].X, int64_t(3));
        // Without a track view widget the view counts as empty.
        state().entries.remove("text");
        QCOMPARE(get_coordinates(true).size(), size_t(0));
        QCOMPARE(get_coordinates(false).size(), size_t(2));
        QVERIFY(errors.isEmpty());
    }

    void empty_data_text_reads_the_video_data_file() {
        state().data_text.clear();
        QCOMPARE(get_coordinates_mul(false, 1).size(), size_t(0));
        QCOMPARE(errors.size(), 1);  // no data file yet
        QCOMPARE(errors[0].parent, main.get());

        errors.clear();
        QVERIFY(velt::write_file_atomic(velt::fname_to_data(state().video_path), two_animals,
                                        std::filesystem::perms(0644)));
        QCOMPARE(get_coordinates_mul(false, 2)[0].X, int64_t(100));
        QVERIFY(errors.isEmpty());
    }

    void header_lookups() {
        QCOMPARE(get_variable("Units"), std::string("cm"));
        QCOMPARE(get_variable("Animals"), std::string());
        const std::string other = in_folder("other.data").toStdString();
        QCOMPARE(get_variable_file("Animals", other), std::string());
        QCOMPARE(errors.size(), 1);
        QVERIFY(velt::write_file_atomic(other, two_animals, std::filesystem::perms(0644)));
        QCOMPARE(get_variable_file("Animals", other), std::string("2"));
        QCOMPARE(get_coordinates_file(other).size(), size_t(2));
        QCOMPARE(get_coordinates_file(other)[0].X, int64_t(1));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(get_coordinates_file(in_folder("none.data").toStdString()).size(), size_t(0));
        QCOMPARE(errors.size(), 2);
    }

    void writing_sets_the_data_text_even_when_the_file_cannot_be_written() {
        velt::Track track = get_coordinates(false);
        track[0].X = 40;
        QVERIFY(write_track(track));
        const std::string data_path = velt::fname_to_data(state().video_path);
        QCOMPARE(*velt::read_file(data_path), state().data_text);
        QCOMPARE(get_coordinates(false)[0].X, int64_t(40));
        QCOMPARE(get_variable("Units"), std::string("cm"));

        QWidget editor;
        state().video_path = in_folder("missing/clip.avi").toStdString();
        track[1].X = 41;
        QVERIFY(!write_track(track, &editor));
        QCOMPARE(get_coordinates(false)[1].X, int64_t(41));  // the unsaved result is shown
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors[0].parent, &editor);
    }
};

QTEST_MAIN(ExportCsvTest)
#include "export_csv_test.moc"
