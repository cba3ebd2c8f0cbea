// With Russian chosen, every window a person opens shows Russian texts:
// titles, labels, buttons, placeholders, the texts of message dialogs, the
// status bar and the help page.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QtTest>
#include <functional>

#include "fixtures/arena_video.hpp"
#include "fixtures/gui_helpers.hpp"
#include "fixtures/temp_dir.hpp"
#include "gui/analysis/activity_window.hpp"
#include "gui/analysis/distance_windows.hpp"
#include "gui/analysis/draw_paths_window.hpp"
#include "gui/analysis/grid_map_windows.hpp"
#include "gui/analysis/zone_windows.hpp"
#include "gui/base/document.hpp"
#include "gui/base/output.hpp"
#include "gui/base/shown_texts.hpp"
#include "gui/base/state.hpp"
#include "gui/base/translate.hpp"
#include "gui/base/undo_history.hpp"
#include "gui/editing/coordinate_editor.hpp"
#include "gui/editing/smoothing_windows.hpp"
#include "gui/editing/time_editor.hpp"
#include "gui/shell/info_windows.hpp"
#include "gui/shell/language_window.hpp"
#include "gui/shell/video_selection.hpp"
#include "gui/tracking/pairwise_form.hpp"
#include "gui/tracking/process_forms.hpp"
#include "gui/vid/background_editor.hpp"
#include "gui/vid/ghost_notice.hpp"
#include "gui/vid/mask_window.hpp"
#include "gui/widgets/calibrate_window.hpp"
#include "gui/widgets/compare_form.hpp"
#include "main_window_session.hpp"

using namespace velt::gui;

namespace {

// Three frames of one track between the brackets, under the header lines a data file opens with.
// The point moves 30 pixels right and then 40 down, so windows that work on a track have real
// movement to open with.
const std::string tracked =
    "Frames: 3\nDuration: 0.120\nVersion: v2\nFormat: {frame_n}: {x} {y} {delta, f3}\n[\n"
    "1: 10 10 0.000\n2: 40 10 0.000\n3: 40 50 0.000\n]";

// A text that still speaks English: a word of two or more Latin letters once
// the parts that are no words of the interface are taken out (the program's
// name, file paths in brackets, template fields in braces, file formats).
bool english(const QString& text) {
    // "Smoothen Test" is the command's name in every language, as its menu item.
    static const QRegularExpression not_words(
        R"(\[[^\]]*\]|\{[^}]*\}|\bVELT\b|\bCSV\b|\bPNG\b|\bPython\b|\bID\b|\bpix\b|/\S*|^Smoothen Test$)");
    // Two Latin letters side by side are enough, anywhere in the text, while a lone letter passes:
    // "x: 5" is accepted and "Blur: 5" is not.
    static const QRegularExpression word("[A-Za-z]{2,}");
    QString rest = text;
    // The slash pattern runs to the next blank, so "/data/clip.avi" goes whole, but "/a b.avi"
    // leaves "b.avi" behind and its "avi" then counts as English.
    rest.remove(not_words);
    return rest.contains(word);
}

// The English texts `window` and its widgets show, each with where it is.
QStringList english_texts(QWidget* window) {
    // Gathers every finding rather than stopping at the first, so one failing run lists all the
    // texts of the window that still need a translation.
    QStringList found;
    const QString where = window->objectName() + " \"" + window->windowTitle() + "\": ";
    const auto check = [&](const QString& text, const QString& what) {
        if (english(text)) found << where + what + " \"" + text + "\"";
    };
    check(window->windowTitle(), "title");
    // The search goes through all levels of nesting, so widgets inside group boxes and panels are
    // reached as well.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // Visibility is judged relative to `window`: a widget hidden on purpose inside it is
        // skipped, since the user does not see its text.
        if (!widget->isVisibleTo(window)) continue;
        // The header label shows the data file itself.
        if (widget->objectName() == "vars") continue;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            // A Markdown label is passed over even though the cast matched, so none of the later
            // branches looks at it. Long formatted text may hold Latin words that are right in any
            // language.
            if (label->textFormat() != Qt::MarkdownText) check(label->text(), "label");
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            check(button->text(), "button");
        } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
            check(box->title(), "group");
        } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            // Just the placeholder is read. What stands in the field itself is a value, such as a
            // number or a name, and no text of the interface.
            check(line->placeholderText(), "placeholder");
        } else if (auto* select = qobject_cast<QComboBox*>(widget)) {
            check(select->placeholderText(), "placeholder");
        }
    }
    return found;
}

}  // namespace

