#include "core/vid/clean_background.hpp"

#include <algorithm>
#include <cstdint>
#include <opencv2/imgproc.hpp>
#include <optional>

#include "core/vid/frames.hpp"
#include "core/vid/plane_sort.hpp"
#include "core/vid/sample_reader.hpp"

namespace velt {

namespace {

constexpr int fewest_samples = 32;
constexpr int most_samples = 64;
// An animal differs from the floor by at least this much after a box blur of
// this side; single noisy pixels and compression blocks do not.
constexpr int animal_contrast = 30;
constexpr int evidence_blur = 5;
// Samples within this many grey levels of a pixel's floor value show the
// floor; Motion JPEG's noise stays within 5.
constexpr int floor_tolerance = 12;
// A pixel whose samples, after the box blur, spread wider than this has
// seen something move; the noise of a still video (Motion JPEG's included)
// spreads less. Well below an animal's contrast, so that a pale animal still
// counts as moving.
constexpr int still_tolerance = floor_tolerance;

// The samples as grey planes; after sort_each(), plane k holds every pixel's
// k-th darkest sample. Samples are put in as they are read, so only one
// frame is held besides the planes.
struct SamplePlanes {
    std::vector<cv::Mat> planes;
    cv::Size size;

    SamplePlanes(cv::Size picture_size, int samples)
        : planes(static_cast<size_t>(samples)), size(picture_size) {}

    int count() const { return static_cast<int>(planes.size()); }

    Status put(int k, const cv::Mat& sample) {
        if (sample.empty() || sample.type() != CV_8UC1 || sample.size() != size)
            return Error{"Clean background sample " + std::to_string(k + 1) +
                         " is not a grey picture of the first sample's size"};
        sample.copyTo(planes[static_cast<size_t>(k)]);
        return {};
    }

