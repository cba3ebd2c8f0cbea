#include "core/tracking/auto_reference.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <opencv2/imgproc.hpp>

namespace velt {

namespace {

// Beyond the frame's noise a pixel must stand out by this much more: the
// noise is measured on a sparse sample, and the picture holds more pixels.
constexpr double noise_margin = 1.0;
// The share of sparse pixels, in thousandths, left out of the noise as the
// animals' own (a body covers a few thousandths of the picture).
constexpr int animals_share = 5;
// Each frame's light and noise are measured on a sparse picture about this
// wide: a few thousand pixels give steady medians at little cost.
constexpr int sparse_width = 64;
// A region standing out over more than this share of the picture, in per
// cent, is larger than an animal.
constexpr int largest_animal = 1;
// What reaches in stands out by this much at least (a hand does by far
// more); fainter flicker spreads in wide nets that are no object.
constexpr int entering_contrast = 16;
// The floor is steady enough to measure light by where its range spans
// less than this.
constexpr int steady_range = 24;
// For this many frames after something large reached in, what is left of
// it at the edge where it was (a hand's fingers as it withdraws) is still
// no animal.
constexpr int64_t hand_memory = 12;

// Whether two masks of one size share a pixel.
bool overlaps(const cv::Mat& a, const cv::Mat& b) {
    cv::Mat both;
    cv::bitwise_and(a, b, both);
    return cv::countNonZero(both) > 0;
}

}  // namespace

int64_t AutoReference::lead() const { return hand_memory; }

AutoReference::AutoReference(std::shared_ptr<const AutoBackground> model)
    : model_(std::move(model)), cells_(model_->floor.size(), sparse_width) {
    cells_.sparse(model_->floor, floor_small_);
    cells_.sparse(model_->low, low_small_);
    cells_.sparse(model_->high, high_small_);
    cv::Mat range;
    cv::subtract(high_small_, low_small_, range);
    cv::compare(range, cv::Scalar(steady_range), steady_small_, cv::CMP_LT);
    erosion_ = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3));
}

bool AutoReference::darker_side() const { return model_->contrast != AnimalContrast::lighter; }

bool AutoReference::lighter_side() const { return model_->contrast != AnimalContrast::darker; }

void AutoReference::measure_excess(const cv::Mat& small, const FrameLight& light) {
    cv::Mat& out = sparse_excess_;
    out.create(small.size(), CV_8UC1);
    out.setTo(cv::Scalar(0));
    if (darker_side()) {
        cells_.apply(low_small_, light, 0.0, edge_small_, true);
        cv::subtract(edge_small_, small, out_small_);
        cv::max(out, out_small_, out);
    }
    if (lighter_side()) {
        cells_.apply(high_small_, light, 0.0, edge_small_, true);
        cv::subtract(small, edge_small_, out_small_);
        cv::max(out, out_small_, out);
    }
}

void AutoReference::find_entering() {
    cv::Mat standing;
    cv::compare(sparse_excess_, cv::Scalar(entering_contrast), standing, cv::CMP_GT);
    entering_small_.create(standing.size(), CV_8UC1);
    entering_small_.setTo(cv::Scalar(0));
    cv::Mat large(standing.size(), CV_8UC1, cv::Scalar(0));
    bool any_large = false;
    cv::Mat footprint;
    for (const cv::Mat& earlier : recent_large_) {
        if (earlier.empty()) continue;
        if (footprint.empty())
            footprint = earlier.clone();
        else
            cv::bitwise_or(footprint, earlier, footprint);
    }
    const int largest = static_cast<int>(standing.total() * largest_animal / 100);
    // Most frames hold nothing that large at all, and had nothing reaching
    // in just before.
    if (cv::countNonZero(standing) > largest || !footprint.empty()) {
        cv::Mat labels;
        cv::Mat stats;
        cv::Mat centres;
        const int count =
            cv::connectedComponentsWithStats(standing, labels, stats, centres, 8, CV_32S);
        for (int label = 1; label < count; ++label) {
            const int x = stats.at<int>(label, cv::CC_STAT_LEFT);
            const int y = stats.at<int>(label, cv::CC_STAT_TOP);
            const int w = stats.at<int>(label, cv::CC_STAT_WIDTH);
            const int h = stats.at<int>(label, cv::CC_STAT_HEIGHT);
            const bool at_edge =
                x == 0 || y == 0 || x + w == standing.cols || y + h == standing.rows;
            if (!at_edge) continue;
            cv::Mat region;
            cv::compare(labels, cv::Scalar(label), region, cv::CMP_EQ);
            if (stats.at<int>(label, cv::CC_STAT_AREA) > largest) {
                large.setTo(cv::Scalar(255), region);
                entering_small_.setTo(cv::Scalar(255), region);
                any_large = true;
            } else if (!footprint.empty() && overlaps(region, footprint)) {
                entering_small_.setTo(cv::Scalar(255), region);
            }
        }
    }
    // The region's fringe, blurred like the frame, is the region's too: it
    // is no part of the frame's noise.
    if (cv::countNonZero(entering_small_) > 0)
        cv::dilate(entering_small_, entering_small_, erosion_);
    // Only what was large is remembered, so that what a frame leaves out
    // depends on the last few frames alone.
    recent_large_.push_back(any_large ? large : cv::Mat());
    if (static_cast<int64_t>(recent_large_.size()) > hand_memory) recent_large_.pop_front();
}

