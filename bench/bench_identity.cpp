// How well the multi-animal tracker keeps the animals' identities, by the
// nearest rule and by motion (--identity motion), against the background
// estimated from four frames (in which animals resting there stay as
// ghosts) and against the clean background (clean_background.hpp).
//
// Videos: the lanes (2, 3 and 5 animals on lanes that make neighbours pass
// close to each other twice per lap; tests/fixtures/multi_animal_video.hpp)
// and random walks (3, 4 and 5 animals that walk, rest and seek each other
// out until they touch, two seeds each; walking_animals_video.hpp), tracked
// with the Pairwise > Process defaults (blur 6, threshold 0).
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
//   close_passes how often two animals passed within 1.5 body lengths;
//   fair_kept, fair_worst, fair_switches
//                the same counted fairly: where the block's animal comes
//                within half a body length of another (test animals pass
//                through each other, and nothing but appearance could tell
//                them apart there), the block may be on any of that group
//                until they part, that is until one of them no longer
//                touches (lies within a body length of) the others; its
//                animal is then the one of the group nearest to its position;
//   uncertain    the frames listed as uncertain (motion only).
//
// BM_IdentitySpeed times both rules on the 5-animal walk with the clean
// background, on one thread and split over two (--threads 2); run it on its
// own (--benchmark_filter=BM_IdentitySpeed), since its counters are not
// the figures' and the CSV output wants one set.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/track/coordinate_reader.hpp"
#include "core/tracking/multi_tracker.hpp"
#include "core/tracking/tracking_run.hpp"
#include "core/vid/background.hpp"
#include "core/vid/clean_background.hpp"
#include "fixtures/multi_animal_video.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/video_fixture.hpp"
#include "fixtures/walking_animals_video.hpp"

