#pragma once
// Correcting the current track by place: File > Edit opens the "Coordinate
// editor", where a rectangle dragged over the background selects the points
// inside it and "Remove" replaces them by the last position outside. Also
// the main window's Save, which merges the lines typed over in the track
// view into the track.

#include <QImage>
#include <array>
#include <cstdint>
#include <memory>
#include <opencv2/core.hpp>

#include "core/editing/rect_selection.hpp"
#include "core/track/parsed_text.hpp"
#include "gui/widgets/picking_widget.hpp"

namespace velt::gui {

// The background at its own pixel size with the selection rectangle and the
// marked points of the current track inside it. Each press starts a new
// rectangle at the pressed pixel; its other corner follows a drag.
class RectEdit : public PickingWidget {
    Q_OBJECT
public:
    explicit RectEdit(const QImage& base, QWidget* parent = nullptr);

    // (x1, y1) where the drag started, (x2, y2) where it is now or ended.
    const SelectionRectangle& selection() const { return selection_; }

    // Redraws the rectangle and the marks over the background. Only the
    // area of the previous and the new rectangle is drawn again.
    void Draw() override;

protected:
    void pressed(cv::Point pixel, Qt::MouseButton button) override;
    void dragged(cv::Point pixel) override;
    void released(cv::Point pixel) override;

private:
    // The current track. It is read again only when the data text or the
    // chosen animal has changed since the last read: the parse cache, asked
    // at every call, tells whether the text is still the one read.
    const Track& current_track();

    SelectionRectangle selection_;
    std::shared_ptr<const ParsedText> read_from_;
    int64_t read_for_animal_ = 0;
    Track track_;
    QImage plain_;  // `base` in the pictures' format, never drawn on
    // Two pictures take turns: one is shown while the other is drawn, so
    // neither is ever copied. Each remembers the area its last drawing touched.
    std::array<QImage, 2> pictures_;
    std::array<cv::Rect, 2> drawn_;
    size_t shown_ = 0;
};

// A RectEdit over the background of the current video; a background that
// cannot be had is reported on the "editor" window.
RectEdit* NewRectEdit();

// File > Edit.
void on_edit_coords();

// The main window's Save: the records typed in the track view merged into
// the current track and written to the data file.
void save_edited3();

}  // namespace velt::gui
