#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/common/result.hpp"

namespace velt::cli {

// One option of a command line. An option of one value is written
// "--name value" or "--name=value"; one of none or of several is written
// whole, its values following as separate arguments.
struct ArgumentOption {
    std::vector<std::string> names;
    size_t values = 0;
    std::function<Status(std::span<const std::string> values)> apply;
    // Said when the values run out; empty: "NAME needs a value".
    std::string missing_message = {};
};

// An option of one value, applied to that value.
ArgumentOption valued(std::string name, std::function<Status(const std::string&)> apply);

// Walks `args` once: options go to their `apply` in the order given, every
// other argument (and everything after "--") to `operand`. Stops at the first
// unknown option, missing value or failing `apply`.
Status scan_arguments(std::span<const std::string> args, std::span<const ArgumentOption> options,
                      const std::function<void(const std::string&)>& operand);

}  // namespace velt::cli
