#pragma once
// A row that names a video: a text field for its path and a "?" button that
// chooses one through the file-open dialog. Forms read the field's text, so
// a path typed or pasted counts as much as a chosen one.

#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace velt::gui {

class PathPicker : public QWidget {
    Q_OBJECT

public:
    explicit PathPicker(QWidget* parent = nullptr);

    QLineEdit* entry() const { return entry_; }
    QPushButton* button() const { return button_; }
    // The path last chosen through the dialog; empty before.
    const QString& path() const { return path_; }
    // What the field holds now.
    QString text() const { return entry_->text(); }

private:
    void choose();

    QLineEdit* entry_ = nullptr;
    QPushButton* button_ = nullptr;
    QString path_;
};

}  // namespace velt::gui
