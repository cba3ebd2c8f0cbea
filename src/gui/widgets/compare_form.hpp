#pragma once
// The "Pairwise Time" forms of the Pairwise menu: rows of fields on a dialog
// of the main window, with "Compare" and "Cancel".

#include <QDialog>
#include <QFormLayout>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>

namespace velt::gui {

class CompareForm : public QDialog {
    Q_OBJECT

public:
    // `on_compare` runs on Compare; the form closes when it returns true and
    // stays, with what was typed, when it returns false. Cancel closes it.
    // The form deletes itself when closed.
    explicit CompareForm(std::function<bool()> on_compare);

    // Adds a row labelled `label` (taken as written).
    void add_row(const QString& label, QWidget* field);

    // Shows the form, modal for the main window.
    void open_form();

    QPushButton* compare_button() const { return compare_; }
    QPushButton* cancel_button() const { return cancel_; }

private:
    QFormLayout* rows_ = nullptr;
    QPushButton* compare_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace velt::gui
