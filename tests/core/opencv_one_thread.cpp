// The command-line programs run OpenCV's own loops on one thread (their
// runs keep the cores busy themselves); the tests that start threads do as
// they do. OpenCV would otherwise run its loops (connected components, some
// filters) on TBB's threads, whose hand-overs ThreadSanitizer cannot see in
// Debian's uninstrumented build. OpenCV's table of picture codecs is built
// here too, before any test starts a thread, as the programs do in main.

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "core/vid/image_codecs.hpp"

namespace {

class OpenCvOnOneThread : public ::testing::Environment {
public:
    void SetUp() override {
        cv::setNumThreads(1);
        velt::prepare_image_codecs();
    }
};

[[maybe_unused]] const ::testing::Environment* const one_thread =
    ::testing::AddGlobalTestEnvironment(new OpenCvOnOneThread);

}  // namespace
