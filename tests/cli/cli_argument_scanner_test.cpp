/*
 * Checks how the argument scanner walks a command line from left to right and hands each part on.
 * Options are described by a table of names, number of values and handler, and everything else
 * goes to the operand callback. The handlers here append to one string, so a case compares both
 * what was received and in which order. A scan stops at its first error, and what was handed on
 * before it stays in the string.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/argument_scanner.hpp"

namespace velt::cli {
namespace {

struct ScanCase {
    std::vector<std::string> args;
    std::string seen;   // what the options and operands received, in order
    std::string error;  // empty when the scan succeeds
};

class ArgumentScanner : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ArgumentScanner, WalksTheArgumentsOnce) {
    std::string seen;
    // An entry holds the names, the number of values, the handler and, for the pair, the message
    // when values are missing. valued() builds the entry of an option with one value.
    const std::vector<ArgumentOption> options = {
        {{"--quiet", "-q"},
         0,
         [&](std::span<const std::string>) {
             seen += "[q]";
             return Status{};
         }},
        {{"--pair"},
         2,
         [&](std::span<const std::string> values) {
             seen += "[pair " + values[0] + " " + values[1] + "]";
             return Status{};
         },
         "--pair needs two names"},
        valued("--size",
               [&](const std::string& value) -> Status {
                   // A handler's own error ends the scan with its text: the -q after "--size bad"
                   // is not seen.
                   if (value == "bad") return Error{"--size cannot be bad"};
                   seen += "[size " + value + "]";
                   return {};
               }),
    };
    const Status scanned = scan_arguments(
        GetParam().args, options, [&](const std::string& operand) { seen += "<" + operand + ">"; });
    // error() is read after a success too and must then be empty.
    EXPECT_EQ(scanned.error(), GetParam().error);
    EXPECT_EQ(scanned.ok(), GetParam().error.empty());
    EXPECT_EQ(seen, GetParam().seen);
}

// A valued option takes the next argument whatever it looks like, even --quiet, and "--size="
// gives it an empty value. The "=" form is unknown to options with no value or two. A lone "-" is
// an operand, as is all that follows "--".
INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentScanner,
    ::testing::Values(ScanCase{{"a", "--size", "3", "-q", "b"}, "<a>[size 3][q]<b>", ""},
                      ScanCase{{"--size=4x5", "--size=", "-"}, "[size 4x5][size ]<->", ""},
                      ScanCase{{"--size", "--quiet"}, "[size --quiet]", ""},
                      ScanCase{{"--pair", "v.avi", "o.png", "x"}, "[pair v.avi o.png]<x>", ""},
                      ScanCase{{"-q", "--", "--size", "-q"}, "[q]<--size><-q>", ""},
                      ScanCase{{"--size"}, "", "--size needs a value"},
                      ScanCase{{"--pair", "v.avi"}, "", "--pair needs two names"},
                      ScanCase{{"a", "--colour=red", "b"}, "<a>", "unknown option --colour"},
                      ScanCase{{"--quiet=yes"}, "", "unknown option --quiet"},
                      ScanCase{{"--pair=v.avi", "o.png"}, "", "unknown option --pair"},
                      ScanCase{{"-x"}, "", "unknown option -x"},
                      ScanCase{{"--size", "bad", "-q"}, "", "--size cannot be bad"}));

}  // namespace
}  // namespace velt::cli
