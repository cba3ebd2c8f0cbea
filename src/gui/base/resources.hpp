#pragma once
// The pictures and texts compiled into the program (":/sd-zivo256.png",
// ":/pointer.png", ":/picture.png", ":/translations.csv", ":/help.md").

#include <QByteArray>
#include <QString>

namespace velt::gui {

// Registers the compiled-in resources; safe to call more than once. The
// resources live in a static library, so they must be pulled in explicitly.
void init_resources();

// The bytes of a compiled-in resource such as ":/help.md"; empty when absent.
QByteArray resource_bytes(const QString& name);

}  // namespace velt::gui
