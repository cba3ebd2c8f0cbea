#pragma once
// The main window: frame display, buttons, Animal ID select, slider with the
// window-length field, header label, track view and status bar.

#include <QWidget>

namespace velt::gui {

// Builds the main window and registers its widgets; the window is not shown.
QWidget* build_main_window();

// A short note in the main window's status bar (what undo or redo did); it
// fades after a few seconds. Nothing happens before the main window exists.
void show_status(const QString& text);

// Sets the main window's and the application's icon: "sd-zivo256.png" from
// the working folder when it is there, else the built-in copy; an error
// dialog only for a file that is there and cannot be decoded.
void load_main_icon(QWidget* main_window);

// Closing `main_window` ends the program, also while other windows (help,
// output windows, tool windows) are still open.
void end_program_when_closed(QWidget* main_window);

}  // namespace velt::gui
