#pragma once
// Smoothing of the current animal's track as the smoothing windows use it:
// read the track, smooth it, and on request write it back and refresh the
// main window.

#include <QString>
#include <cstdint>

#include "core/common/result.hpp"
#include "core/editing/smoothing.hpp"
#include "core/track/coordinate.hpp"

namespace velt::gui {

// Distance smoothing with radius `radius` pixels and rest time `time_limit`
// seconds, the time converted to records with the data file's Duration.
// With `write` the result replaces the chosen animal's track in the data
// file and the track view and frame display are refreshed. Fails, changing
// nothing, when the data file has no usable Duration.
Result<Track> smoothen(int64_t radius, bool write, double time_limit);

// Step smoothing with a step of `step` in `unit`: pixels, unless `unit` is
// the data file's calibrated Units value with a positive Coefficient, in which
// case the step is converted to pixels. With `write` as for smoothen.
Track smoothen2(const QString& unit, bool write, double step);

// The step in pixels that `step` in `unit` stands for.
double step_in_pixels(const QString& unit, double step);

// The smoothing test on the current track with step `step` pixels, lengths
// in the data file's units.
SmoothingTest smoothing_test(double step);

}  // namespace velt::gui
