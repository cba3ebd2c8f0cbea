#pragma once
// The process-wide state every window and handler shares: the named
// registries of windows and widgets, the interface language and the
// tracking marker. The current video is the document's (document.hpp).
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
#include <opencv2/core.hpp>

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

    cv::Mat pointer_image;  // the 56 x 40 BGRA position marker
};

// The one instance for the whole run.
AppState& state();

}  // namespace velt::gui