    void sort_each() { sort_planes(planes); }
};

// How many pixels of `evidence` stand out by an animal's contrast once blurred.
int standing_out(const cv::Mat& evidence) {
    cv::Mat blurred;
    cv::blur(evidence, blurred, cv::Size(evidence_blur, evidence_blur));
    return cv::countNonZero(blurred > animal_contrast);
}

// Which side of their medians the pixels' outliers lie on, over the whole
// picture; see the header.
AnimalContrast contrast_of(const SamplePlanes& sorted) {
    const cv::Mat& median = sorted.planes[static_cast<size_t>(sorted.count() / 2)];
    const int darker_pixels = standing_out(median - sorted.planes.front());
    const int lighter_pixels = standing_out(sorted.planes.back() - median);
    if (darker_pixels > lighter_pixels) return AnimalContrast::darker;
    if (lighter_pixels > darker_pixels) return AnimalContrast::lighter;
    return AnimalContrast::unknown;
}

// Each pixel's floor: the median of the samples within floor_tolerance of a
// sample near the floor's end of its sorted samples. A few samples at that
// end are passed over, so that a lone glint (or shadow) is not taken for the
// floor; an animal can thus rest in all but a sixteenth of the samples.
cv::Mat floor_of(const SamplePlanes& sorted, AnimalContrast contrast) {
    const int n = sorted.count();
    const int spare = n / 16;
    int anchor = n / 2;
    if (contrast == AnimalContrast::darker) anchor = n - 1 - spare;
    if (contrast == AnimalContrast::lighter) anchor = spare;
    const cv::Mat& value = sorted.planes[static_cast<size_t>(anchor)];
    cv::Mat low;
    cv::Mat high;
    cv::subtract(value, cv::Scalar(floor_tolerance), low);
    cv::add(value, cv::Scalar(floor_tolerance), high);
    // The samples within the tolerance are planes below[p] to up_to[p] - 1
    // at pixel p: the planes are sorted.
    // Filled by constructor, not Mat::zeros: OpenCV sets up its matrix
    // expressions lazily, out of sight of the race checker, and several
    // videos' checks run at once.
    cv::Mat below(sorted.size, CV_8UC1, cv::Scalar(0));
    cv::Mat up_to(sorted.size, CV_8UC1, cv::Scalar(0));
    cv::Mat mask;
    for (const cv::Mat& plane : sorted.planes) {
        cv::compare(plane, low, mask, cv::CMP_LT);
        cv::add(below, cv::Scalar(1), below, mask);
        cv::compare(plane, high, mask, cv::CMP_LE);
        cv::add(up_to, cv::Scalar(1), up_to, mask);
    }
    cv::Mat floor(sorted.size, CV_8UC1);
    for (int y = 0; y < floor.rows; ++y) {
        const auto* from = below.ptr<std::uint8_t>(y);
        const auto* to = up_to.ptr<std::uint8_t>(y);
        auto* row = floor.ptr<std::uint8_t>(y);
        for (int x = 0; x < floor.cols; ++x) {
            const int middle = (from[x] + to[x] - 1) / 2;
            row[x] = sorted.planes[static_cast<size_t>(middle)].ptr<std::uint8_t>(y)[x];
        }
    }
    return floor;
}

// Where the darkest and the lightest samples differ by more than a still
// picture's noise.
cv::Mat moved_of(const SamplePlanes& sorted) {
    cv::Mat spread;
    cv::subtract(sorted.planes.back(), sorted.planes.front(), spread);
    cv::blur(spread, spread, cv::Size(evidence_blur, evidence_blur));
    cv::Mat moved;
    cv::compare(spread, cv::Scalar(still_tolerance), moved, cv::CMP_GT);
    return moved;
}

CleanBackground from_samples(SamplePlanes& sorted) {
    sorted.sort_each();
    CleanBackground clean;
    clean.contrast = contrast_of(sorted);
    clean.picture = floor_of(sorted, clean.contrast);
    clean.moved = moved_of(sorted);
    return clean;
}

}  // namespace

bool moved_inside(const cv::Mat& moved, cv::Rect box, const cv::Mat& mask) {
    const cv::Rect inside = box & cv::Rect(cv::Point(0, 0), moved.size());
    if (inside.empty()) return false;
    cv::Mat part = moved(inside);
    if (mask.empty() || mask.size() != box.size()) return cv::countNonZero(part) > 0;
    cv::Mat kept;
    part.copyTo(kept, mask(inside - box.tl()));
    return cv::countNonZero(kept) > 0;
}

int clean_sample_count(int frame_count) {
    const int wanted = std::clamp(fewest_samples + std::max(0, frame_count - 3200) / 100,
                                  fewest_samples, most_samples);
    return std::clamp(frame_count, 0, wanted);
}

std::vector<int> clean_sample_frames(int frame_count) {
    const int64_t parts = clean_sample_count(frame_count);
    std::vector<int> frames;
    for (int64_t i = 0; i < parts; ++i)
        frames.push_back(static_cast<int>((2 * i + 1) * frame_count / (2 * parts)));
    return frames;
}

Result<CleanBackground> clean_background_of(std::span<const cv::Mat> samples) {
    if (samples.empty()) return Error{"No frames to estimate the clean background from"};
    SamplePlanes sorted(samples.front().size(), static_cast<int>(samples.size()));
    for (size_t k = 0; k < samples.size(); ++k) {
        if (auto put = sorted.put(static_cast<int>(k), samples[k]); !put) return error_of(put);
    }
    return from_samples(sorted);
}

Result<CleanBackground> estimate_clean_background(cv::VideoCapture& capture,
                                                  const std::string& path, int frame_count,
                                                  const FrameStore& known,
                                                  const SampleHooks& hooks) {
    const std::vector<int> frames = clean_sample_frames(frame_count);
    const cv::Size size(static_cast<int>(capture.get(cv::CAP_PROP_FRAME_WIDTH)),
                        static_cast<int>(capture.get(cv::CAP_PROP_FRAME_HEIGHT)));
    std::optional<SamplePlanes> sorted;
    const Status read = read_grey_samples(
        capture, path, size, frames, known, hooks, [&](int k, const cv::Mat& grey) -> Status {
            if (!sorted) sorted.emplace(grey.size(), static_cast<int>(frames.size()));
            return sorted->put(k, grey);
        });
    if (!read) return error_of(read);
    if (!sorted) return Error{"No frame of " + path + " to estimate its background from"};
    return from_samples(*sorted);
}

Result<CleanBackground> get_clean_background(const std::string& path, const SampleHooks& hooks) {
    cv::VideoCapture capture;
    if (auto opened = open_video(capture, path); !opened) return error_of(opened);
    return estimate_clean_background(capture, path, sampled_frame_count(capture), {}, hooks);
}

}  // namespace velt
