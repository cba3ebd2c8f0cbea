#pragma once
// Where a tracking run gets its frames from, one after the other.

#include <cstdint>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

namespace velt {

// The outcome of one read: a frame; a frame that was read but decoded to
// nothing; a frame the video holds but whose data does not decode (a damaged
// frame, passed over with the frames after it still read); or the end of the
// video (also a stream that broke off: whatever was read so far is the whole
// video).
enum class ReadStatus { frame, empty, damaged, end };

class FrameSource {
public:
    virtual ~FrameSource() = default;
    // Reads the next frame into `frame`, reusing its memory when it already
    // has the right size and type.
    virtual ReadStatus read(cv::Mat& frame) = 0;
};

// Undecodable frames in a row after which a capture counts as ended. Damage
// from a bad sector or a broken copy spoils a few frames of a Motion JPEG or
// PNG video; a hundred in a row (four seconds at 25 frames per second) means
// the rest of the file is gone. A failed read past the end costs next to
// nothing, so waiting that long does not slow down the end of a video.
inline constexpr int64_t max_damaged_in_a_row = 100;

// Frames of an open OpenCV capture, in decoding order. A frame that does not
// decode is reported as damaged only once a later frame has decoded: failures
// that run into the end of the video (or into the frame count the video
// promises, or past max_damaged_in_a_row) are its end. Some decoders lose the
// frame after a damaged one as well; the time stamp of the next frame that
// decodes tells how many went, and each counts as damaged.
class CaptureSource : public FrameSource {
public:
    // `first_index`: the frame the capture stands at (after a seek).
    explicit CaptureSource(cv::VideoCapture& capture, int64_t first_index = 0);
    ReadStatus read(cv::Mat& frame) override;

private:
    // The frame number that the time stamp of the frame just grabbed gives,
    // or -1 when the capture has no usable rate.
    int64_t stamped_index() const;

    cv::VideoCapture& capture_;
    int64_t frame_count_ = 0;  // promised by the video; 0 when unknown
    double fps_ = 0.0;
    int64_t next_index_ = 0;       // the number of the next frame reported
    int64_t stamp_shift_ = 0;      // frame number less time-stamp number, at the last frame
    int64_t pending_damaged_ = 0;  // damaged frames to report before the grabbed one
    bool grabbed_ = false;         // a frame is grabbed and waits behind them
};

}  // namespace velt
