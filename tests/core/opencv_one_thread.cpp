// The command-line programs run OpenCV's own loops on one thread (their
// runs keep the cores busy themselves); the tests that start threads do as
// they do. OpenCV would otherwise run its loops (connected components, some
// filters) on TBB's threads, whose hand-overs ThreadSanitizer cannot see in
// Debian's uninstrumented build.

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

namespace {

class OpenCvOnOneThread : public ::testing::Environment {
public:
    void SetUp() override { cv::setNumThreads(1); }
};

[[maybe_unused]] const ::testing::Environment* const one_thread =
    ::testing::AddGlobalTestEnvironment(new OpenCvOnOneThread);

}  // namespace
