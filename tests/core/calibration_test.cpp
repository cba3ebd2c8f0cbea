/*
 * Checks which factor and unit calibration reads from a data file's text, one table row per kind
 * of header, from complete to missing or malformed.
 */
#include "core/track/calibration.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct CalibrationCase {
    std::string name;
    std::string data_text;
    double factor;
    std::string unit;
};

TEST(Calibration, FactorAndUnitOfTheHeader) {
    // Without a coefficient the result is 1 and "pix", even if units are given. A coefficient that
    // is present is used as it stands: alone it leaves the unit empty, and "two" gives 0, not 1.
    // Reading stops at the first "[".
    const std::vector<CalibrationCase> cases = {
        {"calibrated", "Frames: 3\nCoefficient: 0.250000\nUnits: cm\nVersion: v2\n[\n]", 0.25,
         "cm"},
        {"no header values", "Frames: 3\nVersion: v2\n[\n1: 2 3\n]", 1.0, "pix"},
        {"empty text", "", 1.0, "pix"},
        {"units without a coefficient", "Units: cm\n[\n]", 1.0, "pix"},
        {"coefficient without units", "Coefficient: 2\n[\n]", 2.0, ""},
        {"coefficient that does not parse", "Coefficient: two\nUnits: mm", 0.0, "mm"},
        {"zero coefficient", "Coefficient: 0.000000\nUnits: mm", 0.0, "mm"},
        {"calibrated in pixels", "Coefficient: 0.5\nUnits: pix", 0.5, "pix"},
        {"carriage returns", "Coefficient: 0.5\r\nUnits: cm\r\n[\r\n]", 0.5, "cm"},
        {"values inside a block are no header", "Frames: 1\n[\nCoefficient: 3\nUnits: m\n]", 1.0,
         "pix"},
    };
    for (const auto& c : cases) {
        const velt::Calibration found = velt::calibration(c.data_text);
        EXPECT_DOUBLE_EQ(found.factor, c.factor) << c.name;
        EXPECT_EQ(found.unit, c.unit) << c.name;
    }
}

}  // namespace
