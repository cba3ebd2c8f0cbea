/*
 * Runs one RE2 search and copies the groups of its match into a map keyed by group name.
 */
#include "core/track/sub_match_map.hpp"

#include <re2/re2.h>

#include <vector>

namespace velt {

std::map<std::string, std::string> reSubMatchMap(const re2::RE2& expression,
                                                 std::string_view text) {
    std::map<std::string, std::string> found;
    const int groups_count = expression.NumberOfCapturingGroups();
    if (groups_count < 0) return found;  // the expression did not compile
    // Slot 0 receives the whole match, hence one slot more than there are groups and a loop that
    // starts at 1.
    std::vector<re2::StringPiece> groups(static_cast<size_t>(groups_count) + 1);
    if (!expression.Match(text, 0, text.size(), RE2::UNANCHORED, groups.data(),
                          static_cast<int>(groups.size()))) {
        return found;
    }
    const std::map<int, std::string>& names = expression.CapturingGroupNames();
    for (int i = 1; i <= groups_count; ++i) {
        const auto name = names.find(i);
        const re2::StringPiece& group = groups[static_cast<size_t>(i)];
        // RE2 lists only named groups in `names`, so a number missing there is an unnamed group.
        found[name == names.end() ? std::string() : name->second] =
            std::string(group.data(), group.size());
    }
    return found;
}

}  // namespace velt
