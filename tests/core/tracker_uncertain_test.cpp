/*
 * Checks the list of uncertain stretches kept beside a data file: its path, its CSV text, the
 * frame counts and summary drawn from it, and writing and removing the file. A stretch includes
 * both its first and its last frame. Most cases need no disk; only the last test uses a temporary
 * directory.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>

#include "core/tracking/uncertain_report.hpp"
#include "fixtures/read_text.hpp"
#include "fixtures/temp_dir.hpp"

using velt::UncertainStretch;

namespace {

TEST(UncertainReport, PathIsBesideTheDataFile) {
    EXPECT_EQ(velt::uncertain_path("/v/clip.data"), "/v/clip.uncertain.csv");
    // The dot in the directory name must survive: only the file's own extension is replaced.
    EXPECT_EQ(velt::uncertain_path("/v.d/clip.data"), "/v.d/clip.uncertain.csv");
}

TEST(UncertainReport, TextReadsBackAndCounts) {
    const std::vector<UncertainStretch> stretches{{1, 11, 14, "predicted"}, {2, 15, 22, "held"}};
    const std::string text = velt::format_uncertain(stretches);
    EXPECT_EQ(text, "animal,first_frame,last_frame,reason\n1,11,14,predicted\n2,15,22,held\n");
    EXPECT_EQ(velt::parse_uncertain(text), stretches);
    // Frames 11 to 14 are 4 and frames 15 to 22 are 8, which makes 12.
    EXPECT_EQ(velt::uncertain_frame_count(stretches), 12);
    // The summary names the video without its directory.
    EXPECT_EQ(velt::uncertain_summary("/v/clip.avi", stretches),
              "clip.avi: 12 uncertain frames in 2 stretches");
    EXPECT_EQ(velt::uncertain_summary("clip.avi", {}),
              "clip.avi: 0 uncertain frames in 0 stretches");
}

// A list edited by hand may hold any number. What is no stretch (an animal
// or a frame below 1, an end before its start, an end at the largest number,
// which no frame follows) is skipped, and a count too large to hold stops
// at the largest number.
TEST(UncertainReport, NumbersNearTheLargestAreReadSafely) {
    constexpr int64_t largest = std::numeric_limits<int64_t>::max();
    // The end in the last row is one above the largest int64_t, so it cannot be held and the row
    // is dropped.
    const std::string text =
        "animal,first_frame,last_frame,reason\n"
        "1,9223372036854775806,9223372036854775807,held\n"
        "1,1,9223372036854775806,predicted\n"
        "2,2,9223372036854775806,predicted\n"
        "0,5,6,held\n"
        "3,-9223372036854775808,4,held\n"
        "3,9,4,held\n"
        "3,9223372036854775806,9223372036854775806,held\n"
        "4,1,9223372036854775808,held\n";
    const std::vector<UncertainStretch> stretches = velt::parse_uncertain(text);
    const std::vector<UncertainStretch> expected{{1, 1, largest - 1, "predicted"},
                                                 {2, 2, largest - 1, "predicted"},
                                                 {3, largest - 1, largest - 1, "held"}};
    EXPECT_EQ(stretches, expected);
    for (const UncertainStretch& s : stretches) {
        EXPECT_LT(s.last_frame, largest) << "the frame after the stretch exists";
    }
    // The three stretches hold largest - 1, largest - 2 and 1 frames. A plain sum would overflow,
    // so the count stays at the largest number.
    EXPECT_EQ(velt::uncertain_frame_count(stretches), largest);
    EXPECT_EQ(velt::uncertain_frame_count({expected[2]}), 1);
    EXPECT_EQ(velt::uncertain_summary("clip.avi", stretches),
              "clip.avi: 9223372036854775807 uncertain frames in 3 stretches");
}

TEST(UncertainReport, WrittenThenRemoved) {
    velt::testing::TempDir dir;
    const std::string data = (dir / "clip.data").string();
    // An empty list still writes a file with just the header, so a report without stretches
    // differs from no report.
    ASSERT_TRUE(velt::write_uncertain(data, {}).ok());
    EXPECT_EQ(velt::testing::read_text(dir / "clip.uncertain.csv"),
              "animal,first_frame,last_frame,reason\n");
    ASSERT_TRUE(velt::remove_uncertain(data).ok());
    EXPECT_FALSE(std::filesystem::exists(dir / "clip.uncertain.csv"));
    // Removing a report that is already gone counts as success.
    EXPECT_TRUE(velt::remove_uncertain(data).ok());
}

}  // namespace
