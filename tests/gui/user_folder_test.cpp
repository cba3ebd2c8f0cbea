// Started from the desktop menu, the program works in the per-user folder and
// finds the main window's icon there: no error dialog greets the user.
#include "gui/base/user_folder.hpp"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QtTest>

#include "fixtures/temp_dir.hpp"
#include "gui/shell/main_window.hpp"
#include "main_window_session.hpp"

using namespace velt::gui;

// The working folder and the environment belong to the whole process, so init() notes the folder
// and cleanup() puts both back for the next test.
class UserFolderTest : public QObject {
    Q_OBJECT

private:
    velt::testing::TempDir home;
    velt::testing::MainWindowSession session;
    QString start_folder;

    QString in_home(const QString& name) const {
        return QString::fromStdString(home.path().string()) + "/" + name;
    }

private slots:
    void init() {
        start_folder = QDir::currentPath();
        // A window without an icon of its own shows the application's.
        QApplication::setWindowIcon(QIcon());
    }
    void cleanup() {
        session.stop();
        QDir::setCurrent(start_folder);
        qunsetenv("XDG_DATA_HOME");
    }

    void menu_start_works_in_the_user_folder_and_finds_the_icon() {
        // Set before work_in_user_folder() is called, so the program's folder is made inside the
        // temporary home and the real one is not touched.
        qputenv("XDG_DATA_HOME", in_home("data").toUtf8());
        const velt::Status entered = work_in_user_folder();
        QVERIFY2(entered.ok(), entered.error().c_str());
        const QString folder = in_home("data/velt");
        // Canonical paths are compared because a temporary folder may be reached through a
        // symbolic link, which gives one folder two spellings.
        QCOMPARE(QFileInfo(QDir::currentPath()).canonicalFilePath(),
                 QFileInfo(folder).canonicalFilePath());

        session.start(QDir::currentPath());
        load_main_icon(session.main_window());
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("\n")));
        QCOMPARE(session.main_window()->windowIcon().pixmap(256, 256).size(), QSize(256, 256));
        // Besides the window's icon, the image file itself must be in the user folder at full
        // size.
        QCOMPARE(QImage(folder + "/sd-zivo256.png").size(), QSize(256, 256));
    }

    void a_folder_without_the_icon_file_takes_the_built_in_icon() {
        // The folder is created empty, so the icon found below cannot have come from a file in it.
        QVERIFY(QDir().mkpath(in_home("plain")));
        session.start(in_home("plain"));
        load_main_icon(session.main_window());
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("\n")));
        QCOMPARE(session.main_window()->windowIcon().pixmap(256, 256).size(), QSize(256, 256));
    }
};

QTEST_MAIN(UserFolderTest)
#include "user_folder_test.moc"
