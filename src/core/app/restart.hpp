#pragma once
// Starting the program afresh in the same process.

#include <optional>
#include <string>

#include "core/common/result.hpp"

namespace velt {

// Replaces the running program by a fresh start of `executable` (without
// arguments) in the same process: same process id, same standard streams,
// same working folder, and no parent left waiting. Returns only when the
// executable cannot be started, with the reason.
Status restart_as(const std::string& executable);

// A calibration that outlives a restart: a language change must not make the
// user draw the line again.
struct CarriedCalibration {
    double coefficient = 0.0;
    std::string units;
};

// Hands `calibration` to the next start of the program from this process
// (restart_as): it travels in the environment, which exec keeps.
void carry_calibration(const CarriedCalibration& calibration);

// The calibration the previous run handed on, once: it is taken out of the
// environment, so that no program started later inherits it. None when none
// was handed on or the coefficient does not read back.
std::optional<CarriedCalibration> take_carried_calibration();

}  // namespace velt
