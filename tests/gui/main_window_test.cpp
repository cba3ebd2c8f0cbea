// The main window as a person sees it at start-up, in English and in Russian.
#include "gui/shell/main_window.hpp"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

#include "gui/base/document.hpp"
#include "gui/base/image_canvas.hpp"
#include "gui/base/state.hpp"
#include "gui/base/translate.hpp"
#include "main_window_session.hpp"

using namespace velt::gui;

namespace {

// Separators have no text of their own and are dropped, so the result can be compared with a plain
// list of names in menu order. An item that opens a submenu, such as "Recent", still counts,
// through the text of its action.
QStringList labels_of(const QList<QAction*>& actions) {
    QStringList labels;
    for (QAction* action : actions) {
        if (!action->isSeparator()) labels << action->text();
    }
    return labels;
}

// Looks the menu up by its object name, which stays English in both languages: the Russian test
// asks for "File" and reads "Выбрать" inside. The result is null when no direct child of the bar
// has that name, so pass the names of menus that exist.
QMenu* menu_named(QMenuBar* bar, const QString& name) {
    return bar->findChild<QMenu*>(name, Qt::FindDirectChildrenOnly);
}

}  // namespace

// The session is declared after the folder and is therefore destroyed before it, while the
// directory it was started with still exists.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir folder;
    velt::testing::MainWindowSession session;

    // Each test starts the program itself, in the language it looks at.
    QWidget* start_in(const QString& language) {
        // The language goes in at start-up, so this call has to come before a test reads state()
        // or the menus.
        session.start(folder.path(), language);
        return session.main_window();
    }

private slots:
    // Qt Test calls this after each test function, also when a failed comparison has left the
    // function early, so the next test begins with no session running.
    void cleanup() { session.stop(); }

    void start_up_state() {
        QWidget* window = start_in("English");
        auto& st = state();
        QCOMPARE(window->windowTitle(), QString("VELT"));
        QCOMPARE(window->size(), QSize(600, 400));
        // With no video chosen the selector already holds one entry, "1", and the document agrees
        // with it.
        QCOMPARE(st.animal_select->count(), 1);
        QCOMPARE(st.animal_select->itemText(0), QString("1"));
        QCOMPARE(st.animal_select->currentText(), QString("1"));
        QCOMPARE(document().animal_id(), 1);
        // Maximum and value are both 0, so the slider has no frame to move forward to yet.
        QCOMPARE(st.sliders["main_slider"]->maximum(), 0);
        QCOMPARE(st.sliders["main_slider"]->value(), 0);
        // The entries map holds different kinds of widget under one common type: "entry_length" is
        // a line edit and "text" a plain text edit. Each is cast to its own class before use.
        QCOMPARE(qobject_cast<QLineEdit*>(st.entries["entry_length"].data())->text(),
                 QString("200"));
        QVERIFY(qobject_cast<QPlainTextEdit*>(st.entries["text"].data()) != nullptr);
        QCOMPARE(st.labels["vars"]->text(), QString());
        ImageCanvas* display = st.canvas_images["display"];
        QVERIFY(display);
        // Hidden does not mean missing: the canvas exists from the start and already carries an
        // image of 200 by 100.
        QVERIFY(display->isHidden());
        QCOMPARE(display->image().size(), QSize(200, 100));
        // The key doubles as the failure message, so a failing loop says which widget is absent.
        for (const char* name : {"save", "load", "save_image"}) QVERIFY2(st.buttons[name], name);
        for (const char* name : {"selector", "button_container"})
            QVERIFY2(st.containers[name], name);
        QCOMPARE(st.windows["main"].data(), window);
    }

    // The lists are exact, so adding, renaming or moving an item fails here. Of Settings, Export
    // and Help only the names in the bar are compared; their items are listed in the Russian test.
    void menus_in_english() {
        start_in("English");
        QMenuBar* bar = state().main_menu;
        QCOMPARE(labels_of(bar->actions()),
                 QStringList({"File", "Analysis", "Settings", "Pairwise", "Export", "Help"}));
        QCOMPARE(labels_of(menu_named(bar, "File")->actions()),
                 QStringList({"Select", "Recent", "Process", "Diff. Process", "Calibrate", "Edit",
                              "Edit by Time", "Smoothen", "Smoothen by Dist.", "Smoothen Test",
                              "Quit"}));
        QCOMPARE(labels_of(menu_named(bar, "Analysis")->actions()),
                 QStringList({"Image", "Save Image", "Polygon", "Stats", "Order", "Activity",
                              "Sectors", "Intersections", "Draw Paths"}));
        QCOMPARE(labels_of(menu_named(bar, "Pairwise")->actions()),
                 QStringList({"Distance", "Select", "Process", "Mask", "Image", "Edit by Time",
                              "Multi-Distance"}));
        const auto file_items = menu_named(bar, "File")->actions();
        int quit_items = 0;
        // Each comparison adds 0 or 1, so the sum is the number of items with the quit role.
        // Together with the check of the last item this says that "Quit" alone has it; macOS moves
        // an item with this role to the application menu.
        for (QAction* a : file_items) quit_items += a->menuRole() == QAction::QuitRole;
        QCOMPARE(quit_items, 1);
        QCOMPARE(file_items.last()->menuRole(), QAction::QuitRole);
        // This index counts separators, unlike labels_of, so it also requires that none stands
        // before "Recent".
        QVERIFY(file_items.at(1)->menu());
        QCOMPARE(file_items.at(1)->menu()->title(), QString("Recent"));
    }

    // Items without a translation keep their English text among the Russian ones, for example
    // "Smoothen by Dist.", "Order" and "As CSV". Translating one of them means changing the list
    // here as well.
    void menus_in_russian() {
        QWidget* window = start_in("Русский");
        QMenuBar* bar = state().main_menu;
        QCOMPARE(labels_of(bar->actions()),
                 QStringList({"Файл", "Анализ", "Настройки", "Попарно", "Экспорт", "Помощь"}));
        QCOMPARE(labels_of(menu_named(bar, "File")->actions()),
                 QStringList({"Выбрать", "Недавние", "Обработка", "Дифф. Обработка", "Калибровка",
                              "Изменить", "Изменить по Времени", "Сгладить", "Smoothen by Dist.",
                              "Smoothen Test", "Выйти"}));
        QCOMPARE(labels_of(menu_named(bar, "Analysis")->actions()),
                 QStringList({"Изображение", "Сохранить Изображение", "Многоугольник", "Сводка",
                              "Order", "Активность", "Секторы", "Пересечения", "Draw Paths"}));
        QCOMPARE(labels_of(menu_named(bar, "Settings")->actions()),
                 QStringList({"Выставить Маску", "Язык", "Настраиваемый Фон", "Арены"}));
        // Position 5, counted from 0 without separators, is "Edit by Time" in the English list:
        // Distance, Select, Process, Mask and Image come before it.
        QCOMPARE(labels_of(menu_named(bar, "Pairwise")->actions()).at(5),
                 QString("Изменить по Времени"));
        QCOMPARE(labels_of(menu_named(bar, "Export")->actions()), QStringList({"As CSV"}));
        QCOMPARE(labels_of(menu_named(bar, "Help")->actions()), QStringList({"Документация"}));
        QCOMPARE(state().buttons["save"]->text(), QString("Сохранить"));
        QCOMPARE(state().buttons["save_image"]->text(), QString("Сохранить Изображение"));
        QCOMPARE(translate("Insert Params"), QString("Введите Данные"));
        // A text with no translation comes back unchanged, not empty.
        QCOMPARE(translate("Smoothen Test"), QString("Smoothen Test"));
        QVERIFY(window);
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
