/*
 * Compares the semicolon-separated text that velt::make_csv_table builds from a header and a track
 * with the exact table expected. Times come from the header's Duration, positions from the track
 * scaled by the header's Coefficient, and points become commas, even inside a unit name. The track
 * is passed separately, so the block in the text is empty or left out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/track/csv_table.hpp"

using velt::Coordinate;
using velt::Track;

namespace {

// Leaves Frame_N at its default, so the times in the tables can follow only from an entry's place
// in the track.
Track positions(std::initializer_list<std::pair<int64_t, int64_t>> points) {
    Track track;
    for (const auto& [x, y] : points) {
        Coordinate c;
        c.X = x;
        c.Y = y;
        track.push_back(c);
    }
    return track;
}

struct CsvCase {
    std::string name;
    std::string header;
    Track track;
    std::string table;
};

TEST(CsvTable, TimeByPositionAndCalibratedUnits) {
    const std::vector<CsvCase> cases = {
        {"calibrated", "Duration: 2.000\nCoefficient: 0.5\nUnits: cm\nVersion: v2",
         positions({{10, 20}, {11, 22}}),
         "time(s);x(cm);y(cm)\n0,000;5,000000;10,000000\n1,000;5,500000;11,000000"},
        {"uncalibrated", "Duration: 3.000\nVersion: v2", positions({{10, 20}, {11, 22}, {1234, 5}}),
         "time(s);x(pix);y(pix)\n0,000;10,000000;20,000000\n1,000;11,000000;22,000000\n"
         "2,000;1234,000000;5,000000"},
        {"unit with a point", "Duration: 1.000\nCoefficient: 2\nUnits: c.m", positions({{1, 2}}),
         "time(s);x(c,m);y(c,m)\n0,000;2,000000;4,000000"},
        {"coefficient without units", "Duration: 1.000\nCoefficient: 2", positions({{1, 2}}),
         "time(s);x();y()\n0,000;2,000000;4,000000"},
        {"unreadable coefficient", "Duration: 1.000\nCoefficient: two\nUnits: cm",
         positions({{1, 2}}), "time(s);x(cm);y(cm)\n0,000;0,000000;0,000000"},
        {"no duration", "Version: v2", positions({{1, 2}, {3, 4}}),
         "time(s);x(pix);y(pix)\n0,000;1,000000;2,000000\n0,000;3,000000;4,000000"},
        {"empty track", "Duration: 2.000", {}, "time(s);x(pix);y(pix)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(velt::make_csv_table(c.header + "\n[\n]", c.track), c.table) << c.name;
    }
}

// Entry i of n stands at i * Duration / n, so the last one stays below the Duration: 2 * 1.000 / 3
// is written 0,667.
TEST(CsvTable, TimesSpreadEvenlyOverTheDuration) {
    const Track track = positions({{0, 0}, {0, 0}, {0, 0}});
    EXPECT_EQ(velt::make_csv_table("Duration: 1.000", track),
              "time(s);x(pix);y(pix)\n0,000;0,000000;0,000000\n0,333;0,000000;0,000000\n"
              "0,667;0,000000;0,000000");
}

}  // namespace
