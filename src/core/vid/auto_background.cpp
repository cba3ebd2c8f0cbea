#include "core/vid/auto_background.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <opencv2/imgproc.hpp>

#include "core/vid/box_blur.hpp"
#include "core/vid/frame_light.hpp"
#include "core/vid/frames.hpp"
#include "core/vid/plane_sort.hpp"

namespace velt {

namespace {

// The sparse samples are blurred this much more to see them at an animal's
// scale: caustics' thin lines and glints fade, a body stays.
constexpr int animal_scale = 5;
// A mark fainter than this (grey levels, at the animal's scale) is not
// taken for an animal when deciding its side.
constexpr double faintest_mark = 6.0;
// Marks this close (sparse pixels) are one place.
constexpr int same_place = 3;
// Marks at one place in this many samples show a resting animal.
constexpr int fewest_resting_marks = 3;
// A path of marks this heavy (two faint steps) decides the side.
constexpr double least_path = 2 * faintest_mark;
// A resting animal covers at most this share of the picture, in per cent;
// a hand that covered a wider part at the start and left is no animal.
constexpr int largest_rest = 2;
// One side wins when its marks outweigh the other's this many times.
constexpr double clear_win = 1.5;
// A gap between a pixel's sorted samples this wide at the least parts the
// animal from the floor; wider where the samples are noisier.
constexpr int narrowest_gap = 8;
// The floor's range is taken between these shares of its samples, in per
// cent from each end: the extremes of a few dozen samples are flicker's
// rarest moments, and a range that wide would hide a pale animal (chosen on
// the realistic footage of the benchmark).
constexpr int range_share = 30;
// A floor flickers when its range on the animals' side exceeds this.
constexpr int steady_range = 12;

cv::Mat median_plane(const std::vector<cv::Mat>& planes) {
    std::vector<cv::Mat> sorted;
    for (const cv::Mat& p : planes) sorted.push_back(p.clone());
    sort_planes(sorted);
    return sorted[sorted.size() / 2];
}

// Whether `light` moves any level by half a grey level or more.
bool light_strays(const FrameLight& light) {
    const auto [lowest, highest] = std::minmax_element(light.offsets.begin(), light.offsets.end());
    const double least = light.offsets.empty() ? 0.0 : *lowest;
    const double most = light.offsets.empty() ? 0.0 : *highest;
    for (const double level : {0.0, 255.0}) {
        const double moved = (light.a - 1.0) * level + light.b;
        if (std::abs(moved + least) >= 0.5 || std::abs(moved + most) >= 0.5) return true;
    }
    return false;
}

struct Mark {
    cv::Point place;
    double strength = 0.0;
};

// The weight of the marks of one side along a path, in sample order: a mark
// counts where it moved on from the mark before, as far as an animal goes
// between two samples. An animal's marks follow its path; flicker's leap
// about.
double path_weight(const std::vector<Mark>& marks, int farthest,
                   std::vector<double>* strengths = nullptr) {
    double weight = 0.0;
    for (size_t k = 1; k < marks.size(); ++k) {
        const Mark& before = marks[k - 1];
        const Mark& now = marks[k];
        if (before.strength < faintest_mark || now.strength < faintest_mark) continue;
        const int moved = std::max(std::abs(now.place.x - before.place.x),
                                   std::abs(now.place.y - before.place.y));
        if (moved > same_place && moved <= farthest) {
            weight += std::min(before.strength, now.strength);
            if (strengths != nullptr) strengths->push_back(now.strength);
        }
    }
    return weight;
}

// The weight of the marks of one side that keep to one place: where an
// animal rested for most of the video, the floor it hid shows up on the
// other side of the median whenever it was away.
double resting_weight(const std::vector<Mark>& marks) {
    double best = 0.0;
    for (const Mark& centre : marks) {
        if (centre.strength < faintest_mark) continue;
        int count = 0;
        double weight = 0.0;
        for (const Mark& mark : marks) {
            if (mark.strength < faintest_mark) continue;
            if (std::abs(mark.place.x - centre.place.x) <= same_place &&
                std::abs(mark.place.y - centre.place.y) <= same_place) {
                ++count;
                weight += mark.strength;
            }
        }
        if (count >= fewest_resting_marks) best = std::max(best, weight);
    }
    return best;
}

struct AnimalSide {
    AnimalContrast contrast = AnimalContrast::unknown;
    double typical_mark = 0.0;  // the median strength of the animals' marks along their path
};

double median_value(std::vector<double> values) {
    if (values.empty()) return 0.0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

AnimalSide side_of_animals(const std::vector<cv::Mat>& small, const cv::Mat& median) {
    std::vector<Mark> darker;
    std::vector<Mark> lighter;
    cv::Mat typical;
    median.convertTo(typical, CV_32F);
    cv::Mat deviation;
    for (const cv::Mat& sample : small) {
        sample.convertTo(deviation, CV_32F);
        deviation -= typical;
        cv::blur(deviation, deviation, cv::Size(animal_scale, animal_scale));
        double least = 0.0;
        double most = 0.0;
        cv::Point least_at;
        cv::Point most_at;
        cv::minMaxLoc(deviation, &least, &most, &least_at, &most_at);
        darker.push_back({least_at, -least});
        lighter.push_back({most_at, most});
    }
    // Between two samples an animal crosses at most a quarter of the picture.
    const int farthest = std::max(median.cols, median.rows) / 4;
    std::vector<double> dark_marks;
    std::vector<double> light_marks;
    // The path decides; where the animals hardly moved between samples, the
    // floor a resting animal uncovered. A resting animal's own marks stay at
    // one place too (every animal pauses), so they say nothing.
    const double dark_path = path_weight(darker, farthest, &dark_marks);
    const double light_path = path_weight(lighter, farthest, &light_marks);
    if (std::max(dark_path, light_path) >= least_path) {
        if (dark_path > clear_win * light_path)
            return {AnimalContrast::darker, median_value(dark_marks)};
        if (light_path > clear_win * dark_path)
            return {AnimalContrast::lighter, median_value(light_marks)};
        return {};
    }
    const double uncovered_light = resting_weight(lighter);
    const double uncovered_dark = resting_weight(darker);
    if (uncovered_light > clear_win * uncovered_dark)
        return {AnimalContrast::darker, median_value(dark_marks)};
    if (uncovered_dark > clear_win * uncovered_light)
        return {AnimalContrast::lighter, median_value(light_marks)};
    return {};
}

// Clears the regions of `mask` larger than `largest` pixels.
void drop_large_regions(cv::Mat& mask, int largest) {
    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centres;
    const int count = cv::connectedComponentsWithStats(mask, labels, stats, centres, 8, CV_32S);
    for (int label = 1; label < count; ++label) {
        if (stats.at<int>(label, cv::CC_STAT_AREA) > largest) mask.setTo(0, labels == label);
    }
}

// Which samples show the floor at each sparse pixel (255) and which an
// animal (0): the samples on the floor's side of the widest gap between
// the pixel's sorted samples, when that gap is wider than the noise. With
// animals of either side, the larger group is the floor.
std::vector<cv::Mat> floor_samples(const std::vector<cv::Mat>& small, AnimalContrast contrast) {
    const int n = static_cast<int>(small.size());
    std::vector<cv::Mat> wide;
    for (const cv::Mat& s : small) {
        cv::Mat w;
        cv::blur(s, w, cv::Size(3, 3));
        wide.push_back(w);
    }
    std::vector<cv::Mat> sorted;
    for (const cv::Mat& w : wide) sorted.push_back(w.clone());
    sort_planes(sorted);

    // The noise: the spread of the middle half of the samples, over the
    // picture.
    cv::Mat middle_spread;
    cv::subtract(sorted[static_cast<size_t>(3 * n / 4)], sorted[static_cast<size_t>(n / 4)],
                 middle_spread);
    const int noise = static_cast<int>(cv::mean(middle_spread)[0]);
    const int least_gap = std::max(narrowest_gap, 2 * noise);

    // The widest gap and the value below it.
    const cv::Size size = small.front().size();
    cv::Mat widest(size, CV_8UC1, cv::Scalar(0));
    cv::Mat below(size, CV_8UC1, cv::Scalar(0));
    cv::Mat below_count(size, CV_8UC1, cv::Scalar(0));
    cv::Mat gap;
    cv::Mat wider;
    for (int k = 0; k + 1 < n; ++k) {
        cv::subtract(sorted[static_cast<size_t>(k + 1)], sorted[static_cast<size_t>(k)], gap);
        cv::compare(gap, widest, wider, cv::CMP_GT);
        gap.copyTo(widest, wider);
        sorted[static_cast<size_t>(k)].copyTo(below, wider);
        below_count.setTo(cv::Scalar(k + 1), wider);
    }
    cv::Mat parted;
    cv::compare(widest, cv::Scalar(least_gap), parted, cv::CMP_GE);
    // A gap that leaves the floor fewer samples than the animal means an
    // animal rested there. Believable only when the animal's samples are
    // one stretch of time (a rest is; flicker lights a pixel at random
    // moments), the floor keeps a few samples (a lone glint is no floor), and
    // over a body's area rather than at scattered pixels.
    if (contrast != AnimalContrast::unknown) {
        const int fewest_floor = std::max(2, n / 16);
        // The animal's samples are one stretch when the samples change
        // sides at most once, or twice with the first on the floor's side.
        cv::Mat changes(size, CV_8UC1, cv::Scalar(0));
        cv::Mat side;
        cv::Mat side_before;
        cv::Mat changed;
        cv::Mat first_below;
        for (int k = 0; k < n; ++k) {
            cv::compare(wide[static_cast<size_t>(k)], below, side, cv::CMP_LE);
            if (k == 0) first_below = side.clone();
            if (k > 0) {
                cv::compare(side, side_before, changed, cv::CMP_NE);
                cv::add(changes, cv::Scalar(1), changes, changed);
            }
            std::swap(side, side_before);
        }
        cv::Mat rested(size, CV_8UC1, cv::Scalar(0));
        cv::Mat animal_most(size, CV_8UC1, cv::Scalar(0));
        for (int y = 0; y < size.height; ++y) {
            const auto* counts = below_count.ptr<std::uint8_t>(y);
            const auto* turns = changes.ptr<std::uint8_t>(y);
            const auto* starts_below = first_below.ptr<std::uint8_t>(y);
            auto* most = animal_most.ptr<std::uint8_t>(y);
            auto* kept = rested.ptr<std::uint8_t>(y);
            for (int x = 0; x < size.width; ++x) {
                const int lower = counts[x];
                const int animal = contrast == AnimalContrast::darker ? lower : n - lower;
                if (animal * 2 <= n) continue;
                most[x] = 255;
                const bool starts_on_animal =
                    (starts_below[x] != 0) == (contrast == AnimalContrast::darker);
                const bool one_stretch = turns[x] <= 1 || (turns[x] == 2 && !starts_on_animal);
                if (n - animal >= fewest_floor && one_stretch) kept[x] = 255;
            }
        }
        cv::morphologyEx(rested, rested, cv::MORPH_OPEN,
                         cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
        drop_large_regions(rested, size.area() * largest_rest / 100);
        parted = (parted & ~animal_most) | (parted & rested);
    }

    std::vector<cv::Mat> floor;
    cv::Mat under;
    cv::Mat keep;
    for (const cv::Mat& w : wide) {
        cv::compare(w, below, under, cv::CMP_LE);  // 255: below the gap
        switch (contrast) {
            case AnimalContrast::darker:
                cv::bitwise_not(under, keep);
                break;
            case AnimalContrast::lighter:
                keep = under.clone();
                break;
            case AnimalContrast::unknown: {
                // The larger group: below the gap when it holds more than half.
                cv::Mat lower_larger;
                cv::compare(below_count, cv::Scalar(n / 2), lower_larger, cv::CMP_GT);
                cv::Mat same;
                cv::compare(under, lower_larger, same, cv::CMP_EQ);
                keep = same;
                break;
            }
        }
        // Where no gap parts the samples, every sample shows the floor.
        keep.setTo(cv::Scalar(255), ~parted);
        floor.push_back(keep.clone());
    }
    return floor;
}

// Each pixel's value at `share` per cent from the start (or, `from_top`,
// the end) of its `count` values, which sit first in the sorted planes.
void gather(const std::vector<cv::Mat>& sorted, const cv::Mat& count, int share, bool from_top,
            cv::Mat& out) {
    out.create(count.size(), CV_8UC1);
    std::vector<const std::uint8_t*> rows(sorted.size());
    for (int y = 0; y < out.rows; ++y) {
        for (size_t k = 0; k < sorted.size(); ++k) rows[k] = sorted[k].ptr<std::uint8_t>(y);
        const auto* c = count.ptr<std::uint8_t>(y);
        auto* o = out.ptr<std::uint8_t>(y);
        for (int x = 0; x < out.cols; ++x) {
            const int kept = std::max<int>(1, c[x]);
            const int step = (kept - 1) * share / 100;
            const int index = from_top ? kept - 1 - step : step;
            o[x] = rows[static_cast<size_t>(index)][x];
        }
    }
}

}  // namespace

Result<AutoBackground> auto_background_of(std::vector<cv::Mat> samples, int blur) {
    if (samples.empty()) return Error{"No frames to estimate the automatic background from"};
    const cv::Size size = samples.front().size();
    for (size_t k = 0; k < samples.size(); ++k) {
        const cv::Mat& s = samples[k];
        if (s.empty() || s.type() != CV_8UC1 || s.size() != size)
            return Error{"Automatic background sample " + std::to_string(k + 1) +
                         " is not a grey picture of the first sample's size"};
    }
    AutoBackground model;
    model.blur = blur;
    const LightCells cells(size);
    std::vector<cv::Mat> small(samples.size());
    for (size_t k = 0; k < samples.size(); ++k) {
        box_blur(samples[k], samples[k], blur);
        cells.sparse(samples[k], small[k]);
    }

    // Each sample's light against the typical light, measured twice: the
    // second time against the median of samples whose light is removed.
    std::vector<FrameLight> lights(samples.size());
    std::vector<cv::Mat> even(samples.size());
    cv::Mat typical = median_plane(small);
    for (int round = 0; round < 2; ++round) {
        for (size_t k = 0; k < samples.size(); ++k) {
            lights[k] = cells.measure(small[k], typical, {});
            cells.remove(small[k], lights[k], even[k], true);
        }
        typical = median_plane(even);
    }
    for (size_t k = 0; k < samples.size(); ++k) {
        const FrameLight& light = lights[k];
        double offsets = 0.0;
        for (float o : light.offsets) offsets += o;
        if (!light.offsets.empty()) offsets /= static_cast<double>(light.offsets.size());
        const double stray = (light.a - 1.0) * 128.0 + light.b + offsets;
        model.light_below = std::min(model.light_below, stray);
        model.light_above = std::max(model.light_above, stray);
        // A sample in the typical light is left as it is.
        if (light_strays(light)) cells.remove(samples[k], light, samples[k]);
    }

    const AnimalSide side = side_of_animals(even, typical);
    model.contrast = side.contrast;
    model.typical_mark = side.typical_mark;
    const std::vector<cv::Mat> floor_small = floor_samples(even, model.contrast);

    // The floor samples first at each pixel: the others are pushed past the
    // end they are sorted to.
    cv::Mat count(size, CV_8UC1, cv::Scalar(0));
    std::vector<cv::Mat> masks(samples.size());
    for (size_t k = 0; k < samples.size(); ++k) {
        cv::resize(floor_small[k], masks[k], size, 0, 0, cv::INTER_NEAREST);
        cv::add(count, cv::Scalar(1), count, masks[k]);
    }
    // The other samples are pushed past the end: the floor samples sort
    // first, and a pixel's share of them counts from its own count.
    for (size_t k = 0; k < samples.size(); ++k) samples[k].setTo(cv::Scalar(255), ~masks[k]);
    sort_planes(samples);
    gather(samples, count, 50, false, model.floor);
    gather(samples, count, range_share, false, model.low);
    gather(samples, count, range_share, true, model.high);

    // The floor's range, widened over the next pixels, which a glint or the
    // floor's own wobble reach.
    constexpr int reach = 3;
    const cv::Mat square = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(reach, reach));
    cv::Mat below;
    cv::Mat above;
    cv::subtract(model.floor, model.low, below);
    cv::subtract(model.high, model.floor, above);
    cv::dilate(below, below, square);
    cv::dilate(above, above, square);
    cv::subtract(model.floor, below, model.low);
    cv::add(model.floor, above, model.high);

    cv::Mat flicker;
    switch (model.contrast) {
        case AnimalContrast::darker:
            flicker = below;
            break;
        case AnimalContrast::lighter:
            flicker = above;
            break;
        case AnimalContrast::unknown:
            cv::max(below, above, flicker);
            break;
    }
    model.damped_share = static_cast<double>(cv::countNonZero(flicker > steady_range)) /
                         static_cast<double>(size.area());
    return model;
}

Result<AutoBackground> estimate_auto_background(cv::VideoCapture& capture, const std::string& path,
                                                int frame_count, int blur,
                                                const SampleHooks& hooks) {
    const std::vector<int> frames = clean_sample_frames(frame_count);
    const cv::Size size(static_cast<int>(capture.get(cv::CAP_PROP_FRAME_WIDTH)),
                        static_cast<int>(capture.get(cv::CAP_PROP_FRAME_HEIGHT)));
    std::vector<cv::Mat> samples(frames.size());
    const Status read = read_grey_samples(capture, path, size, frames, {}, hooks,
                                          [&](int k, const cv::Mat& grey) -> Status {
                                              grey.copyTo(samples[static_cast<size_t>(k)]);
                                              return {};
                                          });
    if (!read) return error_of(read);
    if (samples.empty()) return Error{"No frame of " + path + " to estimate its background from"};
    return auto_background_of(std::move(samples), blur);
}

Result<AutoBackground> get_auto_background(const std::string& path, int blur,
                                           const SampleHooks& hooks) {
    cv::VideoCapture capture;
    if (auto opened = open_video(capture, path); !opened) return error_of(opened);
    return estimate_auto_background(capture, path, sampled_frame_count(capture), blur, hooks);
}

std::string describe_auto_background(const AutoBackground& model) {
    std::string text = "auto; ";
    switch (model.contrast) {
        case AnimalContrast::darker:
            text += "animals darker than the floor";
            break;
        case AnimalContrast::lighter:
            text += "animals lighter than the floor";
            break;
        case AnimalContrast::unknown:
            text += "animals on either side of the floor";
            break;
    }
    const double strayed = std::max(-model.light_below, model.light_above);
    // A steady lamp and camera stray by a grey level or two.
    if (strayed >= 3.0) {
        text += "; frames brightness-compensated (light changed by up to " +
                std::to_string(std::lround(strayed)) + " grey levels)";
    } else {
        text += "; steady light";
    }
    // Below a hundredth of the picture the flicker is a few noisy pixels.
    if (model.damped_share >= 0.01) {
        text += "; flickering pixels damped (" +
                std::to_string(std::lround(100.0 * model.damped_share)) + " % of the picture)";
    } else {
        text += "; no flickering pixels";
    }
    return text;
}

}  // namespace velt
