#pragma once
// Settings > Arenas: several arenas drawn over the background and named, one
// after the other, and saved beside the video as "<video stem>.arenas" (the
// syntax of velt-track --arenas), so that one run tracks them all. Corners
// are clicked as for zones; "Add Arena" closes the polygon being drawn under
// the name typed; Ctrl+Z in the picture removes the last arena added.

#include <QImage>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velt::gui {

class CustomCalibSerial;

class ArenasWindow : public QWidget {
    Q_OBJECT
public:
    // The arenas of the video at `video_path`, drawn on `background`.
    ArenasWindow(const QImage& background, std::string video_path, QWidget* parent = nullptr);

    CustomCalibSerial* picker() const { return picker_; }
    // The names of the arenas added so far, in order.
    std::vector<std::string> names() const;
    // Where Save writes.
    const std::string& file_path() const { return file_path_; }

    // Adds the polygon being drawn as an arena named as typed; false, with
    // the reason shown in the window, when the name or polygon will not do.
    bool add_arena();
    // Writes the arenas file; false, with the reason shown, when it cannot.
    bool save();

signals:
    void saved(const QString& path);

private:
    void show_saved_arenas();
    void say(const QString& text);

    std::string file_path_;
    CustomCalibSerial* picker_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLabel* status_ = nullptr;
    // One per arena added; longer than the picker's polygons after Ctrl+Z.
    std::vector<std::string> names_;
};

// Settings > Arenas: the window over the current video's background; once
// saved, the arenas become the current video's.
void on_arenas();

// Makes the arenas saved beside the current video its arenas, the first one
// shown; a file that cannot be read is reported and leaves none.
void load_video_arenas();

}  // namespace velt::gui
