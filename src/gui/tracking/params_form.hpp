#pragma once
// The "Insert Params" window of File > Process and File > Diff. Process.

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <functional>

#include "gui/tracking/form_values.hpp"

namespace velt::gui {

class ParamsForm : public QWidget {
public:
    // A 300 x 100 window with the fields Threshold, Blur radius, Coordinate
    // format (and Buffer size when `differential`) filled with `texts`, and an
    // "Ok" button. Ok (or Enter in a field) closes the window and hands the
    // typed texts to `on_submit`. The window deletes itself when closed.
    ParamsForm(bool differential, const FormTexts& texts,
               std::function<void(const FormTexts&)> on_submit);

    FormTexts texts() const;
    QPushButton* ok_button() const { return ok_; }

private:
    void submit();

    QLineEdit* threshold_ = nullptr;
    QLineEdit* blur_ = nullptr;
    QLineEdit* format_ = nullptr;
    QLineEdit* buffer_ = nullptr;  // only in the differential form
    QPushButton* ok_ = nullptr;
    std::function<void(const FormTexts&)> on_submit_;
    bool submitted_ = false;
};

}  // namespace velt::gui
