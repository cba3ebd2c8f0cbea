/*
 * Checks that error_of carries a failure's message unchanged from one return type to another,
 * using small functions that fail on demand and callers that pass the failure on.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/common/result.hpp"

namespace {

velt::Result<int> parsed(const std::string& text) {
    if (text.empty()) return velt::Error{"nothing to read"};
    return static_cast<int>(text.size());
}

// A caller that passes a failure on unchanged and keeps a success.
velt::Result<std::string> doubled(const std::string& text) {
    auto number = parsed(text);
    // The failure sits in a Result<int> while this function returns a Result<std::string>, so only
    // the message can travel on.
    if (!number) return velt::error_of(number);
    return std::to_string(*number * 2);
}

velt::Status checked(bool fine) {
    if (!fine) return velt::Error{"not fine"};
    return {};
}

velt::Result<int> after_check(bool fine) {
    // A Status holds no value, yet its message must fit a Result<int> as well.
    if (auto status = checked(fine); !status) return velt::error_of(status);
    return 7;
}

TEST(ErrorOf, PassesTheMessageOfAFailedResultOn) {
    const auto failed = doubled("");
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), "nothing to read");
    const auto fine = doubled("abc");
    ASSERT_TRUE(fine.ok());
    EXPECT_EQ(*fine, "6");
}

TEST(ErrorOf, PassesTheMessageOfAFailedStatusOn) {
    const auto failed = after_check(false);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), "not fine");
    EXPECT_EQ(*after_check(true), 7);
}

}  // namespace
