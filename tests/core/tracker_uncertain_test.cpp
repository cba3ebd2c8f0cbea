#include <gtest/gtest.h>

#include <filesystem>

#include "core/tracking/uncertain_report.hpp"
#include "fixtures/read_text.hpp"
#include "fixtures/temp_dir.hpp"

using velt::UncertainStretch;

namespace {

TEST(UncertainReport, PathIsBesideTheDataFile) {
    EXPECT_EQ(velt::uncertain_path("/v/clip.data"), "/v/clip.uncertain.csv");
    EXPECT_EQ(velt::uncertain_path("/v.d/clip.data"), "/v.d/clip.uncertain.csv");
}

TEST(UncertainReport, TextReadsBackAndCounts) {
    const std::vector<UncertainStretch> stretches{{1, 11, 14, "predicted"}, {2, 15, 22, "held"}};
    const std::string text = velt::format_uncertain(stretches);
    EXPECT_EQ(text, "animal,first_frame,last_frame,reason\n1,11,14,predicted\n2,15,22,held\n");
    EXPECT_EQ(velt::parse_uncertain(text), stretches);
    EXPECT_EQ(velt::uncertain_frame_count(stretches), 12);
    EXPECT_EQ(velt::uncertain_summary("/v/clip.avi", stretches),
              "clip.avi: 12 uncertain frames in 2 stretches");
    EXPECT_EQ(velt::uncertain_summary("clip.avi", {}),
              "clip.avi: 0 uncertain frames in 0 stretches");
}

TEST(UncertainReport, WrittenThenRemoved) {
    velt::testing::TempDir dir;
    const std::string data = (dir / "clip.data").string();
    ASSERT_TRUE(velt::write_uncertain(data, {}).ok());
    EXPECT_EQ(velt::testing::read_text(dir / "clip.uncertain.csv"),
              "animal,first_frame,last_frame,reason\n");
    ASSERT_TRUE(velt::remove_uncertain(data).ok());
    EXPECT_FALSE(std::filesystem::exists(dir / "clip.uncertain.csv"));
    EXPECT_TRUE(velt::remove_uncertain(data).ok());
}

}  // namespace
