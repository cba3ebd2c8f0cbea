/*
 * Builds a parentless window, left hidden for the caller to fill and show; a later one of the same
 * name takes over the registry entry.
 */
#include "gui/base/tool_window.hpp"

#include "gui/base/state.hpp"
#include "gui/base/window_icon.hpp"

namespace velt::gui {

QWidget* new_tool_window(const QString& name, const QString& title) {
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(name);
    window->setWindowTitle(title);
    set_builtin_icon(window);
    state().windows[name] = window;
    return window;
}

}  // namespace velt::gui
