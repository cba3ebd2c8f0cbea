/*
 * Drives FrameReader with a real video and with a scripted list of statuses. The reader fetches
 * frames ahead of its caller, up to the limit given as its second argument, and next() hands them
 * out in source order. Each reader is gone before the source it reads from, and the scripted tests
 * look at the source's read count only after that.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tracking/frame_reader.hpp"
#include "core/vid/frames.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/video_fixture.hpp"

using velt::FrameReader;
using velt::ReadStatus;
using velt::testing::TempDir;
using velt::testing::TestVideo;
using velt::testing::VideoRecipe;
using velt::testing::write_test_video;

namespace {

// Frames numbered by their first pixel, with the statuses given in order.
class ScriptedSource : public velt::FrameSource {
public:
    explicit ScriptedSource(std::vector<ReadStatus> script) : script_(std::move(script)) {}
    ReadStatus read(cv::Mat& frame) override {
        // Past the end of the script each read answers end, and it still counts as a read.
        const ReadStatus status = reads_ < script_.size() ? script_[reads_] : ReadStatus::end;
        if (status == ReadStatus::frame) {
            frame.create(4, 4, CV_8UC3);
            // The pixel value is the position in the script, not the number of frames so far:
            // empty entries use up a number too. Values above 255 saturate in an 8-bit picture, so
            // only short scripts can tell frames apart.
            frame.setTo(cv::Scalar::all(static_cast<double>(reads_)));
        }
        ++reads_;
        return status;
    }
    size_t reads() const { return reads_; }

private:
    std::vector<ReadStatus> script_;
    size_t reads_ = 0;
};

}  // namespace

TEST(FrameReader, DeliversAVideosFramesInOrderThenTheEndForGood) {
    TempDir dir;
    VideoRecipe recipe;
    recipe.frame_count = 25;
    recipe.blobs.push_back({.start = {5, 5}, .legs = {{{90, 60}, 24}}});
    const TestVideo video = write_test_video(dir / "walk.mkv", recipe);

    cv::VideoCapture capture;
    ASSERT_TRUE(velt::open_video(capture, video.path().string()));
    velt::CaptureSource source(capture);
    FrameReader reader(source, 2);
    for (int i = 0; i < 25; ++i) {
        FrameReader::Item item = reader.next();
        ASSERT_EQ(item.status, ReadStatus::frame) << "frame " << i;
        EXPECT_EQ(cv::norm(item.frame, video.frame(i), cv::NORM_INF), 0.0) << "frame " << i;
        // Handing the memory back must not change frames still to come.
        reader.recycle(std::move(item.frame));
    }
    // The end is repeated for each further call instead of blocking the caller.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(reader.next().status, ReadStatus::end);
}

TEST(FrameReader, PassesEmptyFramesOnAndStopsReadingAtTheEnd) {
    using enum ReadStatus;
    // The frame after the end is a trap: it must never be read or delivered.
    ScriptedSource source({frame, empty, frame, empty, empty, frame, end, frame});
    std::vector<ReadStatus> seen;
    std::vector<int> numbers;
    {
        FrameReader reader(source, 3);
        for (int i = 0; i < 8; ++i) {
            FrameReader::Item item = reader.next();
            seen.push_back(item.status);
            if (item.status == frame) {
                numbers.push_back(item.frame.at<cv::Vec3b>(0, 0)[0]);
            } else {
                EXPECT_TRUE(item.frame.empty());
            }
        }
    }
    // Eight calls meet seven reads, so the eighth answer is the end repeated. The frames stood at
    // script positions 0, 2 and 5.
    EXPECT_EQ(seen, (std::vector<ReadStatus>{frame, empty, frame, empty, empty, frame, end, end}));
    EXPECT_EQ(numbers, (std::vector<int>{0, 2, 5}));
    EXPECT_EQ(source.reads(), 7u) << "nothing is read after the end";
}

TEST(FrameReader, ReadsOnlyAFewFramesAheadAndStopsWhenDestroyed) {
    // The script is far longer than the reader may fetch, so a low read count can only come from
    // the limit and from stopping on destruction.
    std::vector<ReadStatus> endless(100000, ReadStatus::frame);
    ScriptedSource source(endless);
    {
        FrameReader reader(source, 2);
        EXPECT_EQ(reader.next().status, ReadStatus::frame);
    }
    // One taken, two waiting and one more being read when the queue filled.
    EXPECT_LE(source.reads(), 4u);
}
