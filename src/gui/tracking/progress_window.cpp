/*
 * Shows how far a tracking run has come and lets the user stop it. The Cancel button does nothing
 * but close the window; closeEvent alone calls the callback, so the button and the title bar end a
 * run by the same path.
 */
#include "gui/tracking/progress_window.hpp"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "gui/base/state.hpp"
#include "gui/base/window_icon.hpp"

namespace velt::gui {

ProgressWindow::ProgressWindow(std::function<void()> on_cancel) : on_cancel_(std::move(on_cancel)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Processing...");
    set_builtin_icon(this);

    auto* content = new QWidget(this);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    bar_ = new QProgressBar(content);
    bar_->setRange(0, bar_steps);
    bar_->setValue(0);
    cancel_ = new QPushButton("Cancel", content);
    row->addWidget(bar_, 1);
    row->addWidget(cancel_);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(content);

    connect(cancel_, &QPushButton::clicked, this, &QWidget::close);

    state().windows["loading"] = this;
    state().containers["loading"] = content;
    resize(400, 50);
    show();
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
    // The callback is moved out of the member before it is called, so a second close event, even
    // one caused by the callback itself, finds nothing left to run.
    if (auto cancel = std::exchange(on_cancel_, nullptr)) cancel();
    QWidget::closeEvent(event);
}

void ProgressWindow::set_progress(double share) {
    // NaN would pass through std::clamp unchanged, and converting it to int is undefined.
    if (!std::isfinite(share)) share = 0.0;
    // The cast cuts off the fraction: 0.9996 gives 999, so the bar is full only at a share of 1.
    const int value = static_cast<int>(std::clamp(share, 0.0, 1.0) * bar_steps);
    if (bar_->value() != value) bar_->setValue(value);
}

double ProgressWindow::progress() const { return static_cast<double>(bar_->value()) / bar_steps; }

}  // namespace velt::gui
