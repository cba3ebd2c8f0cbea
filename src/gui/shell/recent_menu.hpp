#pragma once
// The recent-videos list behind File > Recent.

#include <QAction>
#include <QList>
#include <QWidget>

namespace velt::gui {

// Adds the current video to "recent.cache" and rewrites it.
void update_recent();

// One menu item per listed video that still exists; each opens its video.
QList<QAction*> get_recent(QObject* parent);

}  // namespace velt::gui
