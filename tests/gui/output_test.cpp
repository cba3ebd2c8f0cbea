// Output windows, error reporting, the failure guard, Save Image and the help page.
#include "gui/base/output.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <stdexcept>
#include <vector>

#include "gui/base/image_canvas.hpp"
#include "gui/base/state.hpp"
#include "gui/base/translate.hpp"
#include "gui/shell/info_windows.hpp"
#include "main_window_session.hpp"

using namespace velt::gui;

using velt::testing::texts_of;

// A session is started and stopped around each test, but the folder is one for all of them. What a
// test leaves on disk is still there for the next, so tests that depend on a file being present or
// absent arrange that themselves.
class OutputTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir folder;
    velt::testing::MainWindowSession session;

    // The name is relative, so the file lands in the current directory of the process, and
    // Truncate leaves nothing of a longer earlier text. The QFile closes on return, which puts the
    // bytes on disk before anyone reads them. Writing alone does not change the language shown:
    // callers run populate_lang_data() afterwards.
    void write_settings(const QByteArray& text) {
        QFile file("settings.conf");
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
    }

private slots:
    void init() { session.start(folder.path()); }

    void cleanup() { session.stop(); }

    void output_window_is_read_only_and_localised() {
        write_settings("language: Русский");
        populate_lang_data();
        QPlainTextEdit* field = general_out("Seconds: 3.500\nUnits (cm): 12.250", "Stats");
        // The title is shown in the interface language too.
        QCOMPARE(field->window()->windowTitle(), QString("Сводка"));
        QCOMPARE(field->window()->size(), QSize(300, 200));
        // The figures keep their English names, and the window says so once.
        const QString shown =
            "Seconds: 3,500\nUnits (cm): 12,250\n\nНазвания величин — по-английски,\n"
            "как в руководстве и velt-analyze.";
        // The decimal points have become commas, 3.500 to 3,500, while the names before them are
        // untouched. The note follows after one blank line.
        QCOMPARE(field->toPlainText(), shown);
        QTest::keyClicks(field, "typed");
        // Qt's read-only flag stops typed keys but not insertPlainText(), so this call checks that
        // the text also holds against changes made from code.
        field->insertPlainText("more");
        QCOMPARE(field->toPlainText(), shown);
        field->selectAll();
        // selectedText() puts a paragraph separator where toPlainText() has a newline, so the two
        // strings differ although everything is selected. Their lengths still match, one character
        // for each line break.
        QCOMPARE(field->textCursor().selectedText().size(), field->toPlainText().size());
        // The field belongs to its window, so deleting the window frees both.
        delete field->window();
    }

    // Numbers follow the language the interface shows, as the program
    // chose it at start-up from the settings file.
    void numbers_follow_the_language_shown_data() {
        // This column tells a missing file from a file that names no language; an empty text alone
        // could not.
        QTest::addColumn<bool>("settings_file");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("units");
        QTest::newRow("no settings file") << false << QByteArray() << "File"
                                          << "Units (pix): 551.180";
        QTest::newRow("no language value") << true << QByteArray("other: 1") << "File"
                                           << "Units (pix): 551.180";
        // A language the program does not know gives the same result as none at all: English
        // labels and a decimal point.
        QTest::newRow("unknown language") << true << QByteArray("language: Deutsch") << "File"
                                          << "Units (pix): 551.180";
        QTest::newRow("English with CR LF") << true << QByteArray("language: English\r\n") << "File"
                                            << "Units (pix): 551.180";
        QTest::newRow("Russian") << true << QByteArray("language: Русский") << "Файл"
                                 << "Units (pix): 551,180\n\nНазвания величин — по-английски,\n"
                                    "как в руководстве и velt-analyze.";
    }

    void numbers_follow_the_language_shown() {
        QFETCH(bool, settings_file);
        QFETCH(QByteArray, settings);
        QFETCH(QString, shown);
        QFETCH(QString, units);
        // The file of an earlier row or test would otherwise be read in the row that wants none.
        QFile::remove("settings.conf");
        if (settings_file) write_settings(settings);
        populate_lang_data();
        // The label and the number are checked after the same loading of the language, so a change
        // that makes one follow the settings without the other fails.
        QCOMPARE(translate("File"), shown);
        QPlainTextEdit* field = general_out("Units (pix): 551.180", "Stats");
        QCOMPARE(field->toPlainText(), units);
        delete field->window();
    }

    void handle_error_ignores_empty_errors() {
        // An empty text means that nothing went wrong, and no error is recorded for it.
        handle_error(QString());
        QVERIFY(session.errors().isEmpty());
        handle_error(QString("disk full"));
        QCOMPARE(texts_of(session.take_errors()), QStringList({"disk full"}));
    }

    void guard_reports_failures() {
        // guard_action() returns a new callable and the trailing parentheses run it at once. An
        // exception thrown inside does not reach the test; its text arrives as a reported error.
        guard_action(
            [] {
                std::vector<int> none;
                (void)none.at(3);
            },
            GuardedBy::Button)();
        guard_action([] { throw std::runtime_error("bad value"); }, GuardedBy::Menu)();
        // An action that succeeds reports nothing: three actions run and two errors are expected.
        guard_action([] {}, GuardedBy::Menu)();
        const QStringList errors = texts_of(session.take_errors());
        QCOMPARE(errors.size(), 2);
        QVERIFY(errors[0].contains("range"));
        QCOMPARE(errors[1], QString("bad value"));
    }

    void save_image_appends_png_case_sensitively_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "shot"
                                      << "shot.png";
        QTest::newRow("already png") << "shot.png"
                                     << "shot.png";
        // The ending is compared with case, so "shot.PNG" does not count as a png name and gets a
        // second ending.
        QTest::newRow("upper case") << "shot.PNG"
                                    << "shot.PNG.png";
        // This name is shorter than ".png" itself, which a check of the last four characters has
        // to survive.
        QTest::newRow("short") << "a"
                               << "a.png";
        QTest::newRow("other extension") << "shot.jpg"
                                         << "shot.jpg.png";
    }

    void save_image_appends_png_case_sensitively() {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QImage picture(8, 4, QImage::Format_RGBA8888);
        picture.fill(QColor(10, 200, 30, 255));
        state().canvas_images["display"]->set_image(picture);
        // The answer is set before the click, because the click is what asks for the file name.
        session.save_answer = folder.filePath(chosen);
        state().buttons["save_image"]->click();
        QVERIFY(session.errors().isEmpty());
        const QString path = folder.filePath(written);
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QImage read(path);
        // Reading the file back shows that it holds the canvas picture and not just the right
        // name. PNG loses nothing, so the colour can be compared exactly.
        QCOMPARE(read.size(), QSize(8, 4));
        QCOMPARE(read.pixelColor(3, 2), QColor(10, 200, 30, 255));
        // When an ending was added, nothing may be left under the name as it was chosen.
        if (chosen != written) QVERIFY(!QFileInfo::exists(folder.filePath(chosen)));
        // Two rows write "shot.png". Without the removal the second could pass on the file of the
        // first.
        QFile::remove(path);
    }

    void save_image_cancelled_writes_nothing() {
        // An empty answer is how the session plays a cancelled dialog.
        session.save_answer.clear();
        // The listing is compared with itself before and after, not with an empty list, since the
        // folder may already hold files.
        const auto before = QDir(folder.path()).entryList(QDir::Files);
        state().buttons["save_image"]->click();
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), before);
        QVERIFY(session.errors().isEmpty());
    }

    void save_image_reports_write_errors() {
        // The folder in this path does not exist and saving does not create it, so the write
        // fails. The one error has to name the path.
        session.save_answer = folder.filePath("missing-folder/shot");
        state().buttons["save_image"]->click();
        const auto errors = session.take_errors();
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors[0].text.contains("missing-folder"));
    }

    void help_page_is_markdown_in_the_interface_language() {
        QWidget* window = on_docs();
        QCOMPARE(window->windowTitle(), QString("VELT Documentation"));
        QCOMPARE(window->size(), QSize(400, 300));
        auto* page = window->findChild<QLabel*>("help_page");
        QVERIFY(page);
        QCOMPARE(page->textFormat(), Qt::MarkdownText);
        // The page text carries the version number, so this line changes together with it.
        QVERIFY(page->text().contains("v. 0.6.0"));
        QVERIFY(page->text().contains("When tracking works"));
        delete window;
    }

    void picture_window_shows_picture_at_a_third() {
        QWidget* window = on_picture();
        auto* picture = window->findChild<ImageCanvas*>("picture");
        QVERIFY(picture);
        QCOMPARE(picture->image().size(), QSize(1024, 1024));
        // A third of 1024 is 341.33, cut to 341. Only the window shrinks; the canvas still holds
        // the picture at full size.
        QCOMPARE(window->size(), QSize(341, 341));
        delete window;
    }
};

QTEST_MAIN(OutputTest)
#include "output_test.moc"
