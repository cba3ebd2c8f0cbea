#pragma once
// File > Process and File > Diff. Process: the parameter form, the tracking
// run with its "Processing..." window, and the refresh of the main window
// from the data file the run wrote.

namespace velt::gui {

// File > Process: the absolute tracker's form.
void on_process();

// File > Diff. Process: the differential tracker's form.
void on_process_diff();

// Whether a run started by one of the forms has not ended yet. One run goes
// at a time; while it goes the main window stays usable.
bool tracking_running();

}  // namespace velt::gui
