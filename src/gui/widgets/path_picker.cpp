/*
 * Lays out the row and links its button to the dialog, whose answer goes into both the stored path
 * and the field; text typed later changes only the field.
 */
#include "gui/widgets/path_picker.hpp"

#include <QHBoxLayout>

#include "gui/base/dialogs.hpp"
#include "gui/base/main_widgets.hpp"

namespace velt::gui {

PathPicker::PathPicker(QWidget* parent) : QWidget(parent) {
    entry_ = new QLineEdit(this);
    entry_->setObjectName("path");
    button_ = new QPushButton("?", this);
    button_->setObjectName("choose");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(entry_, 1);
    row->addWidget(button_);
    connect(button_, &QPushButton::clicked, this, [this] { choose(); });
}

void PathPicker::choose() {
    const QString chosen = ask_open_file(main_window(), "Open");
    // A cancelled dialog gives an empty name and leaves both as they were.
    if (chosen.isEmpty()) return;
    path_ = chosen;
    entry_->setText(chosen);
}

}  // namespace velt::gui