// Drives the program through the same commands its menus use and reads what the windows then show.
// Qt Test runs init() and cleanup() around each test and each data row, so every row starts with a
// new Russian session, while the one test object, and with it the temporary folder, lasts for the
// whole run.
class TranslationsTest : public QObject {
    Q_OBJECT

private:
    // Declared before the session, so it is destroyed after it: the folder still exists while the
    // session is being torn down.
    velt::testing::TempDir work;
    velt::testing::MainWindowSession session;

    // The path has to be in `next_choice` before on_select() runs, because that is where the
    // session finds the answer to the file choice. The data text is written along with the video,
    // so the track is there once the video is selected.
    void open_tracked_video() {
        const auto arena = velt::testing::write_arena(work.path(), tracked, "clip");
        session.next_choice = QString::fromStdString(arena.video.string());
        on_select();
    }

    // Every visible window opened by `command` shows Russian texts only.
    void check_windows_of(const char* name, const std::function<void()>& command) {
        command();
        QStringList found;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible()) found << english_texts(window);
        }
        // A failure returns from this helper alone: the windows stay open, and the calling test
        // goes on to its own check of the errors.
        QVERIFY2(found.isEmpty(), qPrintable(QString(name) + ":\n" + found.join("\n")));
        // The list is asked for again because showing and reading windows may have changed it. The
        // main window is kept open, as it belongs to the session and not to the command.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window != session.main_window() && window->isVisible()) window->close();
        }
        // Lets the events that closing has posted be handled before the test moves on.
        QApplication::processEvents();
    }

