/*
 * Builds a dialog of labelled rows above two buttons; callers add their rows and then open it. A
 * callback given at construction decides whether Compare may close it.
 */
#include "gui/widgets/compare_form.hpp"

#include <QDialogButtonBox>
#include <QVBoxLayout>

#include "gui/base/main_widgets.hpp"
#include "gui/base/window_icon.hpp"

namespace velt::gui {

CompareForm::CompareForm(std::function<bool()> on_compare) : QDialog(main_window()) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("pairwise_time");
    setWindowTitle("Pairwise Time");
    set_builtin_icon(this);

    auto* layout = new QVBoxLayout(this);
    rows_ = new QFormLayout;
    layout->addLayout(rows_);
    auto* buttons = new QDialogButtonBox(this);
    compare_ = buttons->addButton("Compare", QDialogButtonBox::AcceptRole);
    cancel_ = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);

    connect(compare_, &QPushButton::clicked, this, [this, on_compare = std::move(on_compare)] {
        // Without a callback Compare simply accepts. Accepting closes the dialog, which then
        // deletes itself, so callers must not keep its pointer.
        if (!on_compare || on_compare()) accept();
    });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
}

void CompareForm::add_row(const QString& label, QWidget* field) { rows_->addRow(label, field); }

void CompareForm::open_form() {
    // Set before showing, as Qt ignores a change of modality while a window is visible.
    setWindowModality(Qt::WindowModal);
    show();
}

}  // namespace velt::gui