namespace {

using velt::testing::TestVideo;

struct Scene {
    std::string name;
    int body_length = 0;
    int close_passes = 0;
    std::unique_ptr<TestVideo> video;
};

// Scenes 0 to 2: lanes of 2, 3 and 5 animals; 3 to 8: walks of 3, 4 and 5
// animals, seeds 1 and 2.
constexpr int scene_count = 9;

const Scene& scene(int index) {
    static velt::testing::TempDir dir;
    static std::map<int, Scene> scenes;
    Scene& made = scenes[index];
    if (made.video) return made;
    velt::testing::VideoRecipe recipe;
    if (index < 3) {
        const int animals = std::vector{2, 3, 5}[static_cast<size_t>(index)];
        const velt::testing::CrossingAnimals lanes = velt::testing::crossing_animals(animals);
        made.name = "lanes, " + std::to_string(animals) + " animals";
        made.body_length = lanes.body_length;
        made.close_passes = lanes.close_passes;
        recipe = lanes.recipe;
    } else {
        const int animals = 3 + (index - 3) / 2;
        const unsigned seed = 1 + static_cast<unsigned>((index - 3) % 2);
        const velt::testing::WalkingAnimals walks = velt::testing::walking_animals(animals, seed);
        made.name = "walks, " + std::to_string(animals) + " animals, seed " + std::to_string(seed);
        made.body_length = walks.body_length;
        made.close_passes = walks.close_passes;
        recipe = walks.recipe;
    }
    made.video = std::make_unique<TestVideo>(
        velt::testing::write_test_video(dir / ("scene-" + std::to_string(index) + ".mkv"), recipe));
    return made;
}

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

// The animals joined to `animal` in frame `frame` by chains of animals
// within `reach` of each other, `animal` itself included.
std::vector<int> contact_group(const TestVideo& video, int frame, int animal, double reach) {
    const int animals = static_cast<int>(video.recipe().blobs.size());
    std::vector<int> group{animal};
    for (size_t i = 0; i < group.size(); ++i) {
        for (int other = 0; other < animals; ++other) {
            if (std::find(group.begin(), group.end(), other) != group.end()) continue;
            const cv::Point d = video.position(frame, group[i]) - video.position(frame, other);
            if (std::hypot(d.x, d.y) <= reach) group.push_back(other);
        }
    }
    return group;
}

struct Count {
    double kept_share = 0.0;
    double worst_share = 1.0;
    int switches = 0;
};

struct Identity {
    Count plain;
    Count fair;
};

// One block: how many of its frames it kept its animal and how often it
// switched, plainly or fairly.
struct BlockCount {
    int64_t kept = 0;
    int switches = 0;
};

BlockCount count_block(const Scene& s, const velt::Track& block, bool fair) {
    const TestVideo& video = *s.video;
    const double body = s.body_length;
    BlockCount counted;
    int owner = nearest_animals(video, block.front()).animal;
    int named = owner;
    std::vector<int> group{owner};
    for (const velt::Coordinate& c : block) {
        const int frame = static_cast<int>(c.Frame_N - 1);
        if (fair) {
            // A contact begins within half a body length and lasts while the
            // animals touch (within a body length): only then can a block
            // that followed one of them be told from the others again.
            const bool touching = group.size() > 1;
            std::vector<int> now = contact_group(video, frame, owner, touching ? body : body / 2.0);
            const bool parted = std::any_of(group.begin(), group.end(), [&now](int a) {
                return std::find(now.begin(), now.end(), a) == now.end();
            });
            if (touching && parted) {
                // Some of them part: the block's animal is the one of the
                // group nearest to it.
                for (const int a : group) {
                    if (distance(video.position(frame, a), c) <
                        distance(video.position(frame, owner), c)) {
                        owner = a;
                    }
                }
                named = owner;
                now = contact_group(video, frame, owner, body);
                if (now.size() == 1) now = contact_group(video, frame, owner, body / 2.0);
            }
            group = now;
        }
        const bool kept = std::any_of(group.begin(), group.end(), [&](int a) {
            return distance(video.position(frame, a), c) <= body;
        });
        if (kept) ++counted.kept;
        // Only a position near one animal alone names it: where two touch,
        // either could be meant.
        const Nearest nearest = nearest_animals(video, c);
        if (nearest.distance > body || nearest.second <= body) continue;
        if (fair && group.size() > 1) continue;
        if (nearest.animal != named) ++counted.switches;
        named = nearest.animal;
    }
    return counted;
}

Count measure(const Scene& s, const std::vector<velt::Track>& blocks, bool fair) {
    const int frames = s.video->recipe().frame_count;
    Count count;
    int64_t kept = 0;
    for (const velt::Track& block : blocks) {
        if (block.empty()) {
            count.worst_share = 0.0;
            continue;
        }
        const BlockCount counted = count_block(s, block, fair);
        kept += counted.kept;
        count.switches += counted.switches;
        count.worst_share = std::min(count.worst_share, static_cast<double>(counted.kept) / frames);
    }
    count.kept_share = static_cast<double>(kept) /
                       (static_cast<double>(frames) * static_cast<double>(blocks.size()));
    return count;
}

enum class Background { estimated, clean };

velt::BackgroundSource background_of(const std::string& path, Background background) {
    return [path, background]() -> velt::Result<cv::Mat> {
        if (background == Background::estimated) {
            velt::BackgroundCache cache;
            return velt::get_bg_mul(cache, path);
        }
        velt::Result<velt::CleanBackground> clean = velt::get_clean_background(path);
        if (!clean) return velt::error_of(clean);
        return clean->picture;
    };
}

velt::RunInput input_for(const Scene& s, velt::IdentityRule rule, int64_t threads) {
    velt::RunInput input;
    input.video_path = s.video->path().string();
    input.params.animals = static_cast<int64_t>(s.video->recipe().blobs.size());
    input.params.blur = velt::default_multi_blur;
    input.params.fraction = velt::default_multi_fraction;
    input.params.identity = rule;
    input.threads = threads;
    return input;
}

void BM_Identity(benchmark::State& state) {
    const Scene& s = scene(static_cast<int>(state.range(0)));
    const auto rule = static_cast<velt::IdentityRule>(state.range(1));
    const auto background = static_cast<Background>(state.range(2));
    const velt::RunInput input = input_for(s, rule, 1);
    // The background once, outside the timing.
    velt::Result<cv::Mat> picture = background_of(input.video_path, background)();
    if (!picture) {
        state.SkipWithError(picture.error().c_str());
        return;
    }
    const velt::BackgroundSource source = [&picture]() -> velt::Result<cv::Mat> {
        return picture.value();
    };
    Identity identity;
    int64_t uncertain = 0;
    for (auto _ : state) {
        const velt::RunResult result = velt::process_multiple(input, source, {});
        if (!result.ok()) {
            state.SkipWithError(result.failure().c_str());
            return;
        }
        const std::vector<velt::Track> blocks = velt::read_all_blocks(result.data_text);
        identity = {measure(s, blocks, false), measure(s, blocks, true)};
        uncertain = velt::uncertain_frame_count(result.uncertain);
    }
    state.SetLabel(s.name + (rule == velt::IdentityRule::motion ? ", motion" : ", nearest") +
                   (background == Background::estimated ? ", estimated" : ", clean"));
    state.counters["kept_share"] = identity.plain.kept_share;
    state.counters["worst_share"] = identity.plain.worst_share;
    state.counters["switches"] = identity.plain.switches;
    state.counters["fair_kept"] = identity.fair.kept_share;
    state.counters["fair_worst"] = identity.fair.worst_share;
    state.counters["fair_switches"] = identity.fair.switches;
    state.counters["close_passes"] = s.close_passes;
    state.counters["uncertain"] = static_cast<double>(uncertain);
    state.counters["frames"] = s.video->recipe().frame_count;
}

BENCHMARK(BM_Identity)
    ->ArgsProduct({benchmark::CreateDenseRange(0, scene_count - 1, 1),
                   {static_cast<int>(velt::IdentityRule::nearest),
                    static_cast<int>(velt::IdentityRule::motion)},
                   {static_cast<int>(Background::estimated), static_cast<int>(Background::clean)}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_IdentitySpeed(benchmark::State& state) {
    const Scene& s = scene(scene_count - 1);
    const auto rule = static_cast<velt::IdentityRule>(state.range(0));
    const velt::RunInput input = input_for(s, rule, state.range(1));
    velt::Result<cv::Mat> picture = background_of(input.video_path, Background::clean)();
    if (!picture) {
        state.SkipWithError(picture.error().c_str());
        return;
    }
    const velt::BackgroundSource source = [&picture]() -> velt::Result<cv::Mat> {
        return picture.value();
    };
    for (auto _ : state) {
        const velt::RunResult result = velt::process_multiple(input, source, {});
        if (!result.ok()) {
            state.SkipWithError(result.failure().c_str());
            return;
        }
    }
    state.SetLabel(std::string(rule == velt::IdentityRule::motion ? "motion" : "nearest") +
                   ", threads " + std::to_string(state.range(1)));
    state.counters["fps"] = benchmark::Counter(static_cast<double>(s.video->recipe().frame_count) *
                                                   static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
}

BENCHMARK(BM_IdentitySpeed)
    ->ArgsProduct({{static_cast<int>(velt::IdentityRule::nearest),
                    static_cast<int>(velt::IdentityRule::motion)},
                   {1, 2}})
    ->MinTime(2.0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
