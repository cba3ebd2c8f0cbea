#pragma once
// Where a tracking run gets its frames from, one after the other.

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

namespace velt {

// The outcome of one read: a frame, a frame that decoded to nothing, or the
// end of the video (also a stream that broke off: whatever was read so far
// is the whole video).
enum class ReadStatus { frame, empty, end };

class FrameSource {
public:
    virtual ~FrameSource() = default;
    // Reads the next frame into `frame`, reusing its memory when it already
    // has the right size and type.
    virtual ReadStatus read(cv::Mat& frame) = 0;
};

// Frames of an open OpenCV capture, in decoding order.
class CaptureSource : public FrameSource {
public:
    explicit CaptureSource(cv::VideoCapture& capture) : capture_(capture) {}
    ReadStatus read(cv::Mat& frame) override;

private:
    cv::VideoCapture& capture_;
};

}  // namespace velt
