// Reading an hour-long track (30 frames/s, 108,000 lines) through the default
// template, as the editors do on every pointer movement and slider step.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/track/coordinate_reader.hpp"
#include "core/track/data_file.hpp"
#include "core/track/data_writer.hpp"

namespace {

constexpr int64_t hour_of_frames = 108000;

velt::Track make_track(int64_t frames, int64_t shift) {
    velt::Track track;
    track.reserve(static_cast<size_t>(frames));
    for (int64_t n = 1; n <= frames; ++n) {
        velt::Coordinate c;
        c.Frame_N = n;
        c.X = (n * 7 + shift) % 640;
        c.Y = (n * 13) % 480;
        c.Delta = static_cast<double>(n % 50) / 7.0;
        c.Is_Valid = true;
        track.push_back(c);
    }
    return track;
}

std::string make_text(int64_t shift) {
    velt::HeaderFields fields;
    fields.frame_count = hour_of_frames;
    fields.duration = 3600.0;
    fields.coord_format = velt::default_template;
    return velt::compose_single(fields, make_track(hour_of_frames, shift));
}

// The same text read again and again: what the editors see between edits.
void BM_ReadTrackRepeated(benchmark::State& state) {
    const std::string text = make_text(0);
    for (auto _ : state) {
        velt::Track track = velt::get_coordinates(text, 1);
        benchmark::DoNotOptimize(track.data());
    }
}
BENCHMARK(BM_ReadTrackRepeated)->Unit(benchmark::kMillisecond);

// A different text on every read, so that nothing parsed before can be used:
// the first read after each edit.
void BM_ReadTrackFresh(benchmark::State& state) {
    std::vector<std::string> texts;
    for (int64_t shift = 0; shift < 8; ++shift) texts.push_back(make_text(shift));
    size_t next = 0;
    for (auto _ : state) {
        velt::Track track = velt::get_coordinates(texts[next], 1);
        next = (next + 1) % texts.size();
        benchmark::DoNotOptimize(track.data());
    }
}
BENCHMARK(BM_ReadTrackFresh)->Unit(benchmark::kMillisecond);

// The part of an animal's track that a 200-line track view shows.
void BM_ReadTrackViewPart(benchmark::State& state) {
    const std::string text = make_text(0);
    const size_t start = text.find("\n50000: ") + 1;
    size_t end = start;
    for (int line = 0; line < 200; ++line) end = text.find('\n', end) + 1;
    const std::string view = text.substr(start, end - start - 1);
    const std::string multi =
        velt::make_data_fields_multiple({}, 1) + text.substr(text.find("\n["));
    for (auto _ : state) {
        velt::Track track = velt::get_coordinates_mul(multi, 1, view);
        benchmark::DoNotOptimize(track.data());
    }
}
BENCHMARK(BM_ReadTrackViewPart)->Unit(benchmark::kMillisecond);

// Composing the whole file text of such a track.
void BM_ComposeTrack(benchmark::State& state) {
    const velt::Track track = make_track(hour_of_frames, 0);
    velt::HeaderFields fields;
    fields.coord_format = velt::default_template;
    for (auto _ : state) {
        std::string text = velt::compose_single(fields, track);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_ComposeTrack)->Unit(benchmark::kMillisecond);

}  // namespace
