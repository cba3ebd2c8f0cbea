#include "gui/base/window_icon.hpp"

#include <QPixmap>

#include "gui/base/resources.hpp"

namespace velt::gui {

QIcon builtin_icon() {
    init_resources();
    return QIcon(QPixmap(":/sd-zivo256.png"));
}

void set_builtin_icon(QWidget* window) { window->setWindowIcon(builtin_icon()); }

}  // namespace velt::gui
