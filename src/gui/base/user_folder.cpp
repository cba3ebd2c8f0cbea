/*
 * Picks the per-user folder from XDG_DATA_HOME and HOME, then enters it with the built-in icon's
 * bytes at hand; when no folder can be determined, that error is returned and nothing is entered.
 */
#include "gui/base/user_folder.hpp"

#include <QByteArray>
#include <cstdlib>
#include <string_view>

#include "core/app/user_folder.hpp"
#include "gui/base/resources.hpp"

namespace velt::gui {

Status work_in_user_folder() {
    const auto folder = user_folder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (!folder.ok()) return error_of(folder);
    init_resources();
    const QByteArray icon = resource_bytes(":/sd-zivo256.png");
    return enter_user_folder(*folder,
                             std::string_view(icon.constData(), static_cast<size_t>(icon.size())));
}

}  // namespace velt::gui
