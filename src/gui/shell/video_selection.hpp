#pragma once
// Making a video current and showing it: first frame, title, header label,
// the track view and its slider, the Animal ID select.

#include <QString>

namespace velt::gui {

// File > Select.
void on_select();
// An entry of the Recent sub-menu: opens `path` as the current video.
void on_select_arg(const QString& path);
// Pairwise > Select: a video with several animals, without changing the title.
void on_pairwise_select();

// Loads document().video_path() into the main window; with the recent-list step the
// video joins "recent.cache" and the Recent sub-menu is rebuilt.
void reopen_video(bool with_recent);

// After a guarded failure: show the current video again as right after its selection.
void recover_current_video();

// Refreshes the track view and the slider's range from document().data_text().
void show_coords_gradually_mul();
void show_coords_gradually();

// The track view's change handler: writes the view's lines back into data_text.
void update_gui_file();

// Refills the Animal ID select from document().data_text() after a run: the
// chosen animal stays chosen while the data holds it, else the first is.
void refresh_animal_options();

// The Arena select's change handler: the arena's data file becomes the one
// shown, edited and analysed.
void on_arena_changed(const QString& name);

// The Animal ID select's change handler.
void on_animal_changed(const QString& option);

// The frame slider's change handler.
void on_slider_changed(int value);

}  // namespace velt::gui
