/*
 * Builds the menu bar and connects its items to the commands of the other windows. Each item with
 * an action first notes its shown name as the current command and then runs the action. Menus and
 * items carry their English text as object name whatever language is shown, which is how File is
 * found again later. The bar is kept in state(), so that rebuild_recent_menu can swap the Recent
 * item after the list on disk has changed; this relies on Recent being the second item of File.
 */
#include "gui/shell/menu.hpp"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <functional>

#include "gui/analysis/activity_window.hpp"
#include "gui/analysis/distance_windows.hpp"
#include "gui/analysis/draw_paths_window.hpp"
#include "gui/analysis/grid_map_windows.hpp"
#include "gui/analysis/track_image_commands.hpp"
#include "gui/analysis/zone_windows.hpp"
#include "gui/base/document.hpp"
#include "gui/base/output.hpp"
#include "gui/base/state.hpp"
#include "gui/base/translate.hpp"
#include "gui/base/undo_history.hpp"
#include "gui/editing/coordinate_editor.hpp"
#include "gui/editing/smoothing_windows.hpp"
#include "gui/editing/time_editor.hpp"
#include "gui/shell/info_windows.hpp"
#include "gui/shell/language_window.hpp"
#include "gui/shell/recent_menu.hpp"
#include "gui/shell/video_selection.hpp"
#include "gui/track/export_csv.hpp"
#include "gui/tracking/pairwise_form.hpp"
#include "gui/tracking/process_forms.hpp"
#include "gui/vid/arenas_window.hpp"
#include "gui/vid/background_editor.hpp"
#include "gui/vid/mask_window.hpp"
#include "gui/widgets/calibrate_window.hpp"

