/*
 * Checks how parse_shape_lines turns "name=value" lines into shapes of the "arena" kind: the names
 * it takes, the exact wording of its refusals, and how a mask path joins the folder argument.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/geometry/shape_texts.hpp"

namespace {

constexpr velt::ShapeKind arena_kind{"arena", true};

struct NameCase {
    std::string line;
    std::string error;  // empty: accepted
};

class ArenaNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ArenaNames, AreLettersDigitsDashesAndUnderscores) {
    const NameCase& c = GetParam();
    auto parsed = velt::parse_shape_lines("\n" + c.line, "videos", arena_kind);
    if (c.error.empty()) {
        ASSERT_TRUE(parsed.ok()) << c.line << ": " << parsed.error();
        ASSERT_EQ(parsed->size(), 1u);
        EXPECT_EQ((*parsed)[0].name, c.line.substr(0, c.line.find('=')));
    } else {
        ASSERT_FALSE(parsed.ok()) << c.line;
        EXPECT_EQ(parsed.error(), c.error);
    }
}

// Characters count from 1: the space in "tank 1" is character 5. In the last case the comma is
// missed at 12, one past the end of the text.
INSTANTIATE_TEST_SUITE_P(
    Lines, ArenaNames,
    ::testing::Values(
        NameCase{"tank_1=0,0 10,0 10,10", ""}, NameCase{"Box-2B=5,5 9,5 9,9", ""},
        NameCase{"A=a.png", ""},
        NameCase{"tank 1=0,0 10,0 10,10",
                 "line 2, character 5: an arena name may hold only letters, digits, \"-\" and "
                 "\"_\""},
        NameCase{"a.b=0,0 1,0 1,1",
                 "line 2, character 2: an arena name may hold only letters, digits, \"-\" and "
                 "\"_\""},
        NameCase{"=0,0 1,0 1,1", "line 2, character 1: the arena has no name before \"=\""},
        NameCase{"A=0,0 1,0 1", "line 2, character 12: \",\" was expected between x and y"}));

TEST(ArenaTexts, MaskPathsAreTakenFromTheFileFolder) {
    // The folder goes before the relative path only; the path starting with "/" stays as it is.
    auto parsed = velt::parse_shape_lines("left=masks/l.png\r\nright=/r.png", "videos", arena_kind);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    ASSERT_EQ(parsed->size(), 2u);
    EXPECT_EQ((*parsed)[0].mask_path, "videos/masks/l.png");
    EXPECT_EQ((*parsed)[1].mask_path, "/r.png");
}

}  // namespace
