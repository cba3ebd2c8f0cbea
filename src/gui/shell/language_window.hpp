#pragma once
// Settings > Language and the restart it asks for.

namespace velt::gui {

// Settings > Language: the "Select Language" window.
void on_language();

// Set when the Language window asked for a restart; the program starts itself
// again once its event loop has ended.
bool restart_requested();

}  // namespace velt::gui