namespace velt::gui {

namespace {

// Says whether a text goes through translate() before it is shown. The object name is the English
// text in both cases.
enum class Label { Translated, AsWritten };

// Appends an item to the menu. An empty action leaves it unconnected, which suits an item that
// only opens a sub-menu.
QAction* add_item(QMenu* menu, const QString& text, Label label,
                  std::function<void()> action = {}) {
    QAction* item = menu->addAction(label == Label::Translated ? translate(text) : text);
    item->setObjectName(text);
    if (action) {
        // Named before it runs, so that the data file's undo step carries its name.
        QObject::connect(item, &QAction::triggered, item, [item, action = std::move(action)] {
            QString name = item->text();
            // Qt marks the shortcut letter of a menu text with '&'. The mark is taken out of a
            // copy, so "Sa&ve" is noted as "Save" and the item itself keeps it.
            note_command(name.remove('&'));
            action();
        });
    }
    return item;
}

QMenu* add_menu(QMenuBar* bar, const QString& text, Label label) {
    QMenu* menu = bar->addMenu(label == Label::Translated ? translate(text) : text);
    menu->setObjectName(text);
    return menu;
}

// Builds a sub-menu from the list file as it is now. The entries are children of the sub-menu,
// because addAction alone does not take ownership, so deleting the sub-menu deletes them as well.
QMenu* recent_submenu(QWidget* parent) {
    auto* submenu = new QMenu("Recent", parent);
    submenu->setObjectName("Recent");
    for (QAction* entry : get_recent(submenu)) submenu->addAction(entry);
    return submenu;
}

}  // namespace

// The bar is returned without a parent; build_main_window puts it into the window.
QMenuBar* load_menu() {
    auto* bar = new QMenuBar;
    // Keeps the bar inside the window on platforms that would otherwise show it in a system-wide
    // menu bar.
    bar->setNativeMenuBar(false);
    state().main_menu = bar;

    QMenu* file = add_menu(bar, "File", Label::Translated);
    add_item(file, "Select", Label::Translated, [] { on_select(); });
    // Must stay the second item of File: rebuild_recent_menu replaces whatever stands at index 1.
    QAction* recent = add_item(file, "Recent", Label::Translated);
    recent->setMenu(recent_submenu(file));
    add_item(file, "Process", Label::Translated, [] {
        // The form opens only when require_video returns true; the text passed is the English
        // command name.
        if (document().require_video("Process")) on_process();
    });
    add_item(file, "Diff. Process", Label::Translated, [] {
        if (document().require_video("Diff. Process")) on_process_diff();
    });
    add_item(file, "Calibrate", Label::Translated, [] { on_calibrate(); });
    add_item(file, "Edit", Label::Translated, [] { on_edit_coords(); });
    add_item(file, "Edit by Time", Label::Translated, [] { time_edit(); });
    add_item(file, "Smoothen", Label::Translated, [] { on_smoothen(); });
    // These two menu labels have always stayed English, though their windows speak Russian.
    add_item(file, "Smoothen by Dist.", Label::AsWritten, [] { on_smoothen2(); });
    add_item(file, "Smoothen Test", Label::AsWritten, [] { on_smoothen3(); });
    QAction* quit = add_item(file, "Quit", Label::Translated, [] {
        // The windows get their close events before the event loop is told to end.
        QApplication::closeAllWindows();
        QApplication::quit();
    });
    quit->setMenuRole(QAction::QuitRole);
    quit->setShortcut(QKeySequence::Quit);

    QMenu* analysis = add_menu(bar, "Analysis", Label::Translated);
    // Passes false to on_draw, whereas redraws that follow the slider, the arena or an undo pass
    // true.
    add_item(analysis, "Image", Label::Translated,
             guard_action([] { on_draw(false); }, GuardedBy::Menu));
    add_item(analysis, "Save Image", Label::Translated, [] { on_save_track_image(); });
    add_item(analysis, "Polygon", Label::Translated, [] { on_polygon(); });
    add_item(analysis, "Stats", Label::Translated, [] { on_polygon_all(); });
    add_item(analysis, "Order", Label::AsWritten, [] { on_polygon_order(); });
    add_item(analysis, "Activity", Label::Translated, [] { on_rects(); });
    add_item(analysis, "Sectors", Label::Translated, [] { on_sectors(); });
    add_item(analysis, "Intersections", Label::Translated, [] { on_intersect(); });
    add_item(analysis, "Draw Paths", Label::AsWritten, [] { on_draw_paths(); });

    QMenu* settings = add_menu(bar, "Settings", Label::Translated);
    add_item(settings, "Set Mask", Label::Translated, [] { on_mask(); });
    add_item(settings, "Language", Label::Translated, [] { on_language(); });
    add_item(settings, "Custom Background", Label::Translated, [] { on_background(); });
    add_item(settings, "Arenas", Label::Translated, [] { on_arenas(); });

    // "Select", "Process", "Image" and "Edit by Time" are object names in other menus too, so a
    // search for an item by name has to start from its own menu.
    QMenu* pairwise = add_menu(bar, "Pairwise", Label::Translated);
    add_item(pairwise, "Distance", Label::AsWritten, [] { on_pairwise_time(); });
    add_item(pairwise, "Select", Label::AsWritten, [] { on_pairwise_select(); });
    add_item(pairwise, "Process", Label::AsWritten, [] { on_pairwise_process(); });
    add_item(pairwise, "Mask", Label::AsWritten, [] { on_mask_multiple(); });
    add_item(pairwise, "Image", Label::AsWritten, [] { on_draw_mul(); });
    add_item(pairwise, "Edit by Time", Label::Translated, [] { time_edit_mul(); });
    add_item(pairwise, "Multi-Distance", Label::AsWritten, [] { on_multiple_time(); });

    QMenu* exporting = add_menu(bar, "Export", Label::Translated);
    add_item(exporting, "As CSV", Label::AsWritten, [] { on_export_csv(); });

    QMenu* help = add_menu(bar, "Help", Label::Translated);
    add_item(help, "Documentation", Label::Translated, [] { on_docs(); });

    bar->update();
    return bar;
}

// Run this after update_recent has written the list, since the new sub-menu is read from that
// file. Before the menu bar exists it does nothing.
void rebuild_recent_menu() {
    QMenuBar* bar = state().main_menu;
    if (!bar) return;
    QMenu* file = bar->findChild<QMenu*>("File", Qt::FindDirectChildrenOnly);
    // With fewer than two items there is no Recent item to replace.
    if (!file || file->actions().size() < 2) return;
    QAction* old_item = file->actions().at(1);
    // Created directly because add_item can only append, and this item has to go in the middle.
    auto* item = new QAction(translate("Recent"), file);
    item->setObjectName("Recent");
    item->setMenu(recent_submenu(file));
    // The new item goes in front of the old one, which is then taken out, so the order holds:
    // Select, new, old, Process becomes Select, new, Process.
    file->insertAction(old_item, item);
    file->removeAction(old_item);
    // The sub-menu belongs to the File menu and not to the item, so it needs a deletion of its
    // own. Both go later, from the event loop, so that a call still using them can finish.
    if (QMenu* old_submenu = old_item->menu()) old_submenu->deleteLater();
    old_item->deleteLater();
    bar->update();
}

}  // namespace velt::gui
