#pragma once
// Starting in the per-user working folder, as the desktop menu entry asks.

#include "core/common/result.hpp"

namespace velt::gui {

// Makes the per-user folder (core/app/user_folder.hpp) the working folder,
// made on first start with the built-in icon as the main window's icon file.
// Call it before anything reads the working folder's files.
Status work_in_user_folder();

}  // namespace velt::gui
