#include "core/analysis/track_measures.hpp"

#include <algorithm>
#include <limits>
#include <span>

#include "core/analysis/activity.hpp"
#include "core/analysis/visits.hpp"
#include "core/track/leading_frames.hpp"
#include "core/track/step_length.hpp"

namespace velt {

namespace {

// The picture's rectangle that holds every pixel paint_path draws for
// `samples`: the bounding box of the samples, cut to the picture. Each
// coordinate is first held to the picture, so a coordinate far beyond it
// (up to the largest a line can hold) needs no arithmetic.
cv::Rect path_box(std::span<const Coordinate> samples, cv::Size picture) {
    if (samples.empty() || picture.empty()) return {};
    int64_t x0 = std::numeric_limits<int64_t>::max();
    int64_t y0 = x0;
    int64_t x1 = std::numeric_limits<int64_t>::min();
    int64_t y1 = x1;
    for (const Coordinate& c : samples) {
        x0 = std::min(x0, c.X);
        y0 = std::min(y0, c.Y);
        x1 = std::max(x1, c.X);
        y1 = std::max(y1, c.Y);
    }
    const int64_t left = std::clamp<int64_t>(x0, 0, picture.width);
    const int64_t top = std::clamp<int64_t>(y0, 0, picture.height);
    const int64_t right = std::clamp<int64_t>(x1, -1, picture.width - 1) + 1;
    const int64_t bottom = std::clamp<int64_t>(y1, -1, picture.height - 1) + 1;
    if (right <= left || bottom <= top) return {};
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}

// The frame number of each sample: the data file's own, or the sample's
// place counted from 1 when its lines carry none.
std::vector<int64_t> frame_numbers(const Track& track) {
    const bool numbered =
        std::any_of(track.begin(), track.end(), [](const Coordinate& c) { return c.Frame_N != 0; });
    std::vector<int64_t> frames(track.size());
    for (size_t i = 0; i < track.size(); ++i) {
        frames[i] = numbered ? track[i].Frame_N : static_cast<int64_t>(i) + 1;
    }
    return frames;
}

// The length of the samples first … end - 1 and of the step from the last
// of them on to sample `end`, when the track goes on and `onward` allows.
double stretch_length(const Track& track, size_t first, size_t end, bool onward) {
    if (end <= first) return 0.0;
    const size_t last = onward && end < track.size() ? end : end - 1;
    return path_length(std::span(track).subspan(first, last - first + 1));
}

// A zone within one bin, the bin's samples being inside as `member` says.
ZoneFigures zone_in_bin(const Track& track, const std::vector<char>& member, const TimeBin& bin,
                        const TrackTiming& timing, double factor) {
    ZoneFigures figures;
    int64_t inside = 0;
    double pixels = 0.0;
    const size_t end = bin.first + bin.count;
    size_t i = bin.first;
    while (i < end) {
        if (!member[i]) {
            ++i;
            continue;
        }
        // A stretch inside: an entry, unless it goes on from before the bin.
        size_t stretch_end = i + 1;
        while (stretch_end < end && member[stretch_end]) ++stretch_end;
        if (figures.entries == 0) {
            figures.latency_s = samples_seconds(timing, static_cast<double>(i)) - bin.start_s;
        }
        ++figures.entries;
        inside += static_cast<int64_t>(stretch_end - i);
        // The step out of the bin counts here when the visit goes on.
        const bool onward = stretch_end < member.size() && member[stretch_end];
        pixels += stretch_length(track, i, stretch_end, onward);
        i = stretch_end;
    }
    figures.time_s = samples_seconds(timing, static_cast<double>(inside));
    figures.distance = pixels * factor;
    if (figures.entries > 0) {
        figures.mean_visit_s = figures.time_s / static_cast<double>(figures.entries);
    }
    return figures;
}

// Whether each sample lies in `zone`; the samples before `measured` in none.
std::vector<char> membership(const cv::Mat& zone, const Track& track, size_t measured) {
    std::vector<char> inside(track.size(), 0);
    const std::vector<char> found =
        zone_membership(zone, std::span(track).subspan(measured, track.size() - measured));
    std::copy(found.begin(), found.end(), inside.begin() + static_cast<std::ptrdiff_t>(measured));
    return inside;
}

// `bin` without the samples before `measured`.
TimeBin measured_part(TimeBin bin, size_t measured) {
    if (bin.first >= measured) return bin;
    const size_t end = bin.first + bin.count;
    bin.first = std::min(measured, end);
    bin.count = end - bin.first;
    return bin;
}

}  // namespace

Result<TrackFigures> measure_track(const Track& track, const TrackTiming& timing, double factor,
                                   const std::vector<FilledZone>& zones, const CellGrid* grid,
                                   const MeasureOptions& options, cv::Mat& painted) {
    if (track.empty()) return Error{"the track has no coordinates"};
    TrackFigures figures;
    figures.leading_unfound = leading_unfound(track);
    const size_t measured = figures.leading_unfound;
    if (measured == track.size()) {
        return Error{"the animal was never found: all " + std::to_string(track.size()) +
                     " lines are at (0, 0)"};
    }
    std::vector<TimeBin> bins;
    if (options.bin_seconds) {
        auto cut = second_bins(track.size(), *options.bin_seconds, timing, options.most_bins);
        if (!cut) return error_of(cut);
        bins = std::move(*cut);
    } else {
        bins = equal_bins(track.size(), options.bins, timing);
    }

    const std::vector<int64_t> frames = frame_numbers(track);
    std::vector<std::vector<char>> members;
    for (size_t z = 0; z < zones.size(); ++z) {
        const std::vector<Visit> visits =
            zone_visits(membership(zones[z].image, track, measured), options.min_stay);
        for (const Visit& visit : visits) {
            VisitFigures v;
            v.zone = z;
            v.entry_frame = frames[visit.entry];
            if (visit.end < track.size()) v.exit_frame = frames[visit.end];
            v.entry_s = samples_seconds(timing, static_cast<double>(visit.entry));
            v.duration_s = samples_seconds(timing, static_cast<double>(visit.end - visit.entry));
            v.distance = stretch_length(track, visit.entry, visit.end, false) * factor;
            figures.visits.push_back(v);
        }
        members.push_back(visit_membership(visits, track.size()));
    }

    if (!zones.empty() && painted.size() != zones.front().image.size()) {
        painted = cv::Mat(zones.front().image.size(), CV_8UC1, cv::Scalar(0));
    }
    for (const TimeBin& whole_bin : bins) {
        BinFigures b;
        b.bin = measured_part(whole_bin, measured);
        const TimeBin& bin = b.bin;
        b.time_s = samples_seconds(timing, static_cast<double>(bin.count));
        b.distance = stretch_length(track, bin.first, bin.first + bin.count, true) * factor;
        if (b.time_s > 0) b.mean_speed = b.distance / b.time_s;
        const std::span<const Coordinate> samples = std::span(track).subspan(bin.first, bin.count);
        const cv::Rect drawn = path_box(samples, painted.size());
        if (!zones.empty()) paint_path(painted, samples, 255);
        for (size_t z = 0; z < zones.size(); ++z) {
            ZoneFigures zone = zone_in_bin(track, members[z], bin, timing, factor);
            if (zones[z].pixels > 0) {
                const int64_t covered =
                    count_covered(zones[z].image, painted, drawn & zones[z].box).covered;
                zone.coverage_percent =
                    100.0 * static_cast<double>(covered) / static_cast<double>(zones[z].pixels);
            }
            b.zones.push_back(zone);
        }
        if (!zones.empty() && !drawn.empty()) painted(drawn).setTo(0);
        if (grid) {
            for (const Sect& cell : sample_counts(*grid, samples)) {
                b.cell_time_s.push_back(samples_seconds(timing, static_cast<double>(cell.N)));
            }
        }
        figures.bins.push_back(std::move(b));
    }
    return figures;
}

}  // namespace velt
