// The automatic background's reference of each frame: how far a pixel stands
// out of the floor's range, on the animals' side. A hand that reaches in over
// the picture's edge is left out while the animal stands out elsewhere, and
// so are its fingers as it withdraws, for a few frames after it was last
// seen large; a stretch of the video read on its own gives the same
// references as the whole run once it has read its lead.

#include <gtest/gtest.h>

#include <memory>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "core/tracking/auto_reference.hpp"

namespace {

const cv::Size picture(320, 240);
const cv::Point animal_at(60, 60);

std::shared_ptr<const velt::AutoBackground> lighter_animals_on_grey() {
    auto model = std::make_shared<velt::AutoBackground>();
    model->floor = cv::Mat(picture, CV_8UC1, cv::Scalar(120));
    model->low = cv::Mat(picture, CV_8UC1, cv::Scalar(110));
    model->high = cv::Mat(picture, CV_8UC1, cv::Scalar(130));
    model->contrast = velt::AnimalContrast::lighter;
    model->typical_mark = 40.0;
    return model;
}

enum class Hand { none, whole, fingers };

// The floor with a light animal, and a hand reaching in from the bottom
// edge (a tenth of the picture) or only two of its fingers (each far
// smaller than a hundredth of the picture).
cv::Mat frame_with(Hand hand, bool animal = true) {
    cv::Mat frame(picture, CV_8UC1, cv::Scalar(120));
    if (animal) cv::circle(frame, animal_at, 6, cv::Scalar(170), cv::FILLED);
    if (hand == Hand::whole)
        cv::rectangle(frame, cv::Rect(100, 160, 120, 80), cv::Scalar(200), cv::FILLED);
    if (hand == Hand::fingers) {
        cv::rectangle(frame, cv::Rect(122, 224, 6, 16), cv::Scalar(200), cv::FILLED);
        cv::rectangle(frame, cv::Rect(172, 224, 6, 16), cv::Scalar(200), cv::FILLED);
    }
    return frame;
}

// How far the frame stands out of its reference at the finger and at the
// animal.
struct Standing {
    int finger = 0;
    int animal = 0;
};

Standing standing_of(velt::AutoReference& reference, const cv::Mat& frame) {
    const velt::Result<const cv::Mat*> found = reference.reference_for(frame);
    EXPECT_TRUE(found.ok());
    cv::Mat difference;
    cv::absdiff(frame, **found, difference);
    return {difference.at<std::uint8_t>(232, 125), difference.at<std::uint8_t>(animal_at)};
}

TEST(AutoReference, LeavesOutAHandAndItsFingersForAFewFrames) {
    velt::AutoReference reference(lighter_animals_on_grey());
    for (int i = 0; i < 3; ++i) {
        const Standing s = standing_of(reference, frame_with(Hand::whole));
        EXPECT_EQ(s.finger, 0) << "the hand, frame " << i;
        EXPECT_GT(s.animal, 20) << "frame " << i;
    }
    // Withdrawing: only fingers are left at the edge, where the hand was.
    for (int i = 0; i < 3; ++i) {
        const Standing s = standing_of(reference, frame_with(Hand::fingers));
        EXPECT_EQ(s.finger, 0) << "fingers, frame " << i;
        EXPECT_GT(s.animal, 20);
    }
    // Long after the hand left, something that small at the edge counts
    // like anything else that stands out.
    for (int64_t i = 0; i < reference.lead(); ++i) standing_of(reference, frame_with(Hand::none));
    const Standing later = standing_of(reference, frame_with(Hand::fingers));
    EXPECT_GT(later.finger, 20);
    EXPECT_GT(later.animal, 20);
}

TEST(AutoReference, KeepsAHandThatHoldsTheOnlyThingStandingOut) {
    // Nothing else stands out: the animal may still be in the hand.
    velt::AutoReference reference(lighter_animals_on_grey());
    const Standing s = standing_of(reference, frame_with(Hand::whole, false));
    EXPECT_GT(s.finger, 20);
}

TEST(AutoReference, AStretchAfterItsLeadGivesTheWholeRunsReferences) {
    const auto model = lighter_animals_on_grey();
    std::vector<cv::Mat> frames;
    for (int i = 0; i < 4; ++i) frames.push_back(frame_with(Hand::whole));
    for (int i = 0; i < 6; ++i) frames.push_back(frame_with(Hand::fingers));
    for (int i = 0; i < 20; ++i)
        frames.push_back(frame_with(i % 3 == 0 ? Hand::fingers : Hand::none));

    velt::AutoReference whole(model);
    std::vector<cv::Mat> sequential;
    for (const cv::Mat& frame : frames)
        sequential.push_back((*whole.reference_for(frame))->clone());

    const int64_t lead = whole.lead();
    ASSERT_GT(lead, 0);
    for (const int64_t begin : {int64_t{5}, int64_t{12}, lead + 3}) {
        SCOPED_TRACE(begin);
        const std::unique_ptr<velt::FrameReference> stretch = whole.for_stretch(0);
        ASSERT_NE(stretch, nullptr);
        for (int64_t i = std::max<int64_t>(0, begin - lead);
             i < static_cast<int64_t>(frames.size()); ++i) {
            const cv::Mat& got = **stretch->reference_for(frames[static_cast<size_t>(i)]);
            if (i < begin) continue;
            EXPECT_EQ(cv::norm(got, sequential[static_cast<size_t>(i)], cv::NORM_INF), 0.0)
                << "frame " << i;
        }
    }
}

}  // namespace
