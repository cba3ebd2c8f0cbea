#include "core/tracking/auto_reference.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace velt {

namespace {

// Beyond the frame's noise a pixel must stand out by this much more: the
// noise is measured on a sparse sample, and the picture holds more pixels.
constexpr double noise_margin = 3.0;
// The share of sparse pixels, in thousandths, left out of the noise as the
// animals' own (a body covers a few thousandths of the picture).
constexpr int animals_share = 5;
// The floor is steady enough to measure light by where its range spans
// less than this.
constexpr int steady_range = 24;

}  // namespace

AutoReference::AutoReference(std::shared_ptr<const AutoBackground> model)
    : model_(std::move(model)), cells_(model_->floor.size()) {
    cells_.sparse(model_->floor, floor_small_);
    cells_.sparse(model_->low, low_small_);
    cells_.sparse(model_->high, high_small_);
    cv::Mat range;
    cv::subtract(high_small_, low_small_, range);
    cv::compare(range, cv::Scalar(steady_range), steady_small_, cv::CMP_LT);
}

bool AutoReference::darker_side() const { return model_->contrast != AnimalContrast::lighter; }

bool AutoReference::lighter_side() const { return model_->contrast != AnimalContrast::darker; }

double AutoReference::noise_of(const cv::Mat& small, const FrameLight& light) {
    std::array<int, 256> counts{};
    cv::Mat out(small.size(), CV_8UC1, cv::Scalar(0));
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
    for (int y = 0; y < out.rows; ++y) {
        const auto* row = out.ptr<std::uint8_t>(y);
        for (int x = 0; x < out.cols; ++x) ++counts[row[x]];
    }
    const int64_t left_out = static_cast<int64_t>(out.total()) * animals_share / 1000;
    int64_t above = 0;
    for (int level = 255; level > 0; --level) {
        above += counts[static_cast<size_t>(level)];
        if (above > left_out) return level;
    }
    return 0.0;
}

Result<const cv::Mat*> AutoReference::reference_for(const cv::Mat& prepared) {
    if (prepared.size() != model_->floor.size() || prepared.type() != CV_8UC1)
        return &model_->floor;  // the run reports the mismatch
    cells_.sparse(prepared, small_);
    const FrameLight light = cells_.measure(small_, floor_small_, steady_small_);
    const double margin = noise_margin + noise_of(small_, light);
    const cv::Mat* kept = &prepared;
    if (darker_side()) {
        cells_.apply(model_->low, light, -margin, edge_);
        cv::max(*kept, edge_, reference_);
        kept = &reference_;
    }
    if (lighter_side()) {
        cells_.apply(model_->high, light, margin, edge_);
        cv::min(*kept, edge_, reference_);
    }
    return &reference_;
}

}  // namespace velt
