// The differential tracker's reference frames and how many it keeps.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <opencv2/core.hpp>
#include <string>

#include "core/tracking/reference_ring.hpp"

namespace {

// A 1 x 1 frame holding its own number, so a reference tells which it is.
cv::Mat numbered(int64_t index) { return cv::Mat(1, 1, CV_32SC1, cv::Scalar(double(index))); }

struct RingCase {
    const char* name;
    int64_t buffer;
    int64_t frames;    // frames fed
    int64_t promised;  // the video's frame count, 0 when unknown
    size_t max_held;
    int64_t fails_at = -1;  // index of the first frame without its reference
};

const RingCase ring_cases[] = {
    // A buffer larger than the video: every frame's reference is the first,
    // the only frame kept (every frame was kept before).
    {"BufferBeyondTheVideo", 1000, 30, 30, 1},
    {"BufferBeyondTheVideoAndItsSlack", 60, 40, 40, 1},
    // A buffer as long as the video: frames too close to the end to be
    // anyone's reference are not kept.
    {"BufferAsLongAsTheVideo", 30, 30, 30, 18},
    {"BufferInsideTheVideo", 60, 200, 200, 60},
    {"BufferOfOne", 1, 20, 20, 0},
    {"UnknownLength", 5, 100, 0, 5},
    {"UnknownLengthLargeBuffer", 1000, 50, 0, 50},
    // A damaged header's count that no video has is no count at all.
    {"AbsurdCount", 5, 100, INT64_MAX, 5},
    // A header a few frames short: the slack keeps the references.
    {"HeaderShortWithinTheSlack", 20, 60, 50, 20},
    // Far longer than promised: the run fails rather than compare a frame
    // with the wrong one.
    {"HeaderFarTooShort", 10, 200, 50, 10, 69},
};

class ReferenceRingTest : public ::testing::TestWithParam<RingCase> {};

}  // namespace

TEST_P(ReferenceRingTest, GivesTheFrameBufferMinusOneEarlierKeepingNoMoreThanNeeded) {
    const RingCase& c = GetParam();
    velt::ReferenceRing ring(c.buffer, c.promised);
    size_t max_held = 0;
    for (int64_t i = 0; i < c.frames; ++i) {
        const cv::Mat frame = numbered(i);
        const velt::Result<const cv::Mat*> reference = ring.reference_for(frame);
        max_held = std::max(max_held, ring.held());
        if (i == c.fails_at) {
            ASSERT_FALSE(reference.ok()) << "frame " << i;
            EXPECT_EQ(reference.error(),
                      "the video has more frames than the " + std::to_string(c.promised) +
                          " it promises, and frame " + std::to_string(i - c.buffer + 2) +
                          ", the reference of frame " + std::to_string(i + 1) + ", was not kept");
            break;
        }
        ASSERT_TRUE(reference.ok()) << "frame " << i << ": " << reference.error();
        const int64_t expected = std::max<int64_t>(0, i - (c.buffer - 1));
        EXPECT_EQ((*reference)->at<int32_t>(0, 0), expected) << "frame " << i;
    }
    EXPECT_EQ(max_held, c.max_held);
    if (c.fails_at < 0) {
        EXPECT_LE(max_held, static_cast<size_t>(std::min(c.buffer, c.frames)));
    }
}

INSTANTIATE_TEST_SUITE_P(Rings, ReferenceRingTest, ::testing::ValuesIn(ring_cases),
                         [](const auto& info) { return std::string(info.param.name); });
