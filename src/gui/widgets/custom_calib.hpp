#pragma once
// One polygon picked corner by corner: a zone, the arena mask. Ctrl+Z
// removes the last vertex.

#include "core/geometry/picked_geometry.hpp"
#include "gui/widgets/vertex_picker.hpp"

namespace velt::gui {

class CustomCalib : public VertexPicker {
    Q_OBJECT
public:
    using VertexPicker::VertexPicker;

    const Polygon& points() const { return geometry_.points; }

    void undo() override;

    // Shows the polygon over `base`; below two vertices the picture shown
    // stays as it is.
    void Draw() override;

protected:
    Polygon& open_polygon() override { return geometry_.points; }
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    PickedPolygon geometry_;
};

}  // namespace velt::gui
