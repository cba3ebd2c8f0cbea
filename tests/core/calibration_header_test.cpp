/*
 * Follows a calibration from typed text to the header of a data file. The first two suites check
 * the typed length and units, the header tests check where with_calibration puts its two lines and
 * read some results back, and the last tests hand a calibration over through carry_calibration and
 * take_carried_calibration. That hand-over is state shared within the process, so a test that
 * carries a value must also take it.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/app/restart.hpp"
#include "core/track/calibration.hpp"
#include "core/track/data_file.hpp"

namespace {

struct LengthCase {
    const char* typed;
    bool accepted;
    // Compared only for accepted rows; refused rows put 0 here.
    double length;
};

class CalibrationLength : public testing::TestWithParam<LengthCase> {};

TEST_P(CalibrationLength, OnlySaneLengthsAreTaken) {
    const LengthCase& c = GetParam();
    const auto length = velt::calibration_length(c.typed);
    // Stops on a mismatch, because the branches below read either the value or the error, and only
    // one of them exists.
    ASSERT_EQ(length.ok(), c.accepted) << "typed \"" << c.typed << "\"";
    if (c.accepted) {
        EXPECT_DOUBLE_EQ(*length, c.length);
    } else {
        // The message tells the range, so that the user knows what to type.
        EXPECT_NE(length.error().find("above 0 and at most 1000000"), std::string::npos)
            << length.error();
        // The refusal must also quote the input exactly as typed; for empty input that is a bare
        // pair of quotes.
        EXPECT_NE(length.error().find(std::string("\"") + c.typed + "\""), std::string::npos)
            << length.error();
    }
}

// The upper limit belongs to the range and the lower does not: 1000000 is taken, 1000000.5 and 0
// are not. "0,5" must be refused as a whole, not read as 0 up to the comma.
INSTANTIATE_TEST_SUITE_P(Typed, CalibrationLength,
                         testing::Values(LengthCase{"10", true, 10.0},
                                         LengthCase{" 2.5 ", true, 2.5},
                                         LengthCase{"0.001", true, 0.001},
                                         LengthCase{"1000000", true, 1000000.0},
                                         LengthCase{"1000000.5", false, 0},
                                         LengthCase{"1e9", false, 0}, LengthCase{"0", false, 0},
                                         LengthCase{"-3", false, 0}, LengthCase{"ten", false, 0},
                                         LengthCase{"", false, 0}, LengthCase{"0,5", false, 0},
                                         LengthCase{"inf", false, 0}, LengthCase{"nan", false, 0}));

struct UnitsCase {
    const char* typed;
    const char* taken;    // null when refused
    const char* message;  // a part of the refusal
};

class CalibrationUnits : public testing::TestWithParam<UnitsCase> {};

TEST_P(CalibrationUnits, OnlyNamedUnitsAreTaken) {
    const UnitsCase& c = GetParam();
    const auto units = velt::calibration_units(c.typed);
    // A null taken doubles as the expectation of a refusal, so one field holds both the outcome
    // and the value.
    ASSERT_EQ(units.ok(), c.taken != nullptr) << "typed \"" << c.typed << "\"";
    if (c.taken) {
        EXPECT_EQ(*units, c.taken);
    } else {
        EXPECT_NE(units.error().find(c.message), std::string::npos) << units.error();
    }
}

// Whitespace is trimmed at the ends before the test for emptiness, while the space inside "body
// lengths" stays. The units end up in a "Units: cm" header line, where a line break would start
// another line.
INSTANTIATE_TEST_SUITE_P(Typed, CalibrationUnits,
                         testing::Values(UnitsCase{"cm", "cm", nullptr},
                                         UnitsCase{" mm\t", "mm", nullptr},
                                         UnitsCase{"body lengths", "body lengths", nullptr},
                                         UnitsCase{"", nullptr, "name of the units"},
                                         UnitsCase{"   ", nullptr, "name of the units"},
                                         UnitsCase{"\t\r", nullptr, "name of the units"},
                                         UnitsCase{"a: b", nullptr, "colon"},
                                         UnitsCase{"c\nm", nullptr, "line break"}));

// Starts with a line break and ends without one, so it can follow a header directly, and two
// copies in a row form two separate blocks.
const std::string track = "\n[\n0: 1 2 0.500\n1: 3 4 0.250\n]";

TEST(CalibrationHeader, AnUncalibratedFileGetsTheLinesATrackerWrites) {
    const std::string text =
        "Frames: 2\nDuration: 0.080\nVersion: v2\nFormat: {frame_n}: {x} {y} {delta, f3}" + track;
    // The new lines go right before Version, and the factor is written with six decimals: 0.05
    // becomes 0.050000.
    const std::string written = velt::with_calibration(text, 0.05, "cm");
    EXPECT_EQ(written,
              "Frames: 2\nDuration: 0.080\nCoefficient: 0.050000\nUnits: cm\nVersion: v2\n"
              "Format: {frame_n}: {x} {y} {delta, f3}" +
                  track);
    const velt::Calibration read = velt::calibration(written);
    EXPECT_DOUBLE_EQ(read.factor, 0.05);
    EXPECT_EQ(read.unit, "cm");
}

TEST(CalibrationHeader, AnOlderCalibrationIsReplacedNotRepeated) {
    const std::string text =
        "Frames: 2\nDuration: 0.080\nCoefficient: 2.000000\nUnits: mm\nVersion: v2-m\n"
        "Format: {frame_n}: {x} {y} {delta, f3}\nAnimals: 2" +
        track + track;
    // The old pair of lines must go, or the header would hold two coefficients. Everything else,
    // both blocks included, has to stay the same.
    const std::string written = velt::with_calibration(text, 0.125, "m");
    EXPECT_EQ(written,
              "Frames: 2\nDuration: 0.080\nCoefficient: 0.125000\nUnits: m\nVersion: v2-m\n"
              "Format: {frame_n}: {x} {y} {delta, f3}\nAnimals: 2" +
                  track + track);
    EXPECT_EQ(velt::animal_count(written), 2);
}

TEST(CalibrationHeader, EmptyUnitsRemoveTheCalibration) {
    const std::string text = "Frames: 2\nCoefficient: 2.000000\nUnits: mm\nVersion: v2" + track;
    // With empty units the factor 0.5 is not written at all, and the file reads as pixels again.
    const std::string written = velt::with_calibration(text, 0.5, "");
    EXPECT_EQ(written, "Frames: 2\nVersion: v2" + track);
    EXPECT_EQ(velt::calibration(written).unit, "pix");
}

TEST(CalibrationHeader, AHeaderWithoutVersionTakesTheLinesAtItsEnd) {
    // There is no Version line to go before, so the pair lands after the last header line, still
    // ahead of the block.
    const std::string written = velt::with_calibration("Frames: 2" + track, 1.5, "cm");
    EXPECT_EQ(written, "Frames: 2\nCoefficient: 1.500000\nUnits: cm" + track);
}

TEST(CarriedCalibration, ReadsBackExactlyOnce) {
    // The comparison below is exact, so the hand-over must keep the full double; six decimals, as
    // in the header, would leave 0.033333.
    const double coefficient = 0.1 / 3.0;  // no short decimal form
    velt::carry_calibration({coefficient, "mm"});
    const auto carried = velt::take_carried_calibration();
    ASSERT_TRUE(carried.has_value());
    EXPECT_EQ(carried->coefficient, coefficient);
    EXPECT_EQ(carried->units, "mm");
    // The first take empties the store, so the calibration cannot be applied a second time.
    EXPECT_FALSE(velt::take_carried_calibration().has_value());
}

TEST(CarriedCalibration, NothingCarriedReadsAsNone) {
    // Passes only while no earlier test in the same process has left a calibration untaken.
    EXPECT_FALSE(velt::take_carried_calibration().has_value());
}

}  // namespace
