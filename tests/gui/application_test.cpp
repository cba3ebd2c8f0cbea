// The program's lifetime as a person meets it: a failure inside a handler is
// reported and the program goes on; closing the main window ends the
// program, whatever other windows are open; started in any folder, the main
// window has its icon without an error dialog.
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <stdexcept>

#include "fixtures/temp_dir.hpp"
#include "gui/base/output.hpp"
#include "gui/base/window_icon.hpp"
#include "gui/shell/guarded_application.hpp"
#include "gui/shell/info_windows.hpp"
#include "gui/shell/main_window.hpp"
#include "main_window_session.hpp"

using namespace velt::gui;

// Runs a fresh main window session around each test and drives it with real clicks, files in the
// work folder and a timed close. Checks read the errors the session collected, and taking them
// empties the list for the next step. The work folder outlives the single tests, so the icon test
// clears its own file before and after use. The program's own main builds a GuardedApplication,
// the application under which the throwing handler is expected to end in a report.
class ApplicationTest : public QObject {
    Q_OBJECT

private:
    velt::testing::TempDir work;
    velt::testing::MainWindowSession session;

private slots:
    void init() { session.start(QString::fromStdString(work.path().string())); }
    void cleanup() { session.stop(); }

    void a_failure_escaping_a_handler_is_reported_and_the_program_goes_on() {
        QPushButton failing("Fail");
        int presses = 0;
        connect(&failing, &QPushButton::clicked, &failing, [&presses] {
            // Counted before the throw, so the count shows that the handler ran even though it
            // never returns normally.
            ++presses;
            throw std::runtime_error("the handler broke");
        });
        failing.show();
        QTest::mouseClick(&failing, Qt::LeftButton);
        // The report may arrive after the click returns, so this runs the event loop until it is
        // there or the wait times out.
        QTRY_COMPARE(session.errors().size(), 1);
        const auto errors = session.take_errors();
        QCOMPARE(errors[0].parent, session.main_window());
        QVERIFY2(errors[0].text.contains("the handler broke"), qPrintable(errors[0].text));
        // The program still handles events.
        QTest::mouseClick(&failing, Qt::LeftButton);
        QCOMPARE(presses, 2);
        // One again, not two, because the first report was taken above.
        QTRY_COMPARE(session.errors().size(), 1);
        QVERIFY(session.take_errors()[0].text.contains("the handler broke"));
    }

    void the_main_window_always_has_an_icon_data() {
        QTest::addColumn<QString>("icon_file");  // "none", "own" or "damaged"
        QTest::addColumn<bool>("reported");
        QTest::newRow("a folder of trials, without the file") << "none" << false;
        QTest::newRow("the folder's own picture wins") << "own" << false;
        QTest::newRow("a file that does not decode") << "damaged" << true;
    }

    void the_main_window_always_has_an_icon() {
        QFETCH(QString, icon_file);
        QFETCH(bool, reported);
        const QString path = QString::fromStdString((work / "sd-zivo256.png").string());
        // Data rows share one folder, so a picture left by another row would otherwise decide this
        // one.
        QFile::remove(path);
        QImage own(32, 32, QImage::Format_RGBA8888);
        own.fill(QColor(200, 0, 0));
        if (icon_file == "own") QVERIFY(own.save(path, "PNG"));
        if (icon_file == "damaged") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a picture");
        }
        // Emptied so that the application icon compared at the end can only come from the load
        // below.
        QApplication::setWindowIcon(QIcon());

        QWidget* main = session.main_window();
        load_main_icon(main);
        const auto errors = session.take_errors();
        QCOMPARE(errors.size(), reported ? 1 : 0);
        if (reported) {
            QVERIFY2(errors[0].text.contains("sd-zivo256.png"), qPrintable(errors[0].text));
        }
        const QImage shown = main->windowIcon().pixmap(32, 32).toImage();
        // A damaged file gives both the error and the built-in icon; only a readable picture
        // replaces it.
        const QImage expected = icon_file == "own" ? own : builtin_icon().pixmap(32, 32).toImage();
        QCOMPARE(shown.convertToFormat(QImage::Format_RGBA8888),
                 expected.convertToFormat(QImage::Format_RGBA8888));
        QCOMPARE(QApplication::windowIcon().pixmap(32, 32).toImage().convertToFormat(
                     QImage::Format_RGBA8888),
                 expected.convertToFormat(QImage::Format_RGBA8888));
        QFile::remove(path);
    }

    void closing_the_main_window_ends_the_program_while_others_are_open() {
        QWidget* main = session.main_window();
        end_program_when_closed(main);
        main->show();
        // These windows stay open, so Qt's own quit after the last closed window cannot be what
        // ends the loop.
        on_docs();
        general_out("42", "Stats");
        // A zero timer fires only once exec() is running; a quit requested before that would be
        // lost.
        QTimer::singleShot(0, main, [main] { main->close(); });
        // Without the quit the loop would run on; the fallback ends it with 1.
        QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
        QCOMPARE(QCoreApplication::exec(), 0);
    }
};

int main(int argc, char** argv) {
    GuardedApplication app(argc, argv);
    ApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "application_test.moc"
