// velt-analyze --report over a study: 1000 data files of 9,000 lines each
// (six minutes at 25 frames/s) without their videos, 2 zones and 6 time bins
// over a 640 x 480 picture: the table, the checks, two pictures per track,
// the charts and the page. The whole command must stay under 30 s on two
// cores.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <opencv2/core.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/velt_analyze.hpp"
#include "core/track/data_writer.hpp"
#include "fixtures/temp_dir.hpp"

namespace {

constexpr int files = 1000;
constexpr size_t lines_per_file = 9000;

// A walk about the arena with a rest in it, and for every tenth file a
// tracker that flips to a far corner now and then.
velt::Track study_track(size_t n, uint64_t seed) {
    velt::Track track;
    track.reserve(n);
    cv::RNG rng(seed);
    const double phase = rng.uniform(0.0, 6.0);
    const size_t rest = static_cast<size_t>(rng.uniform(0, static_cast<int>(n / 2)));
    for (size_t i = 0; i < n; ++i) {
        const double t =
            static_cast<double>(std::min(i, rest) + (i > rest + n / 10 ? i - rest - n / 10 : 0)) /
                300.0 +
            phase;
        velt::Coordinate c;
        c.X = static_cast<int64_t>(320 + 280 * std::sin(t) + rng.uniform(-4, 5));
        c.Y = static_cast<int64_t>(240 + 200 * std::sin(1.3 * t) + rng.uniform(-4, 5));
        if (seed % 10 == 0 && i % 500 == 250) c.X = c.Y = 5;
        c.Frame_N = static_cast<int64_t>(i) + 1;
        track.push_back(c);
    }
    return track;
}

class Study {
public:
    Study() {
        velt::HeaderFields fields;
        fields.frame_count = static_cast<int64_t>(lines_per_file);
        fields.duration = 360.0;
        fields.units = "cm";
        fields.coefficient = 0.125;
        fields.coord_format = velt::default_template;
        for (int f = 0; f < files; ++f) {
            const std::filesystem::path path = dir_ / ("trial" + std::to_string(f) + ".data");
            const auto text = velt::compose_single(fields, study_track(lines_per_file, f + 1));
            if (!velt::write_data_file(path, text).ok()) throw std::runtime_error("cannot write");
            paths_.push_back(path.string());
        }
    }
    const std::vector<std::string>& paths() const { return paths_; }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

private:
    velt::testing::TempDir dir_;
    std::vector<std::string> paths_;
};

void BM_ReportStudy(benchmark::State& state) {
    static const Study study;
    std::vector<std::string> args = {"--zone",   "centre=220,140 420,140 420,340 220,340",
                                     "--zone",   "corner=0,0 120,0 0,120",
                                     "--bins",   "6",
                                     "--size",   "640x480",
                                     "--out",    study.path("study.csv"),
                                     "--report", study.path("report")};
    args.insert(args.end(), study.paths().begin(), study.paths().end());
    for (auto _ : state) {
        std::ostringstream out;
        std::ostringstream err;
        if (velt::cli::run_velt_analyze(args, out, err) != velt::cli::exit_measured) {
            state.SkipWithError(err.str().c_str());
            break;
        }
    }
}
BENCHMARK(BM_ReportStudy)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

}  // namespace
