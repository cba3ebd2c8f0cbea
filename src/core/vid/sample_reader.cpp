#include "core/vid/sample_reader.hpp"

#include <opencv2/imgcodecs.hpp>
#include <optional>

#include "core/vid/frames.hpp"
#include "core/vid/picture_channels.hpp"

namespace velt {

namespace {

const Error cancelled{"Cancelled"};

bool stopped(const SampleHooks& hooks) {
    return hooks.cancel != nullptr && hooks.cancel->load(std::memory_order_relaxed);
}

cv::Mat grey_of(const cv::Mat& frame) {
    auto grey = as_grey(frame);
    return grey ? *grey : frame;
}

// Frame `n` by a seek of the decoding capture.
Result<cv::Mat> seeked_sample(cv::VideoCapture& capture, const std::string& path, int n) {
    auto frame = read_sample_frame(capture, path, n);
    if (!frame) return error_of(frame);
    return grey_of(*frame);
}

// The packet of the frame the raw capture stands on, decoded to grey when it
// is a picture of `size` (any size when `size` is empty); empty otherwise.
cv::Mat decoded_packet(cv::VideoCapture& raw, cv::Size size) {
    cv::Mat packet;
    if (!raw.retrieve(packet) || packet.empty()) return {};
    cv::Mat grey;
    try {
        // A decoder that reads the whole frame never turns it by a
        // picture's orientation tag, so neither may this one.
        grey = cv::imdecode(packet.reshape(1, 1),
                            cv::IMREAD_GRAYSCALE | cv::IMREAD_IGNORE_ORIENTATION);
    } catch (const cv::Exception&) {
        return {};
    }
    if (!size.empty() && grey.size() != size) return {};
    return grey;
}

// A capture of `path` that hands over undecoded packets; nothing where the
// back end cannot.
std::optional<cv::VideoCapture> raw_capture(const std::string& path) {
    cv::VideoCapture raw;
    if (!open_video(raw, path) || !raw.set(cv::CAP_PROP_FORMAT, -1)) return std::nullopt;
    return raw;
}

}  // namespace

Status read_grey_samples(cv::VideoCapture& capture, const std::string& path, cv::Size size,
                         const std::vector<int>& frames, const FrameStore& known,
                         const SampleHooks& hooks, const SampleSink& sink) {
    const int wanted = static_cast<int>(frames.size());
    std::optional<cv::VideoCapture> raw = raw_capture(path);
    // The packets grabbed so far: the raw capture stands on frame next - 1.
    int next = 0;
    // Whether a packet has decoded to a picture yet.
    bool pictures = false;
    for (int k = 0; k < wanted; ++k) {
        if (stopped(hooks)) return cancelled;
        const int n = frames[static_cast<size_t>(k)];
        cv::Mat grey;
        if (const auto found = known.find(n); found != known.end()) grey = grey_of(found->second);
        while (raw && next <= n) {
            if (!raw->grab()) {
                // The packets end early; seeks may still reach the frame.
                raw.reset();
                break;
            }
            ++next;
        }
        if (grey.empty() && raw) {
            grey = decoded_packet(*raw, size);
            // Packets that are no pictures: the video is decoded by seeks.
            if (grey.empty() && !pictures) raw.reset();
            pictures = pictures || !grey.empty();
        }
        if (grey.empty()) {
            auto seeked = seeked_sample(capture, path, n);
            if (!seeked) return error_of(seeked);
            grey = std::move(*seeked);
        }
        if (auto put = sink(k, grey); !put) return put;
        if (hooks.progress) hooks.progress(k + 1, wanted);
    }
    return {};
}

}  // namespace velt
