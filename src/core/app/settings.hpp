#pragma once
// The settings file "settings.conf": lines of "key: value".

#include <filesystem>
#include <string>
#include <string_view>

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

}  // namespace velt
