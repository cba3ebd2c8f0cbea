/*
 * Lets the user choose how the video's background is made, previews it and stores it in the
 * document. Each control records its rule in choice_ and calls request(), which numbers the
 * request; start_pending() computes one at a time on a worker, and show_result() puts the picture
 * in the preview and keeps it with its choice. save() takes that kept picture if it still fits
 * choice_, and computes the background anew otherwise.
 */
#include "gui/vid/background_editor.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

#include "core/vid/auto_background.hpp"
#include "core/vid/clean_background.hpp"
#include "core/vid/video_info.hpp"
#include "gui/base/background_work.hpp"
#include "gui/base/dialogs.hpp"
#include "gui/base/document.hpp"
#include "gui/base/image_canvas.hpp"
#include "gui/base/image_convert.hpp"
#include "gui/base/main_widgets.hpp"
#include "gui/base/output.hpp"
#include "gui/base/state.hpp"
#include "gui/base/translate.hpp"
#include "gui/base/window_icon.hpp"
#include "gui/vid/background.hpp"

namespace velt::gui {

namespace {

// A background wider than 800 pixels is shown 800 wide, proportions kept;
// 128 pixels below it are for the sliders and Save.
QSize editor_size(cv::Size background) {
    // An empty background has no proportions, and its width would be a divisor of zero below.
    if (background.width <= 0) return {400, 128};
    // A double, so that the division below keeps its fraction: 1600 x 1200 becomes 800 wide and
    // 1200 * 800 / 1600 + 128 = 728 high.
    const double width = std::min(background.width, 800);
    const double height = background.height * width / background.width + 128;
    return {static_cast<int>(width), static_cast<int>(height)};
}

// What Automatic does, where the pointer rests on it.
const char* const automatic_tip =
    "Tracks with the light of every frame compensated and flickering water damped, finding the "
    "animal only where it stands out of the frame's noise: for water tanks and changing light";

// The frames count only under the rule that uses them; the other rules leave them at zero.
bool same_choice(const BackgroundChoice& a, const BackgroundChoice& b) {
    return a.rule == b.rule && (a.rule != BackgroundChoice::Rule::frames || a.frames == b.frames);
}

}  // namespace

BackgroundEditor::BackgroundEditor(const cv::Mat& background, int frame_count)
    : frame_count_(std::max(frame_count, 0)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("bg_maker");
    setWindowTitle(translate("Background Editor"));
    set_builtin_icon(this);
    state().windows["bg_maker"] = this;

    auto picture = mat_to_image(background);
    // A background that cannot be converted leaves the preview empty; the window still opens.
    preview_ = new ImageCanvas(picture ? *picture : QImage(), ImageCanvas::Fill::Contain, this);
    preview_->setObjectName("preview");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(preview_, 1);
    auto* controls = new QVBoxLayout;
    for (int i = 0; i < 4; ++i) {
        auto* slider = new QSlider(Qt::Horizontal, this);
        slider->setObjectName(QString("frame_%1").arg(i + 1));
        // 300 frames give 0 to 299. A count of zero or less gives 0 to 0, not a reversed range.
        slider->setRange(0, std::max(frame_count - 1, 0));
        slider->setSingleStep(1);
        // Set while nothing is connected yet, so opening the window asks for no preview.
        slider->setValue(0);
        // The preview follows a released drag, a click beside the handle and
        // the keys, never each step of a drag.
        connect(slider, &QSlider::sliderReleased, this, &BackgroundEditor::update_preview);
        connect(slider, &QSlider::valueChanged, this, [this, slider] {
            if (!slider->isSliderDown()) update_preview();
        });
        // The frame a slider stands on, also while it is dragged.
        auto* frame = new QLabel(this);
        frame->setObjectName(QString("frame_label_%1").arg(i + 1));
        // Reserves room for the widest number from the start, so the slider beside it does not
        // shrink as the digits grow.
        frame->setMinimumWidth(
            frame->fontMetrics().horizontalAdvance(translate("Frame %1").arg(frame_count_)));
        const auto show_frame = [frame](int value) {
            frame->setText(translate("Frame %1").arg(value));
        };
        // The signal reports changes only, so the first text is set by hand.
        show_frame(slider->value());
        connect(slider, &QSlider::valueChanged, frame, show_frame);
        auto* row = new QHBoxLayout;
        row->addWidget(slider, 1);
        row->addWidget(frame);
        controls->addLayout(row);
        // The order matters: chosen_frames() and spread() match slider i to sample frame i.
        sliders_.push_back(slider);
    }
    // Side by side, so that the controls keep the height the window leaves them.
    auto* buttons = new QHBoxLayout;
    auto* spread_button = new QPushButton(translate("Spread"), this);
    spread_button->setObjectName("spread");
    connect(spread_button, &QPushButton::clicked, this, &BackgroundEditor::spread);
    buttons->addWidget(spread_button);
    auto* clean_button = new QPushButton(translate("Clean"), this);
    clean_button->setObjectName("clean");
    clean_button->setToolTip(
        translate("The arena without its animals, from a few dozen frames of the whole video"));
    connect(clean_button, &QPushButton::clicked, this, &BackgroundEditor::clean);
    buttons->addWidget(clean_button);
    auto* automatic_button = new QPushButton(translate("Automatic"), this);
    automatic_button->setObjectName("automatic");
    automatic_button->setToolTip(translate(automatic_tip));
    connect(automatic_button, &QPushButton::clicked, this, &BackgroundEditor::automatic);
    buttons->addWidget(automatic_button);
    progress_ = new QProgressBar(this);
    progress_->setObjectName("progress");
    // Hidden until start_pending() begins work that reports its progress.
    progress_->setVisible(false);
    buttons->addWidget(progress_, 1);
    auto* save_button = new QPushButton(translate("Save"), this);
    save_button->setObjectName("save");
    connect(save_button, &QPushButton::clicked, this, &BackgroundEditor::save);
    buttons->addWidget(save_button);
    controls->addLayout(buttons);
    layout->addLayout(controls);
    resize(editor_size(background.size()));
}

BackgroundEditor::~BackgroundEditor() {
    // Reaches the computation through the sample hooks, so it shortens the clean and automatic
    // rules; a preview from chosen frames runs to its end. The wait is needed in either case,
    // because compute() uses this object's members.
    cancel_ = true;
    work_.wait();
}

SampleFrames BackgroundEditor::chosen_frames() const {
    SampleFrames frames{};
    for (size_t i = 0; i < frames.size(); ++i) frames[i] = sliders_[i]->value();
    return frames;
}

void BackgroundEditor::update_preview() {
    // The choice is recorded at once, even if its computation has to wait, so that save() goes by
    // the user's last choice and not by the picture on view.
    choice_ = {BackgroundChoice::Rule::frames, chosen_frames()};
    request(choice_);
}

void BackgroundEditor::clean() {
    choice_ = {BackgroundChoice::Rule::clean, {}};
    request(choice_);
}

void BackgroundEditor::automatic() {
    choice_ = {BackgroundChoice::Rule::automatic, {}};
    request(choice_);
}

void BackgroundEditor::request(const BackgroundChoice& choice) {
    // Counts replaced requests too. If 2 and 3 arrive while 1 is computed, 3 takes the place of 2
    // in pending_; when 1 ends, the next computation carries number 3, and 2 is never computed.
    ++requested_;
    // One computation at a time: a request made meanwhile waits, and a newer
    // one replaces it.
    pending_ = choice;
    // Nothing is lost by returning: the handlers of the running computation call start_pending()
    // when it ends.
    if (!work_.finished()) return;
    start_pending();
}

// Runs on the worker thread, which is why the path is passed in and not read from the document.
Result<cv::Mat> BackgroundEditor::compute(const BackgroundChoice& choice, const std::string& path) {
    // This rule takes no hooks, so it reports no progress and cannot be cancelled.
    if (choice.rule == BackgroundChoice::Rule::frames)
        return velt::get_bg_custom(path, choice.frames);
    SampleHooks hooks;
    hooks.cancel = &cancel_;
    hooks.progress = [this](int read, int wanted) {
        // Both counts are written before the flag is tested, so a call already posted still shows
        // them.
        samples_read_ = read;
        samples_wanted_ = wanted;
        // One queued call at a time; it shows the newest count when it runs.
        if (!progress_posted_.exchange(true))
            QMetaObject::invokeMethod(
                this, [this] { show_progress(); }, Qt::QueuedConnection);
    };
    if (choice.rule == BackgroundChoice::Rule::automatic) {
        // Unblurred, the floor get_bg_chosen shows.
        auto model = get_auto_background(path, 1, hooks);
        if (!model) return error_of(model);
        // Only the picture is kept; the rest of the model is dropped here.
        return std::move(model->floor);
    }
    auto clean = get_clean_background(path, hooks);
    if (!clean) return error_of(clean);
    return std::move(clean->picture);
}

void BackgroundEditor::show_progress() {
    // Cleared before the counts are read, so that a count arriving later posts another call.
    progress_posted_ = false;
    // A queued call may arrive after the bar was hidden, when its computation is already over.
    if (!progress_->isVisible()) return;
    progress_->setRange(0, samples_wanted_);
    progress_->setValue(samples_read_);
}

void BackgroundEditor::start_pending() {
    if (!pending_) return;
    const BackgroundChoice choice = *pending_;
    // The newest number belongs to the pending choice, because each request replaces pending_.
    const int64_t request = requested_;
    // Emptied before the work starts; whatever is in pending_ later was asked for during this
    // computation.
    pending_.reset();
    const bool long_work = choice.rule == BackgroundChoice::Rule::clean ||
                           choice.rule == BackgroundChoice::Rule::automatic;
    // With an empty range Qt shows a busy bar, until the first progress call sets the real one.
    progress_->setRange(0, 0);
    progress_->setVisible(long_work);
    // The destructor waits for the computation, which may thus post its
    // progress here; it reads a copy of the video's path.
    work_ = run_off_gui_thread<Result<cv::Mat>>(
        this, [this, choice, path = document().video_path()] { return compute(choice, path); },
        [this, request, choice](Result<cv::Mat> background) {
            show_result(request, choice, std::move(background));
            // Starts the request that came in meanwhile, if there is one.
            start_pending();
        },
        [this, request, choice](const std::string& failure) {
            // An exception is turned into an ordinary error, so it gets the same dialog and the
            // waiting request still has its turn.
            show_result(request, choice, Error{failure});
            start_pending();
        });
}

void BackgroundEditor::show_result(int64_t request, const BackgroundChoice& choice,
                                   Result<cv::Mat> background) {
    // With another request waiting the bar is left alone, as start_pending() sets it for the next
    // computation.
    if (work_.finished() && !pending_) progress_->setVisible(false);
    if (request <= shown_) return;
    // Set before the checks, so a failed request counts as dealt with too. The preview and
    // shown_background_ then keep the last good picture with its own choice, which save() will not
    // mistake for the new one.
    shown_ = request;
    if (!background) {
        show_error(this, QString::fromStdString(background.error()));
        return;
    }
    auto picture = mat_to_image(*background);
    if (!picture) {
        show_error(this, QString::fromStdString(picture.error()));
        return;
    }
    preview_->set_image(std::move(*picture));
    // Kept as a pair, so that save() can tell which choice the picture was made from.
    shown_background_.emplace(choice, std::move(*background));
}

void BackgroundEditor::save() {
    cv::Mat background;
    // The preview is reused only if it was made from the current choice and nothing is being
    // computed.
    if (shown_background_ && same_choice(shown_background_->first, choice_) && !computing()) {
        background = shown_background_->second;
    } else {
        // Computed right here and not on the worker, so the window does not respond until it is
        // done.
        auto computed = choice_.rule == BackgroundChoice::Rule::frames
                            ? velt::get_bg_custom(document().video_path(), choice_.frames)
                            : velt::get_bg_chosen(document().video_path(), choice_);
        if (!computed) {
            show_error(this, QString::fromStdString(computed.error()));
            // The window stays open after a failure, with the choice kept for another try.
            return;
        }
        background = std::move(*computed);
        // A picture that cannot be shown does not stop the save; the preview just stays as it was.
        if (auto picture = mat_to_image(background)) preview_->set_image(std::move(*picture));
    }
    // Automatic goes to the document by a call of its own, because later runs of this video then
    // track with the automatic background; the other rules store just a picture.
    if (choice_.rule == BackgroundChoice::Rule::automatic) {
        document().choose_automatic_background(background);
    } else {
        document().store_background(background);
    }
    // Also deletes the editor, through WA_DeleteOnClose.
    close();
}

void BackgroundEditor::spread() {
    // The constructor raised frame_count_ to at least 0, so no negative count is spread.
    const SampleFrames frames = spread_sample_frames(frame_count_);
    // One preview for the four sliders, not one per slider.
    for (size_t i = 0; i < frames.size(); ++i) {
        const QSignalBlocker quiet(sliders_[i]);
        sliders_[i]->setValue(frames[i]);
    }
    update_preview();
}

void on_background() {
    if (!document().require_video("Custom Background")) return;
    // The background and the frame count are both read before the editor is made; if either fails,
    // the error is reported and no window opens.
    auto background = get_bg();
    if (!background) {
        handle_error(background.error());
        return;
    }
    auto frame_count = announced_frame_count(document().video_path());
    if (!frame_count) {
        handle_error(frame_count.error());
        return;
    }
    // Has no owner here: the editor deletes itself when it is closed.
    auto* editor = new BackgroundEditor(*background, *frame_count);
    editor->show();
}

}  // namespace velt::gui
