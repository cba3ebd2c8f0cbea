// The Language window: "Restart Program" rewrites settings.conf and asks for a restart.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "gui/base/state.hpp"
#include "gui/base/translate.hpp"
#include "gui/shell/language_window.hpp"
#include "main_window_session.hpp"

using namespace velt::gui;

namespace {

// The name is relative to the session's folder, which start() made the current one. If the file
// cannot be opened the text is empty, and the comparison in the test fails.
QByteArray settings_text() {
    QFile file("settings.conf");
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// on_language() enters the window in the state's table; without such an entry the result is null.
QWidget* open_language_window() {
    on_language();
    QWidget* window = state().windows.value("language");
    return window;
}

}  // namespace

class LanguageTest : public QObject {
    Q_OBJECT

private:
    // Shared by all the tests here, but start() writes settings.conf anew before each of them.
    QTemporaryDir folder;
    velt::testing::MainWindowSession session;

private slots:
    void init() { session.start(folder.path()); }

    void cleanup() { session.stop(); }

    void window_offers_both_languages_and_nothing_chosen() {
        QWidget* window = open_language_window();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QString("Select Language"));
        auto* select = window->findChild<QComboBox*>("language_select");
        QCOMPARE(select->count(), 2);
        QCOMPARE(select->itemText(1), QString("Русский"));
        // Index -1 means that no entry is selected, which is when the placeholder text shows.
        QCOMPARE(select->currentIndex(), -1);
        QCOMPARE(select->placeholderText(), QString("(Select one)"));
        delete window;
    }

    void write_failure_shows_error_and_does_not_restart() {
        // A folder in the settings file's place cannot be replaced by a file.
        QVERIFY(QFile::remove("settings.conf"));
        QVERIFY(QDir().mkdir("settings.conf"));
        QWidget* window = open_language_window();
        window->findChild<QComboBox*>("language_select")->setCurrentIndex(1);
        window->findChild<QPushButton*>("restart_program")->click();
        // Taking the error marks it as expected; left in place, it would make stop() fail the
        // test.
        QCOMPARE(session.take_errors().size(), 1);
        QVERIFY(!restart_requested());
        // The folder has to go again, or the next start() could not write its settings file under
        // that name.
        QDir().rmdir("settings.conf");
        delete window;
    }

    void restart_writes_chosen_language() {
        QWidget* window = open_language_window();
        window->findChild<QComboBox*>("language_select")->setCurrentIndex(1);
        window->findChild<QPushButton*>("restart_program")->click();
        QCOMPARE(QString::fromUtf8(settings_text()), QString("language: Русский"));
        // Masking with WriteOther must leave nothing: other users of the machine may not write the
        // file.
        QCOMPARE(QFile("settings.conf").permissions() & QFile::WriteOther, QFile::Permissions());
        QVERIFY(restart_requested());
        QVERIFY(session.errors().isEmpty());
    }

    void nothing_chosen_writes_empty_value() {
        QWidget* window = open_language_window();
        window->findChild<QPushButton*>("restart_program")->click();
        // The key is written even with no choice made, and the English that start() had stored is
        // replaced by nothing.
        QCOMPARE(settings_text(), QByteArray("language: "));
    }
};

QTEST_MAIN(LanguageTest)
#include "language_test.moc"
