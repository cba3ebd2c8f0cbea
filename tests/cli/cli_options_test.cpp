/*
 * Checks how a list of arguments becomes a CliOptions value or an error message, using video names
 * that are plain strings with no files behind them. Accepted lists are compared field by field,
 * first with the defaults and then with options set in both spellings. Refused lists go through a
 * table that pairs the arguments with a part of the expected message. The tests share no state, so
 * they can run in any order.
 */
#include "cli/cli_options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/track/coordinate.hpp"

using velt::cli::CliOptions;
using velt::cli::Method;
using velt::cli::parse_cli;

namespace {

// The vector parameter lets a test pass a bare braced list of strings.
velt::Result<CliOptions> parse(std::vector<std::string> args) { return parse_cli(args); }

struct RefusedCase {
    std::vector<std::string> args;
    const char* says;  // part of the message
};

}  // namespace

TEST(CliOptions, DefaultsAreThoseOfTheProcessingForm) {
    auto options = parse({"a.avi", "b.mp4"});
    ASSERT_TRUE(options.ok()) << options.error();
    EXPECT_EQ(options->method, Method::absolute);
    EXPECT_EQ(options->params.fraction, 0.25);
    EXPECT_EQ(options->params.blur, 5);
    EXPECT_EQ(options->params.buffer, 60);
    EXPECT_EQ(options->params.coord_template, velt::default_template);
    EXPECT_TRUE(options->units.empty());
    EXPECT_EQ(options->jobs, 1);
    EXPECT_FALSE(options->quiet);
    EXPECT_FALSE(options->verbose);
    EXPECT_FALSE(options->help);
    EXPECT_EQ(options->videos, (std::vector<std::string>{"a.avi", "b.mp4"}));
}

TEST(CliOptions, EveryOptionTakesItsValueSeparateOrAfterEquals) {
    // Spaced and joined values are mixed on purpose in one list. Everything after "--" is a video,
    // so "--odd-name.avi" is not looked up as an option.
    auto options =
        parse({"--method", "differential", "--threshold=0.4", "--blur", "7", "--buffer=30",
               "--format", "{frame_n} {x} {y}", "--units", "cm", "--coefficient=0.25", "--jobs",
               "3", "-q", "--verbose", "trial 1.avi", "--", "--odd-name.avi"});
    ASSERT_TRUE(options.ok()) << options.error();
    EXPECT_EQ(options->method, Method::differential);
    // 0.4 has no exact binary form, so this equality holds only if the parser rounds to the same
    // double as the compiler does for the literal.
    EXPECT_EQ(options->params.fraction, 0.4);
    EXPECT_EQ(options->params.blur, 7);
    EXPECT_EQ(options->params.buffer, 30);
    EXPECT_EQ(options->params.coord_template, "{frame_n} {x} {y}");
    EXPECT_EQ(options->units, "cm");
    EXPECT_EQ(options->coefficient, 0.25);
    EXPECT_EQ(options->jobs, 3);
    EXPECT_TRUE(options->quiet);
    EXPECT_TRUE(options->verbose);
    EXPECT_EQ(options->videos, (std::vector<std::string>{"trial 1.avi", "--odd-name.avi"}));
}

TEST(CliOptions, HelpNeedsNoVideo) {
    for (const char* flag : {"--help", "-h"}) {
        // The list holds no video, which without the help flag would be refused with "no video".
        auto options = parse({flag});
        ASSERT_TRUE(options.ok()) << flag << ": " << options.error();
        EXPECT_TRUE(options->help);
    }
}

TEST(CliOptions, RefusesWhatATrackerCannotRunWith) {
    // Numeric rows sit just outside their range, such as 0 and 10001 for a blur of 1 to 10000.
    // "nan" needs its own row because it compares false with both bounds, so a plain check for too
    // small or too large would let it pass. --units and --coefficient are refused when one comes
    // without the other.
    const RefusedCase cases[] = {
        {{}, "no video"},
        {{"--quiet"}, "no video"},
        {{"--blur", "0", "a.avi"}, "--blur: Blur radius must be a whole number from 1 to 10000"},
        {{"--blur", "five", "a.avi"}, "--blur: Blur radius must be a whole number from 1 to 10000"},
        {{"--blur=10001", "a.avi"}, "--blur: Blur radius must be a whole number from 1 to 10000"},
        {{"--buffer", "0", "a.avi"}, "--buffer: Buffer size must be a whole number from 1 to 1000"},
        {{"--buffer", "1001", "a.avi"},
         "--buffer: Buffer size must be a whole number from 1 to 1000"},
        {{"--jobs", "0", "a.avi"}, "--jobs: Jobs must be a whole number from 1 to 64"},
        {{"--jobs=65", "a.avi"}, "--jobs: Jobs must be a whole number from 1 to 64"},
        {{"--threshold", "x", "a.avi"}, "--threshold"},
        {{"--threshold", "nan", "a.avi"}, "--threshold"},
        {{"--threshold", "25", "a.avi"},
         "--threshold: Threshold must be a number from 0 to 1 (0.25 for 25 %)"},
        {{"--threshold=-0.5", "a.avi"}, "--threshold: Threshold must be a number from 0 to 1"},
        {{"--method", "relative", "a.avi"}, "--method"},
        {{"--format", "{x} ({y}", "a.avi"}, "cannot be read back"},
        {{"--units", "mm", "a.avi"}, "--coefficient"},
        {{"--coefficient", "0.5", "a.avi"}, "--units"},
        {{"--speed", "2", "a.avi"}, "unknown option --speed"},
        {{"a.avi", "--blur"}, "--blur needs a value"},
    };
    for (const auto& c : cases) {
        auto options = parse(c.args);
        std::string joined;
        for (const auto& arg : c.args) joined += arg + " ";
        // Stops here if the list was accepted, since the next check reads the error, which only a
        // refused list has.
        ASSERT_FALSE(options.ok()) << joined;
        EXPECT_NE(options.error().find(c.says), std::string::npos)
            << joined << "-> " << options.error();
    }
}

TEST(CliOptions, UsageNamesEveryOptionAndTheExitStatuses) {
    const std::string usage = velt::cli::usage_text();
    // Each part is searched for on its own, so the layout and order of the usage text may change
    // freely, but an option dropped from it fails with its name.
    for (const char* part : {"--method", "--threshold", "--blur", "--buffer", "--format", "--units",
                             "--coefficient", "--jobs", "--quiet", "--verbose", "--help",
                             "Exit status", "{frame_n}: {x} {y} {delta, f3}"}) {
        EXPECT_NE(usage.find(part), std::string::npos) << part;
    }
}
