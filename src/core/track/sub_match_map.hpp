#pragma once
// The named groups of a regular-expression match.

#include <map>
#include <string>
#include <string_view>

namespace re2 {
class RE2;
}

namespace velt {

// The groups of the first match of `expression` in `text`, each stored under
// its name in group order: unnamed groups under the empty name and a later
// group of the same name over an earlier one; a group that took no part in
// the match is empty text. Empty when the expression does not match.
std::map<std::string, std::string> reSubMatchMap(const re2::RE2& expression, std::string_view text);

}  // namespace velt