private slots:
    void init() {
        session.start(QString::fromStdString(work.path().string()), "Русский");
        session.main_window()->show();
    }
    void cleanup() { session.stop(); }

    // The column holds a position in the `commands` array of windows_speak_russian(), so both
    // lists must keep the same order and length. Row 2, "Set Mask", runs commands[2], which is
    // on_mask. A name added here without its command would index past the end of that array.
    void windows_speak_russian_data() {
        QTest::addColumn<int>("command");
        const char* names[] = {"main window",
                               "Calibrate",
                               "Set Mask",
                               "Custom Background",
                               "Language",
                               "Documentation",
                               "Edit",
                               "Edit by Time",
                               "Polygon",
                               "Process",
                               "Diff. Process",
                               "Smoothen",
                               "Smoothen by Dist.",
                               "Smoothen Test",
                               "Activity",
                               "Sectors",
                               "Intersections",
                               "Draw Paths",
                               "Pairwise Process",
                               "Pairwise Distance"};
        for (int i = 0; i < int(std::size(names)); ++i) QTest::newRow(names[i]) << i;
    }

    void windows_speak_russian() {
        QFETCH(int, command);
        open_tracked_video();
        // The first entry does nothing, which leaves the main window as the one thing to read. The
        // lambda around on_docs() drops the window that function returns.
        const std::function<void()> commands[] = {[] {},
                                                  on_calibrate,
                                                  on_mask,
                                                  on_background,
                                                  on_language,
                                                  [] { on_docs(); },
                                                  on_edit_coords,
                                                  time_edit,
                                                  on_polygon,
                                                  on_process,
                                                  on_process_diff,
                                                  on_smoothen,
                                                  on_smoothen2,
                                                  on_smoothen3,
                                                  on_rects,
                                                  on_sectors,
                                                  on_intersect,
                                                  on_draw_paths,
                                                  on_pairwise_process,
                                                  on_pairwise_time};
        check_windows_of(QTest::currentDataTag(), commands[command]);
        // Looked at after the windows are closed, so an error raised while opening, showing or
        // closing one fails the row as well.
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
    }

    // Every text the program's code hands to translation by name has its row.
    void texts_named_in_the_code_have_rows() {
        // Matches a call whose argument starts with a string literal, and lets escaped characters
        // stand inside it, so an escaped quote does not end the text early. A call that passes a
        // variable is not matched.
        static const QRegularExpression named("translate(?:_shown)?\\(\"((?:[^\"\\\\]|\\\\.)*)\"");
        QStringList missing;
        // Counts the matches so that the test cannot pass by finding nothing: with a wrong folder
        // or a pattern that no longer fits, `missing` would be empty too.
        int seen = 0;
        QDirIterator sources(QT_TESTCASE_SOURCEDIR "/../src/gui", {"*.cpp"}, QDir::Files,
                             QDirIterator::Subdirectories);
        while (sources.hasNext()) {
            QFile file(sources.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString code = QString::fromUtf8(file.readAll());
            for (auto it = named.globalMatch(code); it.hasNext();) {
                // The source spells a quote inside a literal as backslash and quote, while the
                // table's key has the plain quote, so the backslash is taken off before the
                // lookup.
                const QString text = it.next().captured(1).replace("\\\"", "\"");
                ++seen;
                // The text doubles as the default value, so one comparison catches both a text
                // with no row and a row whose translation merely repeats the English.
                if (state().lang_data.value(text, text) == text) missing << text;
            }
        }
        QVERIFY(seen > 10);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join("\n")));
    }

    void messages_speak_russian() {
        // The refusal arrives as an information dialog, which the session records in `infos` with
        // its text and title, so both can be compared.
        on_calibrate();  // no video yet
        QCOMPARE(session.infos.size(), 1);
        QCOMPARE(session.infos[0].text, QString("Сначала выберите видео (Файл > Выбрать)."));
        QCOMPARE(session.infos[0].title, QString("Калибровка"));

        // A message with parts of its own keeps them.
        const QString ghost = translate_shown(ghost_notice_text("/data/clip.avi", {{12, 34}, 56}));
        // The path inside the message does not count as English, because english() cuts everything
        // from a slash to the next blank.
        QVERIFY2(!english(ghost), qPrintable(ghost));
        QVERIFY(ghost.contains("/data/clip.avi") && ghost.contains("(12, 34)") &&
                ghost.contains("56"));
        QCOMPARE(translate_shown("Blur radius must be a whole number from 1 to 99"),
                 QString("Радиус размытия: нужно целое число от 1 до 99"));
        // The path has a blank in it, so the translation must not take the first blank for its
        // end. The reason in round brackets is translated as well.
        QCOMPARE(translate_shown("Error opening file: /a b.avi (no such file)"),
                 QString("Ошибка открытия файла: /a b.avi (нет такого файла)"));
        // Here the second half is the operating system's own error text, and it is translated
        // apart from the path before it.
        QCOMPARE(translate_shown("write /lab/clip.data: No space left on device"),
                 QString("запись /lab/clip.data: На устройстве не осталось места"));
        // The unit and the number pass through unchanged, decimal point included. The comma is the
        // work of shown_decimals(), tested in figures_speak_russian().
        QCOMPARE(translate_shown("Units set to cm, with coeff=0.050"),
                 QString("Единицы: cm, коэффициент 0.050"));
        // A text the table does not know stays as it is.
        QCOMPARE(translate_shown("velt: 42"), QString("velt: 42"));
    }

    // Figures take the decimal comma wherever they stand, and windows whose
    // figures keep English names say why, once.
    void figures_speak_russian() {
        // Both animals walk right in step, one at y 10 and the other at y 40, so they are 30
        // pixels apart in every frame. With the coefficient 0.1 that is 3 cm, whichever frames are
        // averaged, and the output must read "3,000 cm".
        const std::string block_1 = "[\n1: 10 10 0.000\n2: 20 10 0.000\n3: 30 10 0.000\n]";
        const std::string block_2 = "[\n1: 10 40 0.000\n2: 20 40 0.000\n3: 30 40 0.000\n]";
        const auto arena = velt::testing::write_arena(
            work.path(),
            "Frames: 3\nDuration: 0.120\nCoefficient: 0.1\nUnits: cm\nVersion: v2-m\n"
            "Format: {frame_n}: {x} {y} {delta, f3}\nAnimals: 2\n" +
                block_1 + "\n" + block_2,
            "pair");
        session.next_choice = QString::fromStdString(arena.video.string());
        on_pairwise_select();
        on_multiple_time();
        auto* form = velt::testing::visible_form<CompareForm>();
        QVERIFY(form);
        form->findChild<QLineEdit*>("parts")->setText("3");
        QTest::mouseClick(form->compare_button(), Qt::LeftButton);
        QCOMPARE(velt::testing::outputs("Среднее расстояние"), QStringList{"3,000 cm"});

        // The names "Seconds" and "Units" remain English in the window below, and this note must
        // follow the figures once, after an empty line.
        const QString note = "Названия величин — по-английски,\nкак в руководстве и velt-analyze.";
        QPlainTextEdit* stats = general_out("Seconds: 3.500\nUnits (cm): 12.250", "Stats");
        QCOMPARE(stats->toPlainText(), "Seconds: 3,500\nUnits (cm): 12,250\n\n" + note);
        // Deletes the whole window and the text view within it, so `stats` must not be used after
        // this.
        delete stats->window();
        QCOMPARE(shown_decimals("0.050 cm, 12.5"), QString("0,050 cm, 12,5"));
        // The table's own Russian texts write numbers with the comma too.
        static const QRegularExpression decimal_point(R"(\d\.\d)");
        QStringList pointed;
        // The loop runs over the values of the table, that is the Russian texts. The English keys
        // are not looked at and may keep their decimal points.
        for (const QString& shown : state().lang_data) {
            if (shown.contains(decimal_point)) pointed << shown;
        }
        QVERIFY2(pointed.isEmpty(), qPrintable(pointed.join("\n")));
        QVERIFY(session.errors().isEmpty());
    }

    void toolkit_buttons_speak_russian() {
        // Qt's own texts, before any of the program's translation touches them.
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Cancel | QMessageBox::Open);
        for (const QString& text :
             {box.button(QMessageBox::Cancel)->text(), box.button(QMessageBox::Open)->text()}) {
            QVERIFY2(!english(text), qPrintable(text));
        }
    }

    void undo_notes_speak_russian() {
        // No edit has been made in this session, so there is nothing to take back and the status
        // bar has to say so.
        document().undo();
        auto* status = session.main_window()->findChild<QStatusBar*>("status_bar");
        QVERIFY(status);
        QCOMPARE(status->currentMessage(), QString("Нечего отменять"));
    }

    void help_page_is_russian() {
        // Single phrases are looked for instead of using english(), because a correct page still
        // holds Latin words such as the key names and the command "velt-analyze". The last check
        // makes sure that the English heading is not shown beside the Russian one.
        QWidget* window = on_docs();
        QCOMPARE(window->windowTitle(), QString("Документация VELT"));
        auto* page = window->findChild<QLabel*>("help_page");
        QVERIFY(page);
        QVERIFY(page->text().contains("Условия работы"));
        QVERIFY(page->text().contains("Ctrl+Shift+Z"));
        QVERIFY(page->text().contains("velt-analyze"));
        QVERIFY(!page->text().contains("When tracking works"));
        delete window;
    }
};

// Creates the QApplication that widgets need and runs the test slots. The moc file is included
// below because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TranslationsTest)
#include "translations_test.moc"
