#pragma once
// The multi-animal tracker: in every frame up to n difference peaks against
// the background (algo5mul3), each handed to the animal whose last position
// is nearest, and one block per animal in the data file.
//
// The numbering is fixed by the first frame with peaks: animal k is its k-th
// strongest peak. From then on, for each peak in order, every animal without
// a position yet receives it, and so does every animal whose last position is
// nearest; squared distances are compared as integers, so a tie is exact.
// Each assignment moves that animal's last position, so a later peak of the
// same frame is measured from where the earlier ones left the animals. Of
// several peaks one animal receives in a frame only the first is written;
// Delta is the distance from the animal's previous written position, 0 for
// its first.
//
// With IdentityRule::motion the frame's finds are regions of the difference
// (regions.hpp) and the animals keep their identities by motion
// (identity_motion.hpp); the run then writes the uncertain frames beside the
// data file, while a run by the nearest rule removes such a list left by an
// earlier run, which would no longer belong to the track.

#include <cstdint>
#include <opencv2/core.hpp>
#include <span>
#include <vector>

#include "core/track/coordinate.hpp"
#include "core/tracking/frame_source.hpp"
#include "core/tracking/identity_motion.hpp"
#include "core/tracking/run_reference.hpp"
#include "core/tracking/tracker_loop.hpp"
#include "core/tracking/tracking_run.hpp"

namespace velt {

class TrackAssignment {
public:
    // `animals` at least 1.
    explicit TrackAssignment(int64_t animals);

    // Assigns the peaks of frame `frame_n` (from 1, frames in order),
    // strongest first.
    void add_frame(int64_t frame_n, std::span<const cv::Point> peaks);

    // The written records of each animal, animal 0 first; an animal that never
    // received a peak has none.
    const std::vector<Track>& tracks() const { return tracks_; }

private:
    struct Last {
        bool any = false;  // has received a peak
        cv::Point at;      // the last peak received
        int64_t frame = 0;
    };
    void receive(size_t animal, cv::Point peak, int64_t frame_n);

    std::vector<Track> tracks_;
    std::vector<Last> last_;
    std::vector<int64_t> squared_;  // per animal, for the peak being assigned
    std::vector<char> received_;    // per animal, for the peak being assigned
    bool started_ = false;
};

class MultiAnimalStep : public FrameStep {
public:
    // `picture`: the size of the frames scored, which positions by motion
    // stay inside.
    MultiAnimalStep(int64_t animals, int blur, double fraction,
                    IdentityRule identity = IdentityRule::nearest, cv::Size picture = {});

    void score(const cv::Mat& prepared, const cv::Mat& reference, const cv::Mat& mask,
               cv::Mat& difference, FrameScore& score) const override;
    // Assigns the frame's finds and marks them all.
    size_t apply(int64_t index, const FrameScore& score) override;
    // Whether any animal received a position.
    bool found_any() const override;
    double strongest() const override { return strongest_; }

    const std::vector<Track>& tracks() const;
    // The uncertain stretches (by motion only; none by the nearest rule).
    std::vector<UncertainStretch> uncertain() const;

private:
    int animals_ = 1;
    int blur_ = 1;
    double fraction_ = 0.0;
    IdentityRule identity_ = IdentityRule::nearest;
    TrackAssignment assignment_;
    MotionAssignment motion_;
    double strongest_ = 0.0;
};

// The multi-animal tracker on the video at input.video_path, following
// input.params.animals animals with input.params.blur and fraction; it
// always writes the default template.
RunResult process_multiple(const RunInput& input, const BackgroundSource& background,
                           const RunCallbacks& callbacks);

// The same on frames from `source`, for a video already opened and measured;
// it writes the data file of input.video_path like the above.
RunResult track_multiple(FrameSource& source, const VideoTiming& timing, const RunReference& run,
                         const RunInput& input, const RunCallbacks& callbacks);

}  // namespace velt
