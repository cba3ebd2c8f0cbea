/*
 * Tests a track against its video by comparing a few chosen frames with the clean background
 * around the tracked position. video_evidence prepares the backgrounds and the ghost region, which
 * check_against_video then only reads. That function picks samples from frozen stretches and from
 * the ghost, queues them in a FrameLooks, has the video read in one pass, and then collects the
 * answers. The verdict on a few frames is carried over to the whole stretch, or to all the time on
 * the ghost.
 */
#include "core/analysis/track_checks_video.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <opencv2/imgproc.hpp>
#include <tuple>
#include <vector>

#include "core/analysis/time_bins.hpp"
#include "core/track/leading_frames.hpp"
#include "core/vid/background.hpp"
#include "core/vid/clean_background.hpp"
#include "core/vid/frames.hpp"
#include "core/vid/grey_frame.hpp"

namespace velt {

namespace {

// The video frame of sample `i`: its own number when the lines carry one.
int frame_of(const Track& track, size_t i) {
    // Frame_N counts from 1 and the video's frames from 0, so Frame_N 1 is frame 0. The clamp
    // keeps the cast to int in range.
    const int64_t n = track[i].Frame_N > 0 ? track[i].Frame_N - 1 : static_cast<int64_t>(i);
    return static_cast<int>(std::clamp<int64_t>(n, 0, std::numeric_limits<int>::max()));
}

// A coordinate too large for an int becomes the nearest int instead of wrapping round to a place
// inside the picture.
cv::Point place_of(const Coordinate& c) {
    return {cv::saturate_cast<int>(c.X), cv::saturate_cast<int>(c.Y)};
}

// Reads each frame once, in rising order so that the seeks go forward, and
// says for each whether it shows an animal at its place.
class FrameLooks {
public:
    // Asking twice for the same frame and place keeps one entry, so it is compared once.
    void ask(int frame, cv::Point place) { asked_.emplace(std::pair{frame, place}, false); }

    void look(cv::VideoCapture& capture, const std::string& path, const cv::Mat& clean) {
        cv::Mat grey;
        int held = -1;
        for (auto& [key, animal] : asked_) {
            const auto& [frame, place] = key;
            // Keys are sorted by frame first, so places asked for in the same frame follow each
            // other and share one read.
            if (frame != held) {
                const cv::Mat picture = read_frame_at(capture, frame, path);
                held = frame;
                grey.release();
                if (picture.empty()) continue;
                if (picture.channels() == 3) {
                    grey_of_bgr(picture, grey);
                } else {
                    picture.copyTo(grey);
                }
            }
            if (grey.empty()) {
                unread_.push_back(key);
                continue;
            }
            animal = shows_animal(grey, clean, place);
        }
    }

