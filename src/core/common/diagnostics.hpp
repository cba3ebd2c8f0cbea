#pragma once
// Diagnostic lines ("Fname: ...", "Device closed: ..."): no interface, only
// a trace for whoever runs the program from a terminal. The core writes them
// to one sink that each program chooses: standard output until it does.

#include <functional>
#include <string_view>

namespace velt {

using DiagnosticSink = std::function<void(std::string_view line)>;

// Replaces the sink for the whole process; an empty one drops every line.
void set_diagnostic_sink(DiagnosticSink sink);

// The sink that writes each line to standard output.
DiagnosticSink standard_output_sink();

// Hands one line (without its line feed) to the sink. Safe from any thread;
// lines never interleave.
void diagnostic_line(std::string_view line);

}  // namespace velt
