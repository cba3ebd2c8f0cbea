#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

namespace velt::gui {

// The compiled-in 256 x 256 icon that tool and output windows carry.
QIcon builtin_icon();
void set_builtin_icon(QWidget* window);

// The main window's icon and, when there was one, the reason its file was
// not taken.
struct MainIcon {
    QIcon icon;
    QString problem;
};

// The picture file `path` when it is there, so that a lab can put its own
// picture in the working folder; the built-in icon when it is not, which is
// no fault: a folder of trials or a new user's home has no such file. A file
// that is there but does not decode gives the built-in icon and says why.
MainIcon main_icon(const QString& path);

}  // namespace velt::gui
