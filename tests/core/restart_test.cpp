/*
 * Checks a process restart from outside and from inside. A helper program is run through a pipe
 * and its two printed process ids are compared, while the failure case is called directly, since a
 * successful call would replace the test process itself.
 */
#include "core/app/restart.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace {

TEST(Restart, TheFreshStartReplacesTheRunningProcess) {
    const std::string probe = VELT_RESTART_PROBE;
    // Passing the probe its own path makes it the first start.
    FILE* pipe = ::popen((probe + " " + probe).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // The result is a wait status, so a normal exit must be confirmed before its exit code is
    // read.
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;

    // Both lines reach the same pipe, from one process: the same process id,
    // and no parent left behind waiting for a child.
    std::istringstream lines(output);
    std::string before, after;
    long first = 0, second = 0;
    lines >> before >> first >> after >> second;
    EXPECT_EQ(before, "before") << output;
    EXPECT_EQ(after, "after") << output;
    // Rules out two failed number reads, which would compare equal as 0.
    EXPECT_NE(first, 0);
    EXPECT_EQ(first, second) << output;
}

TEST(Restart, AnExecutableThatCannotStartIsReported) {
    const velt::Status restarted = velt::restart_as("/nonexistent/velt");
    ASSERT_FALSE(restarted.ok());
    EXPECT_NE(restarted.error().find("/nonexistent/velt"), std::string::npos) << restarted.error();
}

}  // namespace
