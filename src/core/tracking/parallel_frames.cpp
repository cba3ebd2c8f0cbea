#include "core/tracking/parallel_frames.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <opencv2/videoio.hpp>
#include <string_view>
#include <thread>
#include <vector>

#include "core/tracking/masks.hpp"
#include "core/vid/frames.hpp"

namespace velt {

namespace {

constexpr int64_t no_end = std::numeric_limits<int64_t>::max();

// Scores are reserved up front only for a believable stretch.
constexpr int64_t max_reserved_scores = int64_t{1} << 20;

// How often the waiting thread reports the workers' progress.
constexpr std::chrono::milliseconds progress_interval{50};

std::string fourcc_text(int fourcc) {
    std::string text;
    for (int shift = 0; shift < 32; shift += 8) {
        const char c = static_cast<char>((static_cast<unsigned>(fourcc) >> shift) & 0xFFu);
        text += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return text;
}

// One worker's share of the video and what it made of it.
struct Stretch {
    int64_t first = 0;   // the first frame read (the reference's lead before `begin`)
    int64_t begin = 0;   // the first frame scored
    int64_t end = 0;     // one past the last frame scored; no_end: the video's end
    int64_t check = -1;  // the frame the next stretch reads first; -1: no next stretch

    std::vector<FrameScore> scores;  // frames begin, begin + 1, ...
    std::atomic<int64_t> scored{0};
    bool ended = false;        // the video ended before `end`
    std::string failure;       // the run fails at frame begin + scores.size()
    std::string why_unusable;  // this stretch cannot stand for the sequential run
    cv::Mat landing;           // the first frame read
    double landing_ms = 0.0;   // and its time stamp
    cv::Mat check_frame;       // frame `check`, decoded in order
    double check_ms = 0.0;     // and its time stamp
    bool check_read = false;
    std::exception_ptr thrown;
};

struct Shared {
    const RunInput& input;
    const FrameReference& reference;
    const FrameStep& step;
    EmptyFrame empty;
    int64_t frame_count = 0;
    const std::atomic<bool>* cancel = nullptr;
    // Stretches after this one are not needed: an earlier one ended or failed.
    std::atomic<size_t> last_needed{0};
    std::atomic<bool> abort{false};  // a worker threw

    bool stopped(size_t index) const {
        return abort.load(std::memory_order_relaxed) ||
               (cancel != nullptr && cancel->load(std::memory_order_relaxed)) ||
               index > last_needed.load(std::memory_order_relaxed);
    }
    void not_needed_after(size_t index) {
        size_t current = last_needed.load();
        while (index < current && !last_needed.compare_exchange_weak(current, index)) {
        }
    }
};

bool same_frame(const cv::Mat& a, double a_ms, const cv::Mat& b, double b_ms) {
    if (a.empty() || b.empty() || a.size() != b.size() || a.type() != b.type()) return false;
    return a_ms == b_ms && cv::norm(a, b, cv::NORM_INF) == 0.0;
}

std::vector<Stretch> plan_stretches(int64_t frame_count, int64_t workers, int64_t lead) {
    std::vector<Stretch> stretches(static_cast<size_t>(workers));
    const int64_t length = (frame_count + workers - 1) / workers;
    for (int64_t k = 0; k < workers; ++k) {
        Stretch& s = stretches[static_cast<size_t>(k)];
        s.begin = k * length;
        s.first = std::max<int64_t>(0, s.begin - lead);
        s.end = k + 1 < workers ? s.begin + length : no_end;
        s.check = k + 1 < workers ? std::max<int64_t>(0, s.end - lead) : -1;
    }
    return stretches;
}

void score_stretch(Stretch& s, size_t index, Shared& shared) {
    const RunInput& input = shared.input;
    cv::VideoCapture capture;
    if (auto opened = open_video(capture, input.video_path); !opened) {
        s.why_unusable = "the video cannot be opened again";
        return;
    }
    if (s.first > 0) {
        capture.set(cv::CAP_PROP_POS_FRAMES, static_cast<double>(s.first));
        if (std::llround(capture.get(cv::CAP_PROP_POS_FRAMES)) != s.first) {
            s.why_unusable = "a seek to frame " + std::to_string(s.first + 1) + " missed it";
            return;
        }
    }
    const int64_t last_read = std::max(s.end, s.check + 1);
    const int64_t promised =
        s.end == no_end ? std::max<int64_t>(0, shared.frame_count - s.first) : last_read - s.first;
    const std::unique_ptr<FrameReference> reference = shared.reference.for_stretch(promised);
    s.scores.reserve(static_cast<size_t>(std::clamp<int64_t>(
        std::min(s.end, shared.frame_count) - s.begin, 0, max_reserved_scores)));

    const int blur = static_cast<int>(input.params.blur);
    CaptureSource source(capture, s.first);
    cv::Mat frame;
    cv::Mat grey;
    cv::Mat prepared;
    cv::Mat difference;
    cv::Mat mask;
    bool mask_ready = false;
    for (int64_t i = s.first; i < last_read; ++i) {
        if (shared.stopped(index)) return;
        const ReadStatus status = source.read(frame);
        if (status == ReadStatus::end) {
            s.ended = i < s.end;
            shared.not_needed_after(index);
            return;
        }
        if (status != ReadStatus::frame) {
            // The sequential loop passes over an empty frame and counts on,
            // and its reference does not move on for a damaged one: a stretch
            // that needs earlier frames as references cannot tell where they
            // are. Nor can a landing or a check be made on a frame that does
            // not decode.
            if ((status == ReadStatus::empty && shared.empty == EmptyFrame::skipped) ||
                shared.reference.lead() > 0 || i == s.first || i == s.check) {
                s.why_unusable = "frame " + std::to_string(i + 1) + " does not decode";
                return;
            }
            if (i >= s.begin && i < s.end) {
                FrameScore damaged;
                damaged.damaged = true;
                s.scores.push_back(std::move(damaged));
                s.scored.fetch_add(1, std::memory_order_relaxed);
            }
            continue;
        }
        if (i == s.first) {
            frame.copyTo(s.landing);
            s.landing_ms = capture.get(cv::CAP_PROP_POS_MSEC);
        }
        if (i == s.check) {
            frame.copyTo(s.check_frame);
            s.check_ms = capture.get(cv::CAP_PROP_POS_MSEC);
            s.check_read = true;
        }
        if (i >= s.end) continue;

        prepare_frame(frame, blur, grey, prepared);
        const Result<const cv::Mat*> found = reference->reference_for(prepared);
        if (!found) {
            // The sequential loop finds the same failure and tells it.
            s.why_unusable = "the reference of frame " + std::to_string(i + 1) + " was not kept";
            return;
        }
        if (i < s.begin) continue;
        if (std::string mismatch = reference_mismatch(input, i, prepared, **found);
            !mismatch.empty()) {
            s.failure = std::move(mismatch);
            shared.not_needed_after(index);
            return;
        }
        if (!mask_ready) {
            auto ready = prepare_mask(input.mask, prepared.size());
            if (!ready) {
                s.failure = ready.error();
                shared.not_needed_after(index);
                return;
            }
            mask = std::move(*ready);
            mask_ready = true;
        }
        FrameScore score;
        shared.step.score(prepared, **found, mask, difference, score);
        s.scores.push_back(std::move(score));
        s.scored.fetch_add(1, std::memory_order_relaxed);
    }
}

// Runs one thread per stretch and waits for all of them, reporting progress;
// joins them on every way out.
class Workers {
public:
    Workers(std::vector<Stretch>& stretches, Shared& shared, const RunCallbacks& callbacks)
        : stretches_(stretches), shared_(shared), callbacks_(callbacks) {
        running_ = stretches.size();
        threads_.reserve(stretches.size());
        for (size_t k = 0; k < stretches.size(); ++k) {
            threads_.emplace_back([this, k] { work(k); });
        }
    }
    ~Workers() {
        shared_.abort = true;
        for (std::thread& t : threads_) t.join();
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    void wait() {
        std::unique_lock lock(mutex_);
        while (running_ > 0) {
            finished_.wait_for(lock, progress_interval, [this] { return running_ == 0; });
            if (!callbacks_.progress) continue;
            int64_t scored = 0;
            for (const Stretch& s : stretches_) scored += s.scored.load(std::memory_order_relaxed);
            lock.unlock();
            callbacks_.progress(scored, shared_.frame_count);
            lock.lock();
        }
    }

private:
    void work(size_t k) {
        try {
            score_stretch(stretches_[k], k, shared_);
        } catch (...) {
            stretches_[k].thrown = std::current_exception();
            shared_.abort = true;
        }
        {
            const std::lock_guard lock(mutex_);
            --running_;
        }
        finished_.notify_all();
    }

    std::vector<Stretch>& stretches_;
    Shared& shared_;
    const RunCallbacks& callbacks_;
    std::mutex mutex_;
    std::condition_variable finished_;
    size_t running_ = 0;
    std::vector<std::thread> threads_;
};

// Why the video at `path` cannot be split into `workers` stretches with
// `lead` frames read before each; empty when it can.
std::string refusal(const std::string& path, int64_t frame_count, int64_t workers, int64_t lead,
                    bool splittable) {
    if (frame_count <= 0) return "the video does not tell its frame count";
    if (workers < 2) return "the video is too short to split";
    if (!splittable) return "this tracker's reference cannot be split";
    if (lead >= (frame_count + workers - 1) / workers) {
        return "the buffer is longer than a stretch of the video";
    }
    cv::VideoCapture probe;
    if (auto opened = open_video(probe, path); !opened) return "the video cannot be opened again";
    const int fourcc = static_cast<int>(probe.get(cv::CAP_PROP_FOURCC));
    if (!key_frames_only(fourcc)) {
        return "its codec " + fourcc_text(fourcc) + " may not seek to an exact frame";
    }
    return {};
}

}  // namespace

int64_t available_cores() { return std::max<int64_t>(1, std::thread::hardware_concurrency()); }

bool key_frames_only(int fourcc) {
    // Codecs that code every frame on its own, as FFmpeg names them in AVI,
    // Matroska and QuickTime files.
    static constexpr std::string_view intra[] = {
        "MJPG", "mjpg", "mjpa", "AVRn", "AVDJ", "LJPG", "JPGL", "MJLS", "jpeg", "FFV1",
        "HFYU", "FFVH", "MPNG", "PNG ", "png ", "I420", "IYUV", "YUY2", "YUYV", "UYVY",
        "YV12", "Y800", "GREY", "BGRA", "RGBA", "ABGR", "BGR ", "RGB ", "raw ", "RAW "};
    const std::string text = fourcc_text(fourcc);
    return std::find(std::begin(intra), std::end(intra), text) != std::end(intra);
}

ParallelAttempt run_frames_parallel(const VideoTiming& timing, const FrameReference& reference,
                                    FrameStep& step, EmptyFrame empty, const RunInput& input,
                                    const RunCallbacks& callbacks) {
    ParallelAttempt attempt;
    const int64_t workers = std::min(input.threads, timing.frame_count / min_stretch_frames);
    const std::unique_ptr<FrameReference> probe = reference.for_stretch(0);
    attempt.why_sequential =
        refusal(input.video_path, timing.frame_count, workers, reference.lead(), probe != nullptr);
    if (!attempt.why_sequential.empty()) return attempt;

    std::vector<Stretch> stretches = plan_stretches(timing.frame_count, workers, reference.lead());
    Shared shared{input, reference, step, empty, timing.frame_count, callbacks.cancel};
    shared.last_needed = stretches.size() - 1;
    {
        Workers running(stretches, shared, callbacks);
        running.wait();
    }
    for (const Stretch& s : stretches) {
        if (s.thrown) std::rethrow_exception(s.thrown);
    }
    if (callbacks.cancel != nullptr && callbacks.cancel->load()) {
        LoopResult cancelled;
        cancelled.outcome = RunOutcome::cancelled;
        cancelled.workers = workers;
        return {cancelled, {}};
    }

    // The stretches that stand for the sequential run: each landed where the
    // one before it says, and the video went on to it.
    size_t used = 0;
    for (size_t k = 0; k < stretches.size(); ++k) {
        const Stretch& s = stretches[k];
        if (!s.why_unusable.empty()) {
            attempt.why_sequential = s.why_unusable;
            return attempt;
        }
        if (k > 0) {
            const Stretch& before = stretches[k - 1];
            if (!same_frame(before.check_frame, before.check_ms, s.landing, s.landing_ms)) {
                attempt.why_sequential =
                    "a seek to frame " + std::to_string(s.first + 1) + " landed elsewhere";
                return attempt;
            }
        }
        ++used;
        if (!s.failure.empty() || s.ended || !s.check_read) break;
    }

    LoopResult result;
    result.workers = workers;
    for (size_t k = 0; k < used; ++k) {
        Stretch& s = stretches[k];
        for (size_t j = 0; j < s.scores.size(); ++j) {
            const int64_t index = s.begin + static_cast<int64_t>(j);
            step.apply(index, s.scores[j]);
            if (s.scores[j].damaged) result.damaged.push_back(index);
            ++result.processed;
        }
        s.scores = {};
        if (!s.failure.empty()) {
            result.outcome = RunOutcome::failed;
            result.error = s.failure;
            return {result, {}};
        }
    }
    result.frames_read = result.processed;
    return {result, {}};
}

}  // namespace velt
