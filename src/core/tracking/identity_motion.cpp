/*
 * Follows a fixed number of animals by pairing each frame's detections with predicted positions.
 * Regions are first split into detections, then assign() pairs these with the animals, and each
 * animal already seen goes through either see() or miss(), which update its motion and write its
 * record. The state carries over from frame to frame, so frames must come in rising order.
 */
#include "core/tracking/identity_motion.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/track/step_length.hpp"
#include "core/tracking/assignment.hpp"
#include "core/tracking/regions.hpp"

namespace velt {

namespace {

constexpr const char* reason_predicted = "predicted";
constexpr const char* reason_held = "held";
constexpr const char* reason_shared = "shared";
// How much of a new step the estimated speed takes up, the rest being the
// speed so far: enough to follow a turn, little enough to ride over the
// jitter of a region's centre.
constexpr double speed_update = 0.5;

double distance(cv::Point2d a, cv::Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

// Scales the distances in pixels and leaves the frame counts and the slowing at their defaults. A
// blur of 6 gives the defaults of MotionRules, with a gate of 36; a blur below 1 counts as 1.
MotionRules motion_rules_for_blur(int blur) {
    MotionRules rules;
    rules.gate = 6.0 * std::max(blur, 1);
    rules.gate_growth = std::max(blur, 1);
    rules.missed_cost = std::max(blur, 1);
    rules.region_reach = std::max(blur, 1);
    return rules;
}

// The tracks and stretches take their size from `animals_`, so a count below 1 is raised to 1 for
// all three, which share their index.
MotionAssignment::MotionAssignment(int64_t animals, MotionRules rules, cv::Size picture)
    : rules_(rules),
      picture_(picture),
      animals_(static_cast<size_t>(std::max<int64_t>(animals, 1))),
      tracks_(animals_.size()),
      stretches_(animals_.size()) {}

// Infinity means that any distance will do, and assign() also reads it as the sign of an animal
// not followed. With the defaults an animal missed 3 times has a gate of 36 + 3 x 6 = 54.
double MotionAssignment::gate_of(const Animal& animal) const {
    if (!animal.seen || animal.missed > rules_.lost_frames) {
        return std::numeric_limits<double>::infinity();
    }
    return rules_.gate + rules_.gate_growth * static_cast<double>(animal.missed);
}

// `missed` is the count before the present frame, so `<` here agrees with `<=` in miss(), which
// counts first. With 8 coast frames, an animal missed 7 times is still expected farther on, one
// missed 8 times where it stands.
cv::Point2d MotionAssignment::predicted(const Animal& animal) const {
    return animal.missed < rules_.coast_frames ? animal.at + animal.velocity : animal.at;
}

MotionAssignment::Detections MotionAssignment::detections(
    std::span<const std::vector<cv::Point>> regions, std::span<const int> holds) const {
    // Only animals seen in the frame before count: one missed may rest
    // unseen on its ghost, and a walker passing over it must not be halved.
    std::vector<std::vector<cv::Point2d>> inside(regions.size());
    // Squared once, so that the pixel loop compares squared distances and takes no roots.
    const double reach = rules_.region_reach * rules_.region_reach;
    for (const Animal& animal : animals_) {
        if (!animal.seen || animal.missed > 0) continue;
        const cv::Point2d p = predicted(animal);
        size_t best = regions.size();
        double best_d = reach;
        for (size_t r = 0; r < regions.size(); ++r) {
            for (const cv::Point& pixel : regions[r]) {
                const cv::Point2d d = cv::Point2d(pixel) - p;
                const double dd = d.dot(d);
                // The second condition lets a pixel exactly at the reach count while no region has
                // been found; after that only a nearer pixel wins, so the first region keeps a
                // tie.
                if (dd < best_d || (best == regions.size() && dd <= best_d)) {
                    best_d = dd;
                    best = r;
                }
            }
        }
        if (best < regions.size()) inside[best].push_back(p);
    }
    Detections found;
    for (size_t r = 0; r < regions.size(); ++r) {
        const std::vector<cv::Point>& pixels = regions[r];
        if (pixels.empty()) continue;
        const int by_area = r < holds.size() ? holds[r] : 1;
        // Predictions split the region only when there are at least two and no fewer than the area
        // tells. Two predictions with an area for one give two detections marked shared; with an
        // area for two they give the same split unmarked; with an area for three the area decides.
        const bool by_motion =
            inside[r].size() >= 2 && std::cmp_greater_equal(inside[r].size(), by_area);
        const std::vector<cv::Point> split =
            by_motion ? split_pixels(pixels, inside[r]) : split_by_area(pixels, by_area);
        found.points.insert(found.points.end(), split.begin(), split.end());
        const bool shared = by_motion && std::cmp_greater(inside[r].size(), by_area);
        found.shared.insert(found.shared.end(), split.size(), shared ? 1 : 0);
    }
    return found;
}

void MotionAssignment::add_regions(int64_t frame_n, std::span<const std::vector<cv::Point>> regions,
                                   std::span<const int> holds) {
    const Detections found = detections(regions, holds);
    assign(frame_n, found.points, found.shared);
}

void MotionAssignment::add_frame(int64_t frame_n, std::span<const cv::Point> detections) {
    assign(frame_n, detections, {});
}

void MotionAssignment::write(size_t animal, int64_t frame_n) {
    Track& track = tracks_[animal];
    Coordinate c;
    c.X = std::lround(animals_[animal].at.x);
    c.Y = std::lround(animals_[animal].at.y);
    c.Frame_N = frame_n;
    c.Is_Valid = true;
    // The step is measured between written records, which are rounded to whole pixels, while `at`
    // keeps its fractions for the motion.
    if (!track.empty()) c.Delta = step_length(track.back(), c);
    track.push_back(std::move(c));
}

void MotionAssignment::mark(size_t animal, int64_t frame_n, const char* reason) {
    std::vector<UncertainStretch>& stretches = stretches_[animal];
    // A stretch grows only while the reason stays the same and no frame lies between: predicted in
    // frames 5, 6 and 7 is one stretch, and held in frame 8 starts another.
    if (!stretches.empty() && stretches.back().last_frame == frame_n - 1 &&
        stretches.back().reason == reason) {
        stretches.back().last_frame = frame_n;
        return;
    }
    stretches.push_back({static_cast<int64_t>(animal) + 1, frame_n, frame_n, reason});
}

void MotionAssignment::see(size_t index, cv::Point detection, int64_t frame_n) {
    Animal& animal = animals_[index];
    const cv::Point2d now(detection.x, detection.y);
    if (animal.seen) {
        // Measured from where the animal was last really seen, not from a predicted place, and
        // spread over the frames between. Seen at x = 10 and again 4 frames later at x = 18, it
        // moved 2 per frame; a velocity of 4 until then becomes 3. A frame number given twice
        // would divide by zero.
        const double frames = static_cast<double>(frame_n - animal.last_seen_frame);
        const cv::Point2d step = (now - animal.last_seen) * (1.0 / frames);
        animal.velocity = animal.velocity * (1.0 - speed_update) + step * speed_update;
    }
    animal.seen = true;
    animal.at = now;
    animal.last_seen = now;
    animal.last_seen_frame = frame_n;
    animal.missed = 0;
    write(index, frame_n);
}

void MotionAssignment::miss(size_t index, int64_t frame_n) {
    Animal& animal = animals_[index];
    ++animal.missed;
    if (animal.missed <= rules_.coast_frames) {
        // The slowing comes before the move, so a speed of 10 with the default rules moves the
        // animal by 8, then by 6.4.
        animal.velocity *= rules_.coast_slowing;
        animal.at += animal.velocity;
        if (!picture_.empty()) {
            animal.at.x = std::clamp(animal.at.x, 0.0, static_cast<double>(picture_.width - 1));
            animal.at.y = std::clamp(animal.at.y, 0.0, static_cast<double>(picture_.height - 1));
        }
        mark(index, frame_n, reason_predicted);
    } else {
        // Once found again, the animal starts from half its new step instead of an outdated speed.
        animal.velocity = cv::Point2d(0.0, 0.0);
        mark(index, frame_n, reason_held);
    }
    write(index, frame_n);
}

void MotionAssignment::assign(int64_t frame_n, std::span<const cv::Point> detections,
                              std::span<const char> shared) {
    const bool started =
        std::any_of(animals_.begin(), animals_.end(), [](const Animal& a) { return a.seen; });
    // Until a frame has detections nothing is written. The first that has them gives out the
    // numbers: detections beyond the number of animals are dropped, and animals beyond the
    // detections stay unseen.
    if (!started) {
        const size_t first = std::min(detections.size(), animals_.size());
        for (size_t k = 0; k < first; ++k) see(k, detections[k], frame_n);
        return;
    }
    const double infinity = std::numeric_limits<double>::infinity();
    std::vector<char> taken(detections.size(), 0);
    std::vector<char> placed(animals_.size(), 0);
    // Animals followed closely pick first; the lost and the never seen share
    // what is left, so none of them can push a followed animal off its own.
    for (const bool followed : {true, false}) {
        std::vector<size_t> rows;
        for (size_t a = 0; a < animals_.size(); ++a) {
            // A finite gate marks a followed animal, so one that found nothing in the first round
            // is not tried again in the second.
            const bool close = std::isfinite(gate_of(animals_[a]));
            if (!placed[a] && close == followed) rows.push_back(a);
        }
        if (rows.empty()) continue;
        cv::Mat cost(static_cast<int>(rows.size()), static_cast<int>(detections.size()), CV_64FC1);
        for (size_t r = 0; r < rows.size(); ++r) {
            const Animal& animal = animals_[rows[r]];
            const cv::Point2d predicted = this->predicted(animal);
            const double gate = gate_of(animal);
            for (size_t d = 0; d < detections.size(); ++d) {
                // Walking animals also stop at once: whichever of going on
                // and standing still explains the detection better counts.
                double value = animal.seen ? distance(predicted, detections[d]) : 0.0;
                // This counts against the gate too: missed once, an animal has a default gate of
                // 42 but reaches only detections within 36 pixels.
                if (animal.missed > 0) value += rules_.missed_cost;
                // An infinite cost rules the pair out, either because the first round took the
                // detection or because it lies too far away.
                if (taken[d] || value > gate) value = infinity;
                cost.at<double>(static_cast<int>(r), static_cast<int>(d)) = value;
            }
        }
        const std::vector<int> paired = cheapest_pairing(cost);
        for (size_t r = 0; r < rows.size(); ++r) {
            if (paired[r] < 0) continue;
            taken[paired[r]] = 1;
            placed[rows[r]] = 1;
            see(rows[r], detections[paired[r]], frame_n);
            const size_t d = static_cast<size_t>(paired[r]);
            // Shorter or empty `shared` is allowed and means that nothing was split by motion, as
            // in add_frame().
            if (d < shared.size() && shared[d]) mark(rows[r], frame_n, reason_shared);
        }
    }
    for (size_t a = 0; a < animals_.size(); ++a) {
        // Animals never seen are passed over, so their tracks stay empty; every other one gets
        // exactly one record per frame.
        if (!placed[a] && animals_[a].seen) miss(a, frame_n);
    }
}

std::vector<UncertainStretch> MotionAssignment::uncertain() const {
    std::vector<UncertainStretch> all;
    for (const auto& stretches : stretches_)
        all.insert(all.end(), stretches.begin(), stretches.end());
    return all;
}

}  // namespace velt
