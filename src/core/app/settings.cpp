#include "core/app/settings.hpp"

#include <re2/re2.h>

#include "core/common/file_io.hpp"

namespace velt {

std::string lookup_key(std::string_view text, std::string_view key) {
    // The key goes into the pattern as it stands: callers pass fixed key names.
    const RE2 pattern(std::string(key) + ": (?P<var>.+)");
    if (!pattern.ok()) return {};
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        std::string value;
        if (RE2::PartialMatch(line, pattern, &value)) return value;
        if (line == "[") break;
        start = end + 1;
    }
    return {};
}

std::string get_setting(std::string_view key, const std::filesystem::path& file) {
    auto text = read_file(file);
    if (!text.ok()) return {};
    return lookup_key(*text, key);
}

}  // namespace velt
