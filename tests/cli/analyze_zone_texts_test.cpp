/*
 * Exercises the parser that turns zone texts into named polygons or mask paths, and the check of
 * the names. A text has the form name=points or name=image; one text goes through parse_zone_text,
 * a whole file through parse_zone_lines, which adds the line number to an error. check_zone_names
 * then works on parsed zones, since clashes show only between them. Results carry either a value
 * or an error, so the tests assert ok() before they look inside.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/analysis/zone_texts.hpp"

namespace {

// A text to refuse and the beginning of the message it must give.
struct BadText {
    std::string text;
    std::string error;
};

}  // namespace

TEST(AnalyzeZoneTexts, PointsAndMasks) {
    // Runs of blanks, a tab and a trailing blank all separate points, while the blank inside the
    // name is kept.
    auto zone = velt::parse_zone_text("open arm=10,20  30,20\t30,40 ");
    ASSERT_TRUE(zone.ok()) << zone.error();
    EXPECT_EQ(zone->name, "open arm");
    EXPECT_EQ(zone->points, (velt::Polygon{{10, 20}, {30, 20}, {30, 40}}));
    EXPECT_TRUE(zone->mask_path.empty());

    auto single = velt::parse_zone_text("spot=0,32767");
    ASSERT_TRUE(single.ok()) << single.error();
    EXPECT_EQ(single->points, (velt::Polygon{{0, 32767}}));

    auto mask = velt::parse_zone_text("shelter=masks/Shelter 1.PNG");
    ASSERT_TRUE(mask.ok()) << mask.error();
    EXPECT_EQ(mask->name, "shelter");
    EXPECT_EQ(mask->mask_path, "masks/Shelter 1.PNG");
    EXPECT_TRUE(mask->points.empty());
}

TEST(AnalyzeZoneTexts, BadTextsNameTheCharacterAtFault) {
    // Characters count from 1, and a text that ends too soon is faulted one past its end: "10,10
    // 20,20" has 11 characters, so the missing "=" is at 12. A number too large is faulted at its
    // first digit.
    const std::vector<BadText> cases = {
        {"10,10 20,20", "character 12: \"=\" was expected"},
        {"=10,10", "character 1: the zone has no name"},
        {" a=1,1", "character 1: a zone name cannot begin or end with a blank"},
        {"a =1,1", "character 2: a zone name cannot begin or end with a blank"},
        {"a\tb=1,1", "character 2: a zone name cannot hold control characters"},
        {"a=", "character 3: no point was given"},
        {"a=   ", "character 6: no point was given"},
        {"a=10,10 20", "character 11: \",\" was expected between x and y"},
        {"a=10,10 20,x", "character 12: a whole number from 0 to 32767 was expected"},
        {"a=10,10 ,5", "character 9: a whole number from 0 to 32767 was expected"},
        {"a=-1,5", "character 3: a whole number from 0 to 32767 was expected"},
        {"a=10,10 20,32768", "character 12: the coordinate is beyond 32767"},
        {"a=10,10,20,20", "character 8: a blank was expected between two points"},
        {"a=1.5,2", "character 4: \",\" was expected between x and y"},
        {"a=mask.jpg", "character 3: a whole number from 0 to 32767 was expected"},
    };
    for (const BadText& c : cases) {
        auto zone = velt::parse_zone_text(c.text);
        ASSERT_FALSE(zone.ok()) << c.text;
        // rfind from position 0 can match only at the start, so this tests a prefix and leaves the
        // rest of the message free.
        EXPECT_EQ(zone.error().rfind(c.error, 0), 0u) << c.text << " gave: " << zone.error();
    }
}

TEST(AnalyzeZoneTexts, LinesOfAFile) {
    // Blank lines and the carriage return are dropped. A relative mask path is joined to the
    // folder given, an absolute one is kept.
    auto zones = velt::parse_zone_lines(
        "left=0,0 10,0 10,10\r\n\n   \nright=/masks/r.png\nshelter=s.png", "study");
    ASSERT_TRUE(zones.ok()) << zones.error();
    ASSERT_EQ(zones->size(), 3u);
    EXPECT_EQ((*zones)[0].points, (velt::Polygon{{0, 0}, {10, 0}, {10, 10}}));
    EXPECT_EQ((*zones)[1].mask_path, "/masks/r.png");
    EXPECT_EQ((*zones)[2].mask_path, "study/s.png");

    auto bad = velt::parse_zone_lines("left=0,0 10,0\n\nright=0,0 1O,0\n", ".");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), "line 3, character 12: \",\" was expected between x and y");
}

TEST(AnalyzeZoneTexts, NamesMustDifferFromEachOtherAndFromTheTablesOwn) {
    // The single point is valid, so a refusal can come from the name alone.
    const auto zone = [](const std::string& name) { return velt::ZoneText{name, {{1, 1}}, ""}; };
    EXPECT_TRUE(velt::check_zone_names({zone("a"), zone("b"), zone("cell")}).ok());
    EXPECT_FALSE(velt::check_zone_names({zone("a"), zone("a")}).ok());
    EXPECT_FALSE(velt::check_zone_names({zone("arena")}).ok());
    EXPECT_FALSE(velt::check_zone_names({zone("cell_1_1")}).ok());
}
