#include "gui/shell/recent_menu.hpp"

#include <filesystem>

#include "core/app/recent.hpp"
#include "core/common/file_io.hpp"
#include "gui/base/document.hpp"
#include "gui/base/output.hpp"
#include "gui/base/state.hpp"
#include "gui/shell/video_selection.hpp"

namespace velt::gui {

void update_recent() {
    std::string list_text;
    // On first use there is no list yet: that is no error.
    if (std::filesystem::exists(recent_file_name)) {
        auto read = read_file(recent_file_name);
        if (read.ok()) {
            list_text = std::move(read.value());
        } else {
            handle_error(read.error());
        }
    }
    const auto entries = updated_recent_list(list_text, document().video_path());
    // The list only speeds up reopening: a failed write loses nothing else.
    (void)write_file_atomic(recent_file_name, join_recent_list(entries),
                            std::filesystem::perms(0644));
}

QList<QAction*> get_recent(QObject* parent) {
    QList<QAction*> items;
    auto read = read_file(recent_file_name);
    if (!read.ok()) return items;
    for (const std::string& entry : recent_entries(*read)) {
        const QString path = QString::fromStdString(entry);
        auto* item = new QAction(path, parent);
        QObject::connect(item, &QAction::triggered, item, [path] { on_select_arg(path); });
        items << item;
    }
    return items;
}

}  // namespace velt::gui
