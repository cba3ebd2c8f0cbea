#pragma once
// The process-wide state every window and handler shares: the named
// registries of windows and widgets, the current video and its data text.
// Registries hold QPointer, so a closed window never dangles: its entry reads
// as null until the next window of that kind replaces it.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMap>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QString>
#include <QWidget>
#include <memory>
#include <opencv2/core.hpp>
#include <optional>
#include <string>

#include "core/track/header_fields.hpp"
#include "core/track/track_view.hpp"

namespace velt::gui {

class ImageCanvas;

template <class W>
using Registry = QMap<QString, QPointer<W>>;

struct AppState {
    Registry<QWidget> windows;
    Registry<ImageCanvas> canvas_images;
    Registry<QPushButton> buttons;
    Registry<QWidget> containers;
    Registry<QWidget> entries;  // QLineEdit ("entry_length") or QPlainTextEdit ("text")
    Registry<QSlider> sliders;
    Registry<QLabel> labels;
    QMap<QString, QString> lang_data;  // English text to the shown text
    int lang_index = 0;

    QApplication* application = nullptr;
    QPointer<QMenuBar> main_menu;
    QPointer<QComboBox> animal_select;

    // The current video: set only through gui/app/current_video.hpp.
    std::string video_path;
    std::string data_text;
    int animal_id = 1;
    bool data_flag = false;
    HeaderFields header_fields;
    std::optional<cv::Mat> mask_image;
    cv::Mat pointer_image;  // the 56 x 40 BGRA position marker

    // The lines of the data text that the track view stands for; none right
    // after a video is opened, until the next refresh fills the view.
    std::optional<CoveredRange> covered_range;
};

// The one instance for the whole run.
AppState& state();

}  // namespace velt::gui
