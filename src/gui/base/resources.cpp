#include "gui/base/resources.hpp"

#include <QFile>

// Q_INIT_RESOURCE must be used outside any namespace.
static void init_velt_resources() { Q_INIT_RESOURCE(resources); }

namespace velt::gui {

void init_resources() {
    static const bool done = (init_velt_resources(), true);
    (void)done;
}

QByteArray resource_bytes(const QString& name) {
    init_resources();
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

}  // namespace velt::gui
