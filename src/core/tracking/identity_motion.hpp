#pragma once
// Identities kept through contacts by motion: each animal's position is
// predicted from its recent motion, and the frame's detections are handed to
// the predictions by the cheapest pairing (assignment.hpp), a detection
// farther than the gate from a prediction never taken.
//
// The numbering is fixed by the first frame with detections: animal k is its
// k-th detection. An animal without a detection in a frame (hidden in a
// region with another, or resting on its own ghost in the background) is not
// moved to another's detection: for up to `coast_frames` frames it goes on
// along its slowing motion ("predicted"), then it stays where it was last
// ("held"); either way the frame is listed as uncertain and the block still
// has its line. The gate widens with every frame an animal is missed, and an
// animal missed for more than `lost_frames` frames, like one never seen, may
// take any detection no other animal took. Where animals lie so close that
// their region looks smaller than their number, the region is split among
// the animals predicted in it (add_regions), and those frames are listed as
// uncertain too ("shared"). Delta is the distance from the animal's previous
// written position, 0 for its first. Predicted and held positions stay inside
// the picture: an animal walking out of it is held at its edge, since a data
// file's coordinates have no sign.

#include <cstdint>
#include <opencv2/core.hpp>
#include <span>
#include <vector>

#include "core/track/coordinate.hpp"
#include "core/tracking/uncertain_report.hpp"

namespace velt {

struct MotionRules {
    double gate = 36.0;        // pixels from the prediction
    double gate_growth = 6.0;  // pixels the gate widens per missed frame
    int64_t coast_frames = 8;
    int64_t lost_frames = 25;
    double coast_slowing = 0.8;  // the speed kept per coasted frame
    // Added to the cost of an animal missed in the frame before: where a
    // detection lies as near to one that was seen as to one that was not
    // (a walker over the ghost of a resting animal), the seen one takes it.
    double missed_cost = 6.0;
    // Pixels from a region within which a prediction counts as in it.
    double region_reach = 6.0;
};

// A gate for the tracker's blur: the side of the square the nearest rule
// blanks around an animal (6 x blur).
MotionRules motion_rules_for_blur(int blur);

class MotionAssignment {
public:
    // `animals` at least 1; `picture` the size of the frames whose finds are
    // assigned (empty: positions are not bounded).
    MotionAssignment(int64_t animals, MotionRules rules, cv::Size picture = {});

    // Assigns the detections of frame `frame_n` (from 1, frames in order).
    void add_frame(int64_t frame_n, std::span<const cv::Point> detections);

    // Assigns the regions of frame `frame_n` (regions.hpp: their pixels and
    // the animals their areas say they hold). A region holds at least the
    // animals seen in the frame before whose predictions lie in it or within
    // `region_reach` of it; split among them, its pixels start from those
    // predictions, so animals that overlap until the area counts too few
    // still get a detection each, near its own animal. Such a detection is
    // listed as uncertain ("shared"): the animals were told apart by motion
    // alone. The other regions give the detections their areas tell.
    void add_regions(int64_t frame_n, std::span<const std::vector<cv::Point>> regions,
                     std::span<const int> holds);

    // The written records of each animal, animal 0 first; an animal never
    // seen has none.
    const std::vector<Track>& tracks() const { return tracks_; }

    // The uncertain stretches so far, by animal, then frame.
    std::vector<UncertainStretch> uncertain() const;

private:
    struct Animal {
        bool seen = false;
        cv::Point2d at;        // where it stands now (seen, predicted or held)
        cv::Point2d velocity;  // pixels per frame
        cv::Point2d last_seen;
        int64_t last_seen_frame = 0;
        int64_t missed = 0;  // frames since it was last seen
    };
    struct Detections {
        std::vector<cv::Point> points;
        std::vector<char> shared;  // per point: split by predictions beyond the area's count
    };
    Detections detections(std::span<const std::vector<cv::Point>> regions,
                          std::span<const int> holds) const;
    void assign(int64_t frame_n, std::span<const cv::Point> detections,
                std::span<const char> shared);
    void see(size_t animal, cv::Point detection, int64_t frame_n);
    void miss(size_t animal, int64_t frame_n);
    void write(size_t animal, int64_t frame_n);
    void mark(size_t animal, int64_t frame_n, const char* reason);
    double gate_of(const Animal& animal) const;
    cv::Point2d predicted(const Animal& animal) const;

    MotionRules rules_;
    cv::Size picture_;
    std::vector<Animal> animals_;
    std::vector<Track> tracks_;
    std::vector<std::vector<UncertainStretch>> stretches_;  // per animal
};

}  // namespace velt
