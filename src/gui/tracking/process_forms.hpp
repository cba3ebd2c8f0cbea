#pragma once
// File > Process and File > Diff. Process: the parameter form, the tracking
// run with its "Processing..." window, and the refresh of the main window
// from the data file the run wrote. Pairwise > Process starts its runs here
// too, so that every run goes the same way.

#include <QString>
#include <string>

#include "core/tracking/tracking_params.hpp"

namespace velt::gui {

enum class TrackingKind { process, diff_process, pairwise };

// File > Process: the absolute tracker's form.
void on_process();

// File > Diff. Process: the differential tracker's form.
void on_process_diff();

// Whether a run started by one of the forms has not ended yet. One run goes
// at a time; while it goes the main window stays usable.
bool tracking_running();

// When a run is going: says so in an error dialog, raises its window and
// returns true.
bool refuse_while_running();

// Runs the tracker of `kind` on `video` on a worker thread with the
// "Processing..." window and Cancel; when it ends, the main window shows the
// current video's data file as it then stands. Every file the run wrote or
// deleted of the current video becomes one undo step named `command` (the
// menu item that opened the run's form, as the menu shows it). A run of the
// current video after Automatic was chosen for it tracks with the automatic
// background; every other run with the background the run's method takes.
void start_run(TrackingKind kind, const std::string& video, const TrackerParams& params,
               const QString& command);

}  // namespace velt::gui
