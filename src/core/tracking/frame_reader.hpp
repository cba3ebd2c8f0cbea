#pragma once
// Decodes frames on a thread of its own, a few frames ahead of the tracker,
// so that decoding and tracking overlap on two cores. The queue is bounded:
// at most `depth` decoded frames wait, and their memory is handed back and
// decoded into again, so a run allocates its frames once.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <opencv2/core.hpp>
#include <thread>
#include <vector>

#include "core/tracking/frame_source.hpp"

namespace velt {

class FrameReader {
public:
    struct Item {
        ReadStatus status = ReadStatus::end;
        cv::Mat frame;  // set for ReadStatus::frame only
    };

    // Starts reading `source` at once; the source must outlive the reader.
    explicit FrameReader(FrameSource& source, size_t depth = 4);
    // Stops the reading thread; a frame being decoded is finished first.
    ~FrameReader();
    FrameReader(const FrameReader&) = delete;
    FrameReader& operator=(const FrameReader&) = delete;

    // The next item in decoding order; waits for it. After the end, every
    // further call returns the end at once.
    Item next();

    // Hands the memory of a frame taken with next() back for decoding into.
    void recycle(cv::Mat frame);

private:
    void run();

    FrameSource& source_;
    const size_t depth_;
    std::mutex mutex_;
    std::condition_variable ready_changed_;
    std::deque<Item> ready_;
    std::vector<cv::Mat> spare_;
    bool stopping_ = false;
    bool ended_ = false;  // the consumer has taken the end
    std::thread thread_;
};

}  // namespace velt
