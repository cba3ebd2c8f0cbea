#pragma once
// Several polygons picked one after the other: zones in the order the
// animal should visit them. Vertices go into the polygon being drawn
// (`buffer`); Append closes it, and each closed polygon shows its number.
// Ctrl+Z removes the last closed polygon.

#include <vector>

#include "core/geometry/picked_geometry.hpp"
#include "gui/widgets/vertex_picker.hpp"

namespace velt::gui {

class CustomCalibSerial : public VertexPicker {
    Q_OBJECT
public:
    using VertexPicker::VertexPicker;

    // The closed polygons in the order they were closed.
    const std::vector<Polygon>& points() const { return geometry_.points; }
    const Polygon& buffer() const { return geometry_.buffer; }

    // Starts from polygons already closed, none being drawn. No redraw.
    void set_points(std::vector<Polygon> polygons) {
        geometry_.points = std::move(polygons);
        geometry_.buffer.clear();
    }

    // Closes the polygon being drawn; an empty one is no zone. No redraw.
    void Append() { geometry_.Append(); }

    void undo() override;

    void Draw() override;

protected:
    Polygon& open_polygon() override { return geometry_.buffer; }

private:
    PolygonSeries geometry_;
};

}  // namespace velt::gui
