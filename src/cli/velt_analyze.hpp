#pragma once
// velt-analyze: the zone, activity and sector figures of many tracks as one
// table, without the GUI.

#include <functional>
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
// "path: reason". `before_input` is called with each input on the thread
// that is about to measure it; an exception escaping the measuring of an
// input (or this call) is that input's failure, and the others go on.
// `live_progress`: draw a bar of the inputs measured on `err`, a terminal.
int run_velt_analyze(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                     const std::function<void(const std::string&)>& before_input = {},
                     bool live_progress = false);

}  // namespace velt::cli
