/*
 * Replaces the running program by a fresh one and hands a calibration across in two environment
 * variables. carry_calibration has to run before restart_as, and the new run collects the values
 * with take_carried_calibration.
 */
#include "core/app/restart.hpp"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace velt {

namespace {

constexpr const char* coefficient_variable = "VELT_CARRIED_COEFFICIENT";
constexpr const char* units_variable = "VELT_CARRIED_UNITS";

}  // namespace

Status restart_as(const std::string& executable) {
    // Whatever is still buffered belongs to this run's output.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // execv wants an array of non-const pointers that ends in a null pointer; the only argument is
    // the program's own name.
    char* argv[] = {const_cast<char*>(executable.c_str()), nullptr};
    ::execv(executable.c_str(), argv);
    // Reached only when execv failed, because on success it does not return.
    return Error{"restart failed: " + executable + ": " + std::strerror(errno)};
}

void carry_calibration(const CarriedCalibration& calibration) {
    // Shortest text that reads back to the very same double.
    char buffer[64];
    // to_chars writes no terminator, so the string is built from the range up to written.ptr.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, calibration.coefficient);
    ::setenv(coefficient_variable, std::string(buffer, written.ptr).c_str(), 1);
    ::setenv(units_variable, calibration.units.c_str(), 1);
}

std::optional<CarriedCalibration> take_carried_calibration() {
    const char* coefficient = std::getenv(coefficient_variable);
    const char* units = std::getenv(units_variable);
    std::optional<CarriedCalibration> carried;
    if (coefficient && units) {
        // The units are copied into a string here, before unsetenv removes the variable that
        // `units` points into.
        CarriedCalibration read{0.0, units};
        const char* end = coefficient + std::strlen(coefficient);
        const auto parsed = std::from_chars(coefficient, end, read.coefficient);
        if (parsed.ec == std::errc() && parsed.ptr == end) carried = std::move(read);
    }
    ::unsetenv(coefficient_variable);
    ::unsetenv(units_variable);
    return carried;
}

}  // namespace velt
