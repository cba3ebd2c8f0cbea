#pragma once
// Starting the program afresh in the same process.

#include <string>

#include "core/common/result.hpp"

namespace velt {

// Replaces the running program by a fresh start of `executable` (without
// arguments) in the same process: same process id, same standard streams,
// same working folder, and no parent left waiting. Returns only when the
// executable cannot be started, with the reason.
Status restart_as(const std::string& executable);

}  // namespace velt
