/*
 * Checks how a video is found for a chosen data file, using real files in a temporary folder
 * because the lookup reads the disk. Success carries the full path of the video, and a missing
 * video comes back as an error result rather than an empty path.
 */
#include "core/track/redirect.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "fixtures/temp_dir.hpp"

using velt::testing::TempDir;

namespace {

void touch(const std::filesystem::path& path) { std::ofstream(path) << "x"; }

}  // namespace

TEST(Redirect, PicksTheVideoBesideTheDataFile) {
    struct Case {
        std::vector<std::string> files;
        std::string chosen;
        std::string expected;  // empty: no video
    };
    const Case cases[] = {
        {{"clip.data", "clip.avi"}, "clip.data", "clip.avi"},
        {{"clip.data", "clip.mp4"}, "clip.data", "clip.mp4"},  // sorts after clip.data
        {{"clip.data", "clip.avi", "clip.mp4"}, "clip.data", "clip.avi"},
        {{"clip.data", "clipper.avi"}, "clip.data", ""},  // another name
        {{"clip.data"}, "clip.data", ""},
        {{"c[1]*.data", "c[1]*.avi", "c1x.avi"}, "c[1]*.data", "c[1]*.avi"},  // no pattern
    };
    for (const auto& c : cases) {
        // A fresh folder per case keeps files of an earlier case, such as clip.avi, from answering
        // a later one that expects no video.
        TempDir dir;
        for (const auto& f : c.files) touch(dir / f);
        auto video = velt::video_for_data((dir / c.chosen).string());
        if (c.expected.empty()) {
            EXPECT_FALSE(video.ok()) << c.files.size();
        } else {
            ASSERT_TRUE(video.ok()) << video.error();
            EXPECT_EQ(*video, (dir / c.expected).string());
        }
    }
}

// The folder name also ends in .data, so only the file name's own ending may decide: the video is
// looked for inside run.data, and clip.avi there is not taken for a data file.
TEST(Redirect, FolderNamedLikeDataFile) {
    TempDir dir;
    std::filesystem::create_directory(dir / "run.data");
    touch(dir / "run.data" / "clip.data");
    touch(dir / "run.data" / "clip.avi");
    auto video = velt::video_for_data((dir / "run.data" / "clip.data").string());
    ASSERT_TRUE(video.ok());
    EXPECT_EQ(*video, (dir / "run.data" / "clip.avi").string());
    EXPECT_FALSE(velt::is_data_path((dir / "run.data" / "clip.avi").string()));
    EXPECT_TRUE(velt::is_data_path("clip.data"));
}
