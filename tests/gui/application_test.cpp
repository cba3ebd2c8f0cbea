// The program's lifetime as a person meets it: a failure inside a handler is
// reported and the program goes on; closing the main window ends the
// program, whatever other windows are open.
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <stdexcept>

#include "fixtures/temp_dir.hpp"
#include "gui/base/output.hpp"
#include "gui/shell/guarded_application.hpp"
#include "gui/shell/info_windows.hpp"
#include "gui/shell/main_window.hpp"
#include "main_window_session.hpp"

using namespace velt::gui;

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
            ++presses;
            throw std::runtime_error("the handler broke");
        });
        failing.show();
        QTest::mouseClick(&failing, Qt::LeftButton);
        QTRY_COMPARE(session.errors().size(), 1);
        const auto errors = session.take_errors();
        QCOMPARE(errors[0].parent, session.main_window());
        QVERIFY2(errors[0].text.contains("the handler broke"), qPrintable(errors[0].text));
        // The program still handles events.
        QTest::mouseClick(&failing, Qt::LeftButton);
        QCOMPARE(presses, 2);
        QTRY_COMPARE(session.errors().size(), 1);
        QVERIFY(session.take_errors()[0].text.contains("the handler broke"));
    }

    void closing_the_main_window_ends_the_program_while_others_are_open() {
        QWidget* main = session.main_window();
        end_program_when_closed(main);
        main->show();
        on_docs();
        general_out("42", "Stats");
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
