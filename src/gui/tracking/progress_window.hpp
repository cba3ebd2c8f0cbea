#pragma once
// The "Processing..." window of a tracking run: a progress bar and Cancel.

#include <QProgressBar>
#include <QPushButton>
#include <QWidget>
#include <functional>

namespace velt::gui {

class ProgressWindow : public QWidget {
public:
    // Steps of the bar between 0 (nothing done) and 1 (all frames done).
    static constexpr int bar_steps = 1000;

    // A 400 x 50 window registered as "loading" in the windows and its
    // content in the containers. Cancel closes the window; closing it in any
    // way runs `on_cancel` (once), so a run never goes on unseen. The window
    // deletes itself when closed.
    explicit ProgressWindow(std::function<void()> on_cancel);

    // Shows `share` of the run as done (clamped to 0..1).
    void set_progress(double share);
    double progress() const;

    QProgressBar* bar() const { return bar_; }
    QPushButton* cancel_button() const { return cancel_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<void()> on_cancel_;
    QProgressBar* bar_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace velt::gui
