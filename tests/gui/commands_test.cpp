// Commands of the main menu chosen before any video is selected ask for one,
// as a person sees it: the menu item is triggered, an information dialog
// answers, and no form opens.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include "fixtures/temp_dir.hpp"
#include "gui/base/state.hpp"
#include "gui/tracking/params_form.hpp"
#include "main_window_session.hpp"

using namespace velt::gui;

namespace {

// Looks only at the menus directly under the main menu, and compares object names rather than the
// texts shown. Returns null when the menu or item is not there; the session must have started, as
// the main menu is used unchecked.
QAction* file_item(const QString& name) {
    QMenu* file = state().main_menu->findChild<QMenu*>("File", Qt::FindDirectChildrenOnly);
    if (!file) return nullptr;
    for (QAction* item : file->actions()) {
        if (item->objectName() == name) return item;
    }
    return nullptr;
}

// Counts visible windows only, since a closed form may still exist as a hidden widget.
bool a_form_is_open() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (dynamic_cast<ParamsForm*>(w) && w->isVisible()) return true;
    }
    return false;
}

}  // namespace

class CommandsTest : public QObject {
    Q_OBJECT

private:
    velt::testing::TempDir work;
    velt::testing::MainWindowSession session;

private slots:
    void init() { session.start(QString::fromStdString(work.path().string())); }
    void cleanup() { session.stop(); }

    // Each row is both the item to trigger and the title its dialog must have.
    void tracking_needs_a_video_data() {
        QTest::addColumn<QString>("item");
        QTest::newRow("Process") << "Process";
        QTest::newRow("Diff. Process") << "Diff. Process";
        QTest::newRow("Calibrate") << "Calibrate";
    }

    void tracking_needs_a_video() {
        QFETCH(QString, item);
        QAction* action = file_item(item);
        QVERIFY(action);
        // Runs the command before it returns, so the session has already recorded the dialog.
        action->trigger();
        QCOMPARE(session.infos.size(), 1);
        QCOMPARE(session.infos[0].title, item);
        QCOMPARE(session.infos[0].text, QString("Select a video first (File > Select)."));
        QVERIFY(!a_form_is_open());
    }
};

QTEST_MAIN(CommandsTest)
#include "commands_test.moc"