double AutoReference::noise_level() const {
    std::array<int64_t, 256> counts{};
    int64_t pixels = 0;
    for (int y = 0; y < sparse_excess_.rows; ++y) {
        const auto* row = sparse_excess_.ptr<std::uint8_t>(y);
        const auto* in = entering_small_.ptr<std::uint8_t>(y);
        for (int x = 0; x < sparse_excess_.cols; ++x) {
            if (in[x] != 0) continue;
            ++counts[row[x]];
            ++pixels;
        }
    }
    const int64_t left_out = pixels * animals_share / 1000;
    int64_t above = 0;
    for (int level = 255; level > 0; --level) {
        above += counts[static_cast<size_t>(level)];
        if (above > left_out) return level;
    }
    return 0.0;
}

bool AutoReference::leave_out_entering(double margin) {
    if (cv::countNonZero(entering_small_) == 0) return false;
    // Only when something else stands out: an animal held in the hand is
    // part of the hand's region and is still to be found.
    cv::Mat elsewhere;
    cv::compare(sparse_excess_, cv::Scalar(margin), elsewhere, cv::CMP_GT);
    elsewhere.setTo(cv::Scalar(0), entering_small_);
    if (cv::countNonZero(elsewhere) == 0) return false;
    cv::resize(entering_small_, entering_, model_->floor.size(), 0, 0, cv::INTER_NEAREST);
    const int grow = 2 * model_->floor.cols / entering_small_.cols + 1;
    cv::dilate(entering_, entering_,
               cv::getStructuringElement(cv::MORPH_RECT, cv::Size(grow, grow)));
    return true;
}

Result<const cv::Mat*> AutoReference::reference_for(const cv::Mat& prepared) {
    if (prepared.size() != model_->floor.size() || prepared.type() != CV_8UC1)
        return &model_->floor;  // the run reports the mismatch
    cells_.sparse(prepared, small_);
    const FrameLight light = cells_.measure(small_, floor_small_, steady_small_);
    measure_excess(small_, light);
    // Something large that reaches in over the picture's edge (a hand, a
    // net) is no part of the frame's noise, and no animal while something
    // else stands out.
    find_entering();
    const double margin = noise_margin + noise_level();
    const bool entering = leave_out_entering(margin);
    // How far each pixel stands out, kept only where its neighbours stand
    // out as far (an erosion): a caustic brighter than ever sampled, or a
    // glint, stands out along a thin line or a speck, an animal over its
    // body. The reference is then the frame moved by what is kept, so that
    // their difference is exactly that.
    const cv::Mat* moved = &prepared;
    if (darker_side()) {
        cells_.excess_below(model_->low, prepared, light, margin, excess_);
        cv::erode(excess_, excess_, erosion_);
        if (entering) excess_.setTo(cv::Scalar(0), entering_);
        cv::add(*moved, excess_, reference_);
        moved = &reference_;
    }
    if (lighter_side()) {
        cells_.excess_above(model_->high, prepared, light, margin, excess_);
        cv::erode(excess_, excess_, erosion_);
        if (entering) excess_.setTo(cv::Scalar(0), entering_);
        cv::subtract(*moved, excess_, reference_);
    }
    return &reference_;
}

}  // namespace velt
