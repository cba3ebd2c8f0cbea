// The light of a frame against its floor: a lamp's gain, an exposure step and
// a slow gradient over the picture are measured in spite of an animal and a
// hand in the frame, and a floor put under that light matches the frame.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "core/vid/frame_light.hpp"
#include "fixtures/video_fixture.hpp"

namespace {

struct LightCase {
    std::string name;
    double gain;      // over the whole picture
    double step;      // grey levels added everywhere
    double gradient;  // relative change from the left edge to the right one
    bool hand;        // a large light patch over a corner of the picture
};

// The floor under `light_case`, with a dark animal and perhaps a hand.
cv::Mat lit(const cv::Mat& floor, const LightCase& c, cv::Mat& undisturbed) {
    cv::Mat level(floor.size(), CV_32F);
    for (int x = 0; x < floor.cols; ++x) {
        const double across = c.gain * (1.0 + c.gradient * (x / double(floor.cols) - 0.5));
        level.col(x).setTo(across);
    }
    cv::Mat f;
    floor.convertTo(f, CV_32F);
    cv::Mat frame = f.mul(level) + c.step;
    frame.convertTo(undisturbed, CV_8U);
    undisturbed.copyTo(frame);
    cv::circle(frame, {200, 90}, 7, cv::Scalar(35), cv::FILLED);
    if (c.hand) cv::rectangle(frame, cv::Rect(0, 0, 90, 70), cv::Scalar(215), cv::FILLED);
    return frame;
}

TEST(FrameLight, MeasuresTheLightInSpiteOfAnimalAndHand) {
    cv::Mat floor;
    cv::cvtColor(velt::testing::textured_background({320, 240}, 7), floor, cv::COLOR_BGR2GRAY);
    const std::vector<LightCase> cases = {
        {"steady", 1.0, 0.0, 0.0, false},
        {"lamp at 87 per cent", 0.87, 0.0, 0.0, false},
        {"exposure up 18", 1.0, 18.0, 0.0, true},
        {"exposure down 15", 1.0, -15.0, 0.0, false},
        {"gradient of 12 per cent", 1.0, 0.0, 0.12, true},
        {"lamp, step and gradient", 0.9, 12.0, 0.1, true},
    };
    const velt::LightCells cells(floor.size());
    cv::Mat small;
    cv::Mat floor_small;
    cells.sparse(floor, floor_small);
    for (const LightCase& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat truth;
        const cv::Mat frame = lit(floor, c, truth);
        cells.sparse(frame, small);
        const velt::FrameLight light = cells.measure(small, floor_small, {});
        cv::Mat modelled;
        cells.apply(floor, light, 0.0, modelled);
        // Away from the hand, the floor under the measured light is the lit
        // floor within the grid's steps of the gradient.
        const cv::Rect open(100, 80, 220, 160);
        cv::Mat error;
        cv::absdiff(modelled(open), truth(open), error);
        EXPECT_LE(cv::mean(error)[0], 1.5);
        double worst = 0.0;
        cv::minMaxLoc(error, nullptr, &worst);
        EXPECT_LE(worst, 5.0);
        // Removing the light again gives back the floor.
        cv::Mat back;
        cells.remove(modelled, light, back);
        cv::absdiff(back(open), floor(open), error);
        EXPECT_LE(cv::mean(error)[0], 1.0);
    }
}

// How far a frame lies outside a plane under a light, worked out in fixed
// point, is the exact value within one grey level, saturated at both ends:
// pictures of odd widths, slopes from a half to two, and shifts far past
// black and white.
TEST(FrameLight, ExcessMatchesTheExactValueToOneLevel) {
    cv::RNG random(5);
    for (const cv::Size size : {cv::Size(1, 1), cv::Size(17, 3), cv::Size(333, 201)}) {
        cv::Mat plane(size, CV_8UC1);
        cv::Mat frame(size, CV_8UC1);
        random.fill(plane, cv::RNG::UNIFORM, 0, 256);
        random.fill(frame, cv::RNG::UNIFORM, 0, 256);
        const velt::LightCells cells(size, 64);
        for (const double a : {0.5, 1.0, 1.37, 2.0}) {
            for (const double b : {-300.0, -12.3, 0.0, 7.6, 300.0}) {
                const double margin = 4.0;
                velt::FrameLight light;
                light.a = a;
                light.b = b;
                cv::Mat below;
                cv::Mat above;
                cells.excess_below(plane, frame, light, margin, below);
                cells.excess_above(plane, frame, light, margin, above);
                int worst = 0;
                for (int y = 0; y < size.height; ++y) {
                    for (int x = 0; x < size.width; ++x) {
                        const double lit = a * plane.at<std::uint8_t>(y, x) + b;
                        const double f = frame.at<std::uint8_t>(y, x);
                        const int exact_below = cv::saturate_cast<std::uint8_t>(lit - margin - f);
                        const int exact_above = cv::saturate_cast<std::uint8_t>(f - lit - margin);
                        worst =
                            std::max({worst, std::abs(below.at<std::uint8_t>(y, x) - exact_below),
                                      std::abs(above.at<std::uint8_t>(y, x) - exact_above)});
                    }
                }
                EXPECT_LE(worst, 1) << size << " a " << a << " b " << b;
            }
        }
    }
}

}  // namespace
