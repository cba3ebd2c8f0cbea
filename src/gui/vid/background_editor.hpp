#pragma once
// Settings > Custom Background: the user picks the four frames whose
// per-pixel combination is the background, sees the result, and saves it as
// the current video's background.

#include <QWidget>
#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "core/common/result.hpp"
#include "core/vid/background.hpp"
#include "gui/base/background_work.hpp"

class QSlider;

namespace velt::gui {

class ImageCanvas;

class BackgroundEditor : public QWidget {
    Q_OBJECT
public:
    // `background` sizes the window and is shown first; the sliders run over
    // the `frame_count` frames of the current video.
    BackgroundEditor(const cv::Mat& background, int frame_count);

    SampleFrames chosen_frames() const;
    ImageCanvas* preview() const { return preview_; }
    // Whether a preview is still being computed.
    bool computing() const { return shown_ < requested_; }

    // The preview of the chosen frames, computed off the GUI thread: five
    // seeks and decodes take about half a second at full HD. Only a result
    // newer than the one shown is shown; at most one is computed at a time,
    // and of the requests made meanwhile only the newest is computed next.
    void update_preview();
    // Stores the chosen frames' background as the current video's and closes.
    void save();
    // Sets the sliders to the frames at 1/8, 3/8, 5/8 and 7/8 of the video
    // and shows their background: the cure for an animal that rests at the
    // start and stays in the automatic background.
    void spread();

private:
    void start_pending();
    void show_result(int64_t request, const SampleFrames& frames, Result<cv::Mat> background);

    const int frame_count_;
    std::vector<QSlider*> sliders_;
    ImageCanvas* preview_ = nullptr;
    WorkHandle work_;                      // the preview being computed
    std::optional<SampleFrames> pending_;  // the newest request not yet started
    int64_t requested_ = 0;                // the newest preview asked for
    int64_t shown_ = 0;                    // the newest preview shown
    // The background the preview shows, when it came from chosen frames.
    std::optional<std::pair<SampleFrames, cv::Mat>> shown_background_;
};

void on_background();

}  // namespace velt::gui
