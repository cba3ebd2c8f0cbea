#include "core/vid/clean_background.hpp"

#include <algorithm>
#include <cstdint>
#include <opencv2/imgproc.hpp>
#include <optional>

#include "core/vid/frames.hpp"
#include "core/vid/grey_frame.hpp"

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

// Each pixel's samples side by side, sorted by sort_each(), darkest first:
// pixel p's K samples are values[p * K .. p * K + K - 1]. Samples are put in
// as they are read, so only one frame is held besides the table.
struct SortedSamples {
    std::vector<std::uint8_t> values;
    int count = 0;
    cv::Size size;

    SortedSamples(cv::Size picture_size, int samples)
        : values(static_cast<size_t>(picture_size.area()) * static_cast<size_t>(samples)),
          count(samples),
          size(picture_size) {}

    const std::uint8_t* of(size_t pixel) const { return values.data() + pixel * count; }

    Status put(int k, const cv::Mat& sample) {
        if (sample.empty() || sample.type() != CV_8UC1 || sample.size() != size)
            return Error{"Clean background sample " + std::to_string(k + 1) +
                         " is not a grey picture of the first sample's size"};
        size_t pixel = 0;
        for (int y = 0; y < size.height; ++y) {
            const std::uint8_t* row = sample.ptr<std::uint8_t>(y);
            for (int x = 0; x < size.width; ++x, ++pixel) values[pixel * count + k] = row[x];
        }
        return {};
    }

    void sort_each() {
        for (size_t pixel = 0; pixel < static_cast<size_t>(size.area()); ++pixel) {
            std::uint8_t* first = values.data() + pixel * count;
            std::sort(first, first + count);
        }
    }
};

// How many pixels of `evidence` stand out by an animal's contrast once blurred.
int standing_out(const cv::Mat& evidence) {
    cv::Mat blurred;
    cv::blur(evidence, blurred, cv::Size(evidence_blur, evidence_blur));
    return cv::countNonZero(blurred > animal_contrast);
}

// Which side of their medians the pixels' outliers lie on, over the whole
// picture; see the header.
AnimalContrast contrast_of(const SortedSamples& sorted) {
    const cv::Size size = sorted.size;
    cv::Mat darker_outliers(size, CV_8UC1);
    cv::Mat lighter_outliers(size, CV_8UC1);
    const int middle = sorted.count / 2;
    size_t pixel = 0;
    for (int y = 0; y < size.height; ++y) {
        auto* darker = darker_outliers.ptr<std::uint8_t>(y);
        auto* lighter = lighter_outliers.ptr<std::uint8_t>(y);
        for (int x = 0; x < size.width; ++x, ++pixel) {
            const std::uint8_t* v = sorted.of(pixel);
            darker[x] = static_cast<std::uint8_t>(v[middle] - v[0]);
            lighter[x] = static_cast<std::uint8_t>(v[sorted.count - 1] - v[middle]);
        }
    }
    const int darker_pixels = standing_out(darker_outliers);
    const int lighter_pixels = standing_out(lighter_outliers);
    if (darker_pixels > lighter_pixels) return AnimalContrast::darker;
    if (lighter_pixels > darker_pixels) return AnimalContrast::lighter;
    return AnimalContrast::unknown;
}

// Each pixel's floor: the median of the samples within floor_tolerance of a
// sample near the floor's end of its sorted samples. A few samples at that
// end are passed over, so that a lone glint (or shadow) is not taken for the
// floor; an animal can thus rest in all but a sixteenth of the samples.
cv::Mat floor_of(const SortedSamples& sorted, AnimalContrast contrast) {
    const cv::Size size = sorted.size;
    const int spare = sorted.count / 16;
    int anchor = sorted.count / 2;
    if (contrast == AnimalContrast::darker) anchor = sorted.count - 1 - spare;
    if (contrast == AnimalContrast::lighter) anchor = spare;
    cv::Mat floor(size, CV_8UC1);
    size_t pixel = 0;
    for (int y = 0; y < size.height; ++y) {
        auto* row = floor.ptr<std::uint8_t>(y);
        for (int x = 0; x < size.width; ++x, ++pixel) {
            const std::uint8_t* v = sorted.of(pixel);
            const int value = v[anchor];
            const std::uint8_t low =
                static_cast<std::uint8_t>(std::max(0, value - floor_tolerance));
            const std::uint8_t high =
                static_cast<std::uint8_t>(std::min(255, value + floor_tolerance));
            const std::uint8_t* from = std::lower_bound(v, v + sorted.count, low);
            const std::uint8_t* to = std::upper_bound(v, v + sorted.count, high);
            row[x] = from[(to - from - 1) / 2];
        }
    }
    return floor;
}

cv::Mat grey_sample(const cv::Mat& frame) {
    cv::Mat grey;
    switch (frame.channels()) {
        case 3:
            grey_of_bgr(frame, grey);
            break;
        case 4:
            cv::cvtColor(frame, grey, cv::COLOR_BGRA2GRAY);
            break;
        default:
            grey = frame;
            break;
    }
    return grey;
}

CleanBackground from_samples(SortedSamples& sorted) {
    sorted.sort_each();
    CleanBackground clean;
    clean.contrast = contrast_of(sorted);
    clean.picture = floor_of(sorted, clean.contrast);
    return clean;
}

}  // namespace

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
    SortedSamples sorted(samples.front().size(), static_cast<int>(samples.size()));
    for (size_t k = 0; k < samples.size(); ++k) {
        if (auto put = sorted.put(static_cast<int>(k), samples[k]); !put) return Error{put.error()};
    }
    return from_samples(sorted);
}

Result<CleanBackground> estimate_clean_background(cv::VideoCapture& capture,
                                                  const std::string& path, int frame_count,
                                                  const FrameStore& known) {
    const std::vector<int> frames = clean_sample_frames(frame_count);
    std::optional<SortedSamples> sorted;
    for (size_t k = 0; k < frames.size(); ++k) {
        cv::Mat grey;
        if (const auto found = known.find(frames[k]); found != known.end()) {
            grey = grey_sample(found->second);
        } else {
            auto frame = read_sample_frame(capture, path, frames[k]);
            if (!frame) return Error{frame.error()};
            grey = grey_sample(*frame);
        }
        if (!sorted) sorted.emplace(grey.size(), static_cast<int>(frames.size()));
        if (auto put = sorted->put(static_cast<int>(k), grey); !put) return Error{put.error()};
    }
    if (!sorted) return Error{"No frame of " + path + " to estimate its background from"};
    return from_samples(*sorted);
}

Result<CleanBackground> get_clean_background(const std::string& path) {
    cv::VideoCapture capture;
    if (auto opened = open_video(capture, path); !opened) return Error{opened.error()};
    return estimate_clean_background(capture, path, sampled_frame_count(capture));
}

}  // namespace velt
