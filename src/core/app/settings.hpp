#pragma once
// The settings file "settings.conf": lines of "key: value".

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/result.hpp"

namespace velt {

inline constexpr const char* settings_file_name = "settings.conf";

// The value after "key: " on the first line of `text` that holds it, up to the
// end of that line (a carriage return stays part of the value). The search
// stops after a line that is exactly "[", so keys inside a data file's blocks
// are never found. Empty when the key is absent.
std::string lookup_key(std::string_view text, std::string_view key);

// The value of a key of the settings file; a missing or unreadable file has no keys.
std::string get_setting(std::string_view key,
                        const std::filesystem::path& file = settings_file_name);

using SettingValues = std::vector<std::pair<std::string, std::string>>;

// `text` with each key of `values` set: the first line that begins with
// "key:" is replaced, a missing key is added at the end, and every other line
// stays as it is. Lines are joined by line feeds, without a final line end.
std::string with_settings(std::string_view text, const SettingValues& values);

// Sets keys of the settings file and keeps the others, so that the language
// and the calibration never erase each other. The whole file is replaced
// crash-safely; a missing or unreadable file starts empty.
Status set_settings(const SettingValues& values,
                    const std::filesystem::path& file = settings_file_name);

// The calibration the settings file keeps for the next start.
struct SavedCalibration {
    double coefficient = 0.0;  // units per pixel
    std::string units;
};

// Keeps the calibration in the settings file, under "coefficient" (the
// shortest text that reads back to the same double) and "units".
Status save_calibration(const SavedCalibration& calibration,
                        const std::filesystem::path& file = settings_file_name);

// The calibration the settings file keeps; none in a file without one (as
// every file written before calibrations were kept) or when its values are
// not a finite coefficient above 0 and units the calibration window accepts.
std::optional<SavedCalibration> saved_calibration(
    const std::filesystem::path& file = settings_file_name);

}  // namespace velt
