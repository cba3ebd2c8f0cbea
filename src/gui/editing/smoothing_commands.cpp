#include "gui/editing/smoothing_commands.hpp"

#include <cmath>

#include "core/track/calibration.hpp"
#include "gui/analysis/header_numbers.hpp"
#include "gui/analysis/track_image_commands.hpp"
#include "gui/base/document.hpp"
#include "gui/base/state.hpp"
#include "gui/track/data_access.hpp"

namespace velt::gui {

namespace {

QString units_value() { return QString::fromStdString(get_variable("Units")).trimmed(); }

// Writes a smoothed track and shows it; an empty one changes nothing.
void write_smoothed(const Track& track) {
    if (track.empty()) return;
    // A failed write is reported on the main window; the data text, and with
    // it the track view, holds the smoothed track either way.
    write_track(track);
    on_draw(true);
}

}  // namespace

Result<Track> smoothen(int64_t radius, bool write, double time_limit) {
    const double duration = header_real("Duration").value_or(0.0);
    auto smoothed = velt::smoothen(get_coordinates(false), radius, time_limit, duration);
    if (smoothed && write) write_smoothed(*smoothed);
    return smoothed;
}

double step_in_pixels(const QString& unit, double step) {
    const auto [factor, calibrated] = calibration(document().data_text());
    if (unit.isEmpty() || unit == "pix" || unit.toStdString() != calibrated) return step;
    // Without a usable factor the step cannot be converted and stays in pixels.
    return factor > 0.0 && std::isfinite(factor) ? step / factor : step;
}

Track smoothen2(const QString& unit, bool write, double step) {
    Track smoothed = velt::smoothen2(get_coordinates(false), step_in_pixels(unit, step));
    if (write) write_smoothed(smoothed);
    return smoothed;
}

SmoothingTest smoothing_test(double step) {
    return run_smoothing_test(get_coordinates(false), step,
                              calibration(document().data_text()).factor,
                              units_value().toStdString());
}

}  // namespace velt::gui
