/*
 * Checks the text form of the recent video list, one path per line, through a round trip: the old
 * text and an opened path go into the update, and the joined result is compared as text. The
 * existence test is passed in as a function, so no real files are needed. Order runs from oldest
 * to newest.
 */
#include "core/app/recent.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

std::string numbered(int from, int to) {
    std::string text;
    // The line break goes before later entries only, so the text has no trailing break:
    // numbered(1, 2) gives "/v/1\n/v/2".
    for (int i = from; i <= to; ++i) text += (i > from ? "\n/v/" : "/v/") + std::to_string(i);
    return text;
}

const velt::PathExists everything = [](const std::string&) { return true; };

}  // namespace

TEST(RecentList, AppendsNewVideoAndKeepsPlaceOfKnownOne) {
    EXPECT_EQ(velt::join_recent_list(velt::updated_recent_list("", "/v/a.avi", everything)),
              "/v/a.avi");
    EXPECT_EQ(velt::join_recent_list(velt::updated_recent_list("/v/a\n/v/b", "/v/a", everything)),
              "/v/a\n/v/b");
    // Letter case and separators make different entries.
    EXPECT_EQ(velt::join_recent_list(velt::updated_recent_list("/v/a", "/V/a", everything)),
              "/v/a\n/V/a");
}

TEST(RecentList, EleventhVideoDropsOldestAndLongListLosesOnlyItsFirstLine) {
    auto ten = velt::updated_recent_list(numbered(1, 10), "/v/11", everything);
    EXPECT_EQ(velt::join_recent_list(ten), numbered(2, 11));
    // A hand-edited list of 15 lines loses one line, and what no longer exists.
    const std::set<std::string> gone = {"/v/7"};
    auto exists = [&](const std::string& p) { return !gone.count(p); };
    auto trimmed = velt::updated_recent_list(numbered(1, 15), "/v/3", exists);
    // 15 lines minus the dropped first one and the missing /v/7 leave 13.
    EXPECT_EQ(trimmed.size(), 13u);
    EXPECT_EQ(trimmed.front(), "/v/2");
    EXPECT_EQ(trimmed.back(), "/v/15");
}

TEST(RecentList, MenuEntriesSkipEmptyAndMissing) {
    auto exists = [](const std::string& p) { return p != "/v/deleted"; };
    auto entries = velt::recent_entries("/v/a\n\n/v/deleted\n/v/b", exists);
    EXPECT_EQ(entries, (std::vector<std::string>{"/v/a", "/v/b"}));
}
