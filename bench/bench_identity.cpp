// How well the multi-animal tracker keeps the animals' identities: 2, 3 and
// 5 animals on lanes that make neighbours pass close to each other twice per
// lap (tests/fixtures/multi_animal_video.hpp), tracked with the Pairwise >
// Process defaults (blur 6, threshold 0), once against the background
// estimated from the video (in which the animals that rest at the start
// stay as ghosts) and once against the arena without animals.
//
// Counters, over the blocks of the data file:
//   kept_share   the share of all (block, frame) pairs in which the block has
//                a position within one body length of the animal the block
//                started on (the animal nearest its first position);
//   worst_share  the same for the block that kept its animal least;
//   switches     how often a block's position moved on to another animal:
//                a position within one body length of one animal and of no
//                other names that animal, and a name other than the block's
//                last one is a switch;
//   close_passes how often two animals passed within 1.5 body lengths.
// Processor time is not the point here; the figures are.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/track/coordinate_reader.hpp"
#include "core/tracking/multi_tracker.hpp"
#include "core/tracking/tracking_run.hpp"
#include "core/vid/background.hpp"
#include "fixtures/multi_animal_video.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/video_fixture.hpp"

namespace {

using velt::testing::CrossingAnimals;
using velt::testing::TestVideo;

struct Written {
    CrossingAnimals crossing;
    std::unique_ptr<TestVideo> video;
};

const Written& crossing_video(int animals) {
    static velt::testing::TempDir dir;
    static std::map<int, Written> videos;
    Written& written = videos[animals];
    if (!written.video) {
        written.crossing = velt::testing::crossing_animals(animals);
        written.video = std::make_unique<TestVideo>(velt::testing::write_test_video(
            dir / ("crossing-" + std::to_string(animals) + ".mkv"), written.crossing.recipe));
    }
    return written;
}

struct Identity {
    double kept_share = 0.0;
    double worst_share = 1.0;
    int switches = 0;
};

double distance(cv::Point a, const velt::Coordinate& c) {
    return std::hypot(static_cast<double>(a.x - c.X), static_cast<double>(a.y - c.Y));
}

// The animals nearest `c` in its frame: the nearest, how far it is, and how
// far the second nearest is (infinite for a single animal).
struct Nearest {
    int animal = -1;
    double distance = 0.0;
    double second = std::numeric_limits<double>::infinity();
};

Nearest nearest_animals(const TestVideo& video, const velt::Coordinate& c) {
    Nearest nearest;
    const int frame = static_cast<int>(c.Frame_N - 1);
    for (int a = 0; a < static_cast<int>(video.recipe().blobs.size()); ++a) {
        const double d = distance(video.position(frame, a), c);
        if (nearest.animal < 0 || d < nearest.distance) {
            if (nearest.animal >= 0) nearest.second = nearest.distance;
            nearest.animal = a;
            nearest.distance = d;
        } else {
            nearest.second = std::min(nearest.second, d);
        }
    }
    return nearest;
}

Identity measure(const Written& written, const std::vector<velt::Track>& blocks) {
    const TestVideo& video = *written.video;
    const double body = written.crossing.body_length;
    const int frames = video.recipe().frame_count;
    Identity identity;
    int64_t kept = 0;
    for (const velt::Track& block : blocks) {
        if (block.empty()) {
            identity.worst_share = 0.0;
            continue;
        }
        const int started_on = nearest_animals(video, block.front()).animal;
        int64_t kept_here = 0;
        int named = started_on;
        for (const velt::Coordinate& c : block) {
            const int frame = static_cast<int>(c.Frame_N - 1);
            if (distance(video.position(frame, started_on), c) <= body) ++kept_here;
            // Only a position near one animal alone names it: where two
            // touch, either could be meant.
            const Nearest nearest = nearest_animals(video, c);
            if (nearest.distance > body || nearest.second <= body) continue;
            if (nearest.animal != named) ++identity.switches;
            named = nearest.animal;
        }
        kept += kept_here;
        identity.worst_share =
            std::min(identity.worst_share, static_cast<double>(kept_here) / frames);
    }
    identity.kept_share = static_cast<double>(kept) /
                          (static_cast<double>(frames) * static_cast<double>(blocks.size()));
    return identity;
}

enum class Background { estimated, animal_free };

void BM_Identity(benchmark::State& state) {
    const int animals = static_cast<int>(state.range(0));
    const auto background = static_cast<Background>(state.range(1));
    const Written& written = crossing_video(animals);
    const std::string path = written.video->path().string();

    velt::RunInput input;
    input.video_path = path;
    input.params.animals = animals;
    input.params.blur = velt::default_multi_blur;
    input.params.fraction = velt::default_multi_fraction;
    const velt::BackgroundSource source = [&]() -> velt::Result<cv::Mat> {
        if (background == Background::estimated) {
            velt::BackgroundCache cache;
            return velt::get_bg_mul(cache, path);
        }
        cv::Mat grey;
        cv::cvtColor(written.video->background(), grey, cv::COLOR_BGR2GRAY);
        return grey;
    };

    Identity identity;
    for (auto _ : state) {
        const velt::RunResult result = velt::process_multiple(input, source, {});
        if (!result.ok()) {
            state.SkipWithError(result.failure().c_str());
            return;
        }
        identity = measure(written, velt::read_all_blocks(result.data_text));
    }
    state.SetLabel(background == Background::estimated ? "estimated background"
                                                       : "animal-free background");
    state.counters["kept_share"] = identity.kept_share;
    state.counters["worst_share"] = identity.worst_share;
    state.counters["switches"] = identity.switches;
    state.counters["close_passes"] = written.crossing.close_passes;
    state.counters["frames"] = written.video->recipe().frame_count;
}

BENCHMARK(BM_Identity)
    ->ArgsProduct({{2, 3, 5},
                   {static_cast<int>(Background::estimated),
                    static_cast<int>(Background::animal_free)}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
