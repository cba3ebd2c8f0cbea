#pragma once
// velt-analyze: the zone, activity and sector figures of many tracks as one
// table, without the GUI.

#include <ostream>
#include <span>
#include <string>

namespace velt::cli {

// Exit statuses.
inline constexpr int exit_measured = 0;      // every file was measured
inline constexpr int exit_not_measured = 1;  // at least one file, table or picture failed
inline constexpr int exit_bad_usage = 2;     // the arguments were wrong

// Runs the command on the arguments after the program's name. The table
// goes to `out` unless --out names a file; failures go to `err` as
// "path: reason".
int run_velt_analyze(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace velt::cli
