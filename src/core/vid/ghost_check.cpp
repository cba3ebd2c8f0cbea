#include "core/vid/ghost_check.hpp"

#include <cmath>
#include <memory>
#include <opencv2/imgproc.hpp>

#include "core/vid/frames.hpp"

namespace velt {

std::optional<GhostRegion> find_ghost(const cv::Mat& first, const cv::Mat& spread) {
    if (first.empty() || first.size() != spread.size() || first.type() != CV_8UC1 ||
        spread.type() != CV_8UC1)
        return std::nullopt;
    cv::Mat difference;
    cv::absdiff(first, spread, difference);
    cv::blur(difference, difference, cv::Size(ghost_blur, ghost_blur));
    cv::Mat above = difference > ghost_contrast;
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(above, labels, stats, centroids, 8, CV_32S);
    int largest = 0;  // label 0 is everything at or below the contrast
    for (int label = 1; label < count; ++label) {
        if (largest == 0 ||
            stats.at<int>(label, cv::CC_STAT_AREA) > stats.at<int>(largest, cv::CC_STAT_AREA))
            largest = label;
    }
    if (largest == 0 || stats.at<int>(largest, cv::CC_STAT_AREA) < ghost_min_size)
        return std::nullopt;
    GhostRegion region;
    region.place = {static_cast<int>(std::lround(centroids.at<double>(largest, 0))),
                    static_cast<int>(std::lround(centroids.at<double>(largest, 1)))};
    region.size = stats.at<int>(largest, cv::CC_STAT_AREA);
    return region;
}

Result<RunBackground> RunBackground::start(const std::string& path,
                                           const BackgroundChoice& choice) {
    auto capture = std::make_unique<cv::VideoCapture>();
    if (auto opened = open_video(*capture, path); !opened) return Error{opened.error()};
    const int frame_count = sampled_frame_count(*capture);
    const SampleFrames frames = sample_frames_for(choice, frame_count);
    FrameStore store;
    if (auto read = read_frames(*capture, path, frames, store); !read) return Error{read.error()};
    auto background = background_of(store, frames);
    if (!background) return Error{background.error()};

    RunBackground run;
    run.background_ = std::move(*background);
    if (choice.rule != BackgroundChoice::Rule::first) return run;
    run.check_ = std::async(std::launch::async,
                            [path, frame_count, first = run.background_.clone(),
                             capture = std::move(capture), store = std::move(store)]() mutable {
                                const SampleFrames spread = spread_sample_frames(frame_count);
                                // A video that breaks off before the end its header promises
                                // lacks the late frames: its background goes unchecked.
                                if (!read_frames(*capture, path, spread, store))
                                    return std::optional<GhostRegion>();
                                auto other = background_of(store, spread);
                                if (!other) return std::optional<GhostRegion>();
                                return find_ghost(first, *other);
                            });
    return run;
}

std::optional<GhostRegion> RunBackground::ghost() {
    if (!check_.valid()) return std::nullopt;
    return check_.get();
}

Result<CheckedBackground> background_with_check(const std::string& path,
                                                const BackgroundChoice& choice) {
    auto run = RunBackground::start(path, choice);
    if (!run) return Error{run.error()};
    CheckedBackground checked;
    checked.ghost = run->ghost();
    checked.background = run->background();
    return checked;
}

std::string ghost_warning(const std::string& path, const GhostRegion& ghost) {
    return path + ": an animal resting at (" + std::to_string(ghost.place.x) + ", " +
           std::to_string(ghost.place.y) + ") stays in the background (" +
           std::to_string(ghost.size) +
           " pixels) and may be tracked in place of the animal; --background spread avoids it";
}

}  // namespace velt
