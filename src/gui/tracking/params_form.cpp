/*
 * Asks for a tracker's parameters in a small window and hands the typed texts over once. The
 * constructor builds the fields, connects Ok and Enter to submit, and shows the window itself.
 * Nothing is validated here: the handler gets the raw texts and can open a new form filled with
 * them.
 */
#include "gui/tracking/params_form.hpp"

#include <QFormLayout>
#include <QVBoxLayout>

#include "gui/base/translate.hpp"
#include "gui/base/window_icon.hpp"

namespace velt::gui {

namespace {

QLineEdit* add_field(QFormLayout* form, const char* label, const char* name, const QString& text,
                     const char* placeholder) {
    auto* field = new QLineEdit(text);
    field->setObjectName(name);
    field->setPlaceholderText(placeholder);
    form->addRow(translate(label), field);
    return field;
}

}  // namespace

ParamsForm::ParamsForm(bool differential, const FormTexts& texts,
                       std::function<void(const FormTexts&)> on_submit)
    : on_submit_(std::move(on_submit)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(differential ? "diff_process_form" : "process_form");
    setWindowTitle(translate("Insert Params"));
    set_builtin_icon(this);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    threshold_ = add_field(form, "Threshold:", "threshold", texts.threshold, "Example: 0.25");
    blur_ = add_field(form, "Blur radius:", "blur", texts.blur, "Example: 5");
    format_ = add_field(form, "Coordinate format:", "format", texts.format,
                        "Must contain {x}, {y} and {frame_n}");
    if (differential)
        buffer_ = add_field(form, "Buffer size:", "buffer", texts.buffer, "Example: 60");
    layout->addLayout(form);
    ok_ = new QPushButton("Ok");
    layout->addWidget(ok_);

    connect(ok_, &QPushButton::clicked, this, [this] { submit(); });
    // buffer_ is null outside the differential form and is skipped.
    for (QLineEdit* field : {threshold_, blur_, format_, buffer_}) {
        if (field) connect(field, &QLineEdit::returnPressed, this, [this] { submit(); });
    }
    resize(300, 100);
    show();
}

FormTexts ParamsForm::texts() const {
    FormTexts typed;
    typed.threshold = threshold_->text();
    typed.blur = blur_->text();
    typed.format = format_->text();
    // Otherwise the buffer text stays empty, which convert_form does not read for the other
    // trackers.
    if (buffer_) typed.buffer = buffer_->text();
    return typed;
}

void ParamsForm::submit() {
    // A second Ok or Enter before the closed window is deleted would call the handler again.
    if (submitted_) return;
    submitted_ = true;
    const FormTexts typed = texts();
    // The window goes away with close(); what runs next must not need it.
    const auto handler = on_submit_;
    // Closing comes first, so a form the handler reopens does not appear beside this one.
    close();
    if (handler) handler(typed);
}

}  // namespace velt::gui
