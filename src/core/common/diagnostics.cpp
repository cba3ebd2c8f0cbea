/*
 * Passes diagnostic lines to one replaceable process-wide sink, with a single mutex guarding both
 * its replacement and its calls.
 */
#include "core/common/diagnostics.hpp"

#include <iostream>
#include <mutex>

namespace velt {

namespace {

std::mutex sink_mutex;

DiagnosticSink& current_sink() {
    static DiagnosticSink sink = standard_output_sink();
    return sink;
}

}  // namespace

void set_diagnostic_sink(DiagnosticSink sink) {
    const std::lock_guard lock(sink_mutex);
    current_sink() = std::move(sink);
}

DiagnosticSink standard_output_sink() {
    return [](std::string_view line) { std::cout << line << '\n' << std::flush; };
}

void diagnostic_line(std::string_view line) {
    // Held while the sink runs, so a sink must not call diagnostic_line() or set_diagnostic_sink()
    // itself.
    const std::lock_guard lock(sink_mutex);
    if (const DiagnosticSink& sink = current_sink()) sink(line);
}

}  // namespace velt