    // Nothing when the frame could not be read.
    std::optional<bool> animal(int frame, cv::Point place) const {
        const std::pair key{frame, place};
        if (std::find(unread_.begin(), unread_.end(), key) != unread_.end()) return std::nullopt;
        // at() throws for a pair that was never asked for, so callers must derive frame and place
        // exactly as they did for ask().
        return asked_.at(key);
    }

private:
    // cv::Point has no ordering of its own. The frame must stay the first criterion, since look()
    // depends on it for reading forward.
    struct Less {
        bool operator()(const std::pair<int, cv::Point>& a,
                        const std::pair<int, cv::Point>& b) const {
            return std::tie(a.first, a.second.x, a.second.y) <
                   std::tie(b.first, b.second.x, b.second.y);
        }
    };
    std::map<std::pair<int, cv::Point>, bool, Less> asked_;
    std::vector<std::pair<int, cv::Point>> unread_;
};

// Takes the region's size as the area of a disc and adds two pixels: a size of 314 gives a radius
// of about 10, so positions up to about 12 pixels from its place count as on the ghost.
bool on_ghost(const GhostRegion& ghost, const Coordinate& c) {
    // The region's radius as a disc, which already holds the blur's margin.
    const double radius = std::sqrt(static_cast<double>(ghost.size) / CV_PI) + 2.0;
    return std::hypot(static_cast<double>(c.X - ghost.place.x),
                      static_cast<double>(c.Y - ghost.place.y)) <= radius;
}

}  // namespace

Result<VideoEvidence> video_evidence(cv::VideoCapture& capture, const std::string& path) {
    const int frame_count = sampled_frame_count(capture);
    FrameStore store;
    const SampleFrames frames = background_sample_frames(frame_count);
    if (auto read = read_frames(capture, path, frames, store); !read) return error_of(read);
    auto background = background_of(store, frames);
    if (!background) return error_of(background);
    // Works on the same store that read_frames filled above, so the sampling has to come first.
    auto clean = estimate_clean_background(capture, path, frame_count, store);
    if (!clean) return error_of(clean);
    VideoEvidence evidence;
    evidence.background = std::move(*background);
    evidence.clean = std::move(clean->picture);
    // Reads the pictures from `evidence`, as the local background has been moved from by now.
    evidence.ghost = find_ghost(evidence.background, evidence.clean);
    return evidence;
}

bool shows_animal(const cv::Mat& frame, const cv::Mat& clean, cv::Point place) {
    const cv::Rect picture(cv::Point(0, 0), frame.size());
    // Also keeps the subtractions below from overflowing, as a saturated place far outside ends
    // here. absdiff needs pictures of equal size.
    if (!picture.contains(place) || frame.size() != clean.size()) return false;
    constexpr int near = 2;
    // The crop is wider than the tested square by half the blur, so that inside the picture the
    // blur of each tested pixel uses real neighbours and not a made-up border. With a blur of 5
    // the margin would be 4: a 9 by 9 crop around a 5 by 5 centre.
    const int margin = near + ghost_blur / 2;
    const cv::Rect around =
        cv::Rect(place.x - margin, place.y - margin, 2 * margin + 1, 2 * margin + 1) & picture;
    cv::Mat difference;
    cv::absdiff(frame(around), clean(around), difference);
    cv::blur(difference, difference, cv::Size(ghost_blur, ghost_blur));
    // Cut to the picture in picture coordinates, then moved into those of the crop. With a margin
    // of 4, place (50, 50) has its crop at (46, 46) and its centre at (2, 2) within it; at place
    // (1, 1) both start at (0, 0) and the centre shrinks to 4 by 4.
    const cv::Rect centre =
        (cv::Rect(place.x - near, place.y - near, 2 * near + 1, 2 * near + 1) & picture) -
        around.tl();
    double most = 0.0;
    cv::minMaxLoc(difference(centre), nullptr, &most);
    return most > ghost_contrast;
}

// Adds to lost_s but replaces ghost_s, so it must run once for each result of check_track; a
// second run would count the frozen time twice.
void check_against_video(cv::VideoCapture& capture, const std::string& path,
                         const VideoEvidence& evidence, const Track& track,
                         const TrackTiming& timing, TrackChecks& checks) {
    const GhostRegion* ghost = evidence.ghost ? &*evidence.ghost : nullptr;
    std::vector<FrozenStretch> frozen = frozen_stretches(track, timing);
    // Stretches on the ghost are judged with it.
    std::erase_if(
        frozen, [&](const FrozenStretch& s) { return ghost && on_ghost(*ghost, track[s.first]); });
    // Longest first, so the cut below drops the shortest stretches, which then add nothing to
    // lost_s. Equal lengths stay in the order of time.
    std::stable_sort(
        frozen.begin(), frozen.end(),
        [](const FrozenStretch& a, const FrozenStretch& b) { return a.count > b.count; });
    if (frozen.size() > most_frozen_looked_at) frozen.resize(most_frozen_looked_at);

    std::vector<size_t> on;
    if (ghost) {
        for (size_t i = leading_unfound(track); i < track.size(); ++i) {
            if (on_ghost(*ghost, track[i])) on.push_back(i);
        }
    }
    std::vector<size_t> ghost_looks;
    const size_t looks = std::min(on.size(), most_ghost_looked_at);
    // Takes the middle of each of `looks` equal parts of `on`: 100 samples and 12 looks give
    // places 4, 12, 20 and so on up to 95. When `on` has no more samples than looks, the formula
    // comes down to k and takes each one. An empty `on` skips the loop, and with it the division
    // by zero.
    for (size_t k = 0; k < looks; ++k)
        ghost_looks.push_back(on[(2 * k + 1) * on.size() / (2 * looks)]);

    FrameLooks frames;
    const auto middle = [](const FrozenStretch& s) { return s.first + s.count / 2; };
    for (const FrozenStretch& s : frozen) {
        frames.ask(frame_of(track, middle(s)), place_of(track[middle(s)]));
    }
    for (size_t i : ghost_looks) frames.ask(frame_of(track, i), place_of(track[i]));
    frames.look(capture, path, evidence.clean);

    // The middle frame speaks for its whole stretch: 50 samples at 25 frames per second with no
    // animal there add 2 s.
    for (const FrozenStretch& s : frozen) {
        const auto animal = frames.animal(frame_of(track, middle(s)), place_of(track[middle(s)]));
        if (animal && !*animal)
            checks.lost_s += samples_seconds(timing, static_cast<double>(s.count));
    }
    // Zero and not empty: the video was examined and has no ghost, while an empty value stands for
    // a track without a video.
    if (!ghost) {
        checks.ghost_s = 0.0;
        return;
    }
    size_t judged = 0;
    size_t empty = 0;
    for (size_t i : ghost_looks) {
        const auto animal = frames.animal(frame_of(track, i), place_of(track[i]));
        if (!animal) continue;
        ++judged;
        if (!*animal) ++empty;
    }
    // Scales the time on the ghost by the share of judged frames without an animal: 2 s on the
    // ghost with 3 of 12 frames empty give 0.5 s.
    const double on_s = samples_seconds(timing, static_cast<double>(on.size()));
    checks.ghost_s =
        judged > 0 ? on_s * static_cast<double>(empty) / static_cast<double>(judged) : 0.0;
}

}  // namespace velt
