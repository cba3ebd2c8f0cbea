#pragma once
// Settings > Custom Background: the user picks the four frames whose
// per-pixel combination is the background, or asks for the clean or the
// automatic background, sees the result, and saves it as the current video's
// background.

#include <QWidget>
#include <atomic>
#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "core/common/result.hpp"
#include "core/vid/background.hpp"
#include "gui/base/background_work.hpp"

class QProgressBar;
class QSlider;

namespace velt::gui {

class ImageCanvas;

class BackgroundEditor : public QWidget {
    Q_OBJECT
public:
    // `background` sizes the window and is shown first; the sliders run over
    // the `frame_count` frames of the current video.
    BackgroundEditor(const cv::Mat& background, int frame_count);
    // Stops a clean background being computed and waits for it: its progress
    // is posted to this window.
    ~BackgroundEditor() override;

    SampleFrames chosen_frames() const;
    // What Save stores: the sliders' frames, or the clean or automatic
    // background after Clean or Automatic until a slider moves.
    const BackgroundChoice& choice() const { return choice_; }
    ImageCanvas* preview() const { return preview_; }
    // Whether a preview is still being computed.
    bool computing() const { return shown_ < requested_; }

    // The preview of the chosen frames, computed off the GUI thread: five
    // seeks and decodes take about half a second at full HD. Only a result
    // newer than the one shown is shown; at most one is computed at a time,
    // and of the requests made meanwhile only the newest is computed next.
    void update_preview();
    // Stores the chosen background as the current video's and closes; after
    // Automatic, the video's runs track with the automatic background.
    void save();
    // Sets the sliders to the frames at 1/8, 3/8, 5/8 and 7/8 of the video
    // and shows their background: the cure for an animal that rests at the
    // start and stays in the automatic background.
    void spread();
    // Computes the clean background (a few dozen frames spread over the
    // whole video, see clean_background.hpp) off the GUI thread, with its
    // progress below the sliders, and shows it: the cure for an animal that
    // rests too long for the spread frames.
    void clean();
    // Computes the automatic background's floor off the GUI thread, as
    // clean() does, and shows it: the cure for flickering water and changing
    // light, whose runs compensate every frame's light instead of comparing
    // it with one picture.
    void automatic();

private:
    void request(const BackgroundChoice& choice);
    void start_pending();
    Result<cv::Mat> compute(const BackgroundChoice& choice, const std::string& path);
    void show_progress();
    void show_result(int64_t request, const BackgroundChoice& choice, Result<cv::Mat> background);

    const int frame_count_;
    std::vector<QSlider*> sliders_;
    ImageCanvas* preview_ = nullptr;
    QProgressBar* progress_ = nullptr;
    BackgroundChoice choice_{BackgroundChoice::Rule::frames, {}};
    WorkHandle work_;                          // the preview being computed
    std::optional<BackgroundChoice> pending_;  // the newest request not yet started
    int64_t requested_ = 0;                    // the newest preview asked for
    int64_t shown_ = 0;                        // the newest preview shown
    // The background the preview shows, when it came from a choice made here.
    std::optional<std::pair<BackgroundChoice, cv::Mat>> shown_background_;
    // Shared with the computation of the clean or automatic background.
    std::atomic<bool> cancel_ = false;
    std::atomic<int> samples_read_ = 0;
    std::atomic<int> samples_wanted_ = 0;
    std::atomic<bool> progress_posted_ = false;
};

void on_background();

}  // namespace velt::gui
