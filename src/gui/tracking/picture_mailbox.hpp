#pragma once
// Hands the newest display picture of a tracking run from the tracking thread
// to the GUI thread. It holds at most one picture: a newer one replaces an
// older one that the GUI has not taken yet, so the GUI always shows the
// newest it can and never an older one after a newer, and the tracker never
// waits for the display.

#include <QImage>
#include <cstdint>
#include <mutex>
#include <optional>

namespace velt::gui {

class PictureMailbox {
public:
    struct Picture {
        int64_t index = 0;  // frame index, 0-based
        QImage image;
    };

    // Whether no picture is waiting; a tracker makes a picture only then.
    bool empty() const;

    // Leaves picture `index` unless a newer one is waiting. Returns true when
    // the box was empty before, that is when the GUI has to be told.
    bool put(int64_t index, QImage image);

    // Takes the waiting picture, if any.
    std::optional<Picture> take();

private:
    mutable std::mutex mutex_;
    std::optional<Picture> waiting_;
};

}  // namespace velt::gui
