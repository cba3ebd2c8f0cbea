/*
 * Checks the limits that blur, buffer and coordinate template must keep, first each on its own and
 * then together through check_params. The first three tests walk a table of inputs with the
 * expected verdict, and for a refused input they look at the error text too.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/tracking/tracking_params.hpp"

namespace {

// The value is 64 bits wide so that a case such as 2^40 reaches the check whole.
struct NumberCase {
    int64_t value;
    bool accepted;
};

struct TemplateCase {
    const char* text;
    bool accepted;
};

}  // namespace

TEST(TrackerParams, BlurMustBeAUsableBoxSide) {
    const NumberCase cases[] = {{-1, false},
                                {0, false},
                                {1, true},
                                {5, true},
                                {10000, true},
                                {10001, false},
                                {int64_t{1} << 40, false}};
    for (const auto& c : cases) {
        const velt::Status status = velt::check_blur(c.value);
        EXPECT_EQ(status.ok(), c.accepted) << c.value;
        if (!c.accepted) {
            EXPECT_EQ(status.error(), "Blur radius must be a whole number from 1 to 10000");
        }
    }
}

TEST(TrackerParams, BufferHoldsTheCurrentFrameAndAtMostAThousand) {
    const NumberCase cases[] = {{-5, false},
                                {0, false},
                                {1, true},
                                {60, true},
                                {1000, true},
                                {1001, false},
                                {int64_t{1} << 40, false}};
    for (const auto& c : cases) {
        const velt::Status status = velt::check_buffer(c.value);
        EXPECT_EQ(status.ok(), c.accepted) << c.value;
        if (!c.accepted) {
            EXPECT_EQ(status.error(), "Buffer size must be a whole number from 1 to 1000");
        }
    }
}

TEST(TrackerParams, TemplateMustReadBack) {
    // Plain text without placeholders passes. The refused templates hold an unclosed parenthesis,
    // an unclosed bracket, and a star followed by a plus.
    const TemplateCase cases[] = {{"{frame_n}: {x} {y} {delta, f3}", true},
                                  {"{y} only", true},
                                  {"no placeholders at all", true},
                                  {"{x} ({y}", false},
                                  {"[{x}", false},
                                  {"{x}*+{y}", false}};
    for (const auto& c : cases) {
        const velt::Status status = velt::check_template(c.text);
        EXPECT_EQ(status.ok(), c.accepted) << c.text;
        if (!c.accepted) {
            // The message has to quote the refused template.
            EXPECT_NE(status.error().find(c.text), std::string::npos) << status.error();
        }
    }
}

TEST(TrackerParams, BufferCountsOnlyForTheDifferentialTracker) {
    velt::TrackerParams params;
    params.buffer = 0;
    // A buffer of 0 lies below the smallest allowed value, so only the second argument decides
    // here: false leaves the buffer unchecked, true refuses it.
    EXPECT_TRUE(velt::check_params(params, false).ok());
    EXPECT_FALSE(velt::check_params(params, true).ok());
    // With the buffer valid again, blur 0 is the only fault left. In the same way blur goes back
    // to 3 before the template is broken.
    params.buffer = 2;
    params.blur = 0;
    EXPECT_FALSE(velt::check_params(params, false).ok());
    params.blur = 3;
    params.coord_template = "(";
    EXPECT_FALSE(velt::check_params(params, true).ok());
}
