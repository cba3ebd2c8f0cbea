#pragma once
// The study table: one long ("tidy") CSV with a row per file, animal, zone,
// time bin and measure, and the table of visits. Comma-separated with a
// decimal point, as R's read.csv and pandas' read_csv read it without
// options; a value that does not exist (a latency without an entry) is empty.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/track_measures.hpp"

namespace velt {

inline constexpr std::string_view study_table_header =
    "file,animal,zone,bin_start_s,bin_end_s,measure,value,unit\n";
inline constexpr std::string_view visit_table_header =
    "file,animal,zone,entry_frame,exit_frame,entry_s,duration_s,distance,unit\n";

// `text` as one CSV field: quoted, with its quotes doubled, when it holds a
// comma, a quote, a line break or blanks at its ends.
std::string csv_field(std::string_view text);

// The significant digits a value keeps in the table: more than any
// measurement from pixels and frames holds, fewer than a double's 17, so
// that a sum's last-bit rounding does not show (14, not 13.999999999999998).
inline constexpr int table_digits = 12;

// `value` rounded to table_digits significant digits, as the shortest text
// that reads back as that rounded value; empty for a value that is none,
// infinite or not a number.
std::string csv_number(std::optional<double> value);

// The length of the one character's UTF-8 bytes at `at` (below
// text.size()); 0 when the bytes there are no UTF-8: a stray or cut-short
// sequence, an overlong form, a surrogate or a code point past U+10FFFF.
size_t utf8_length_at(std::string_view text, size_t at);

// `text` itself when it is valid UTF-8; otherwise read as Latin-1 (each
// byte one character) and written as UTF-8, as older data files name units.
std::string as_utf8(std::string_view text);

// Who the rows of one track belong to, and what its names and units are.
struct TrackKeys {
    std::string file;
    int64_t animal = 1;
    std::vector<std::string> zones;  // in the order of the zones measured
    size_t grid_columns = 0;         // of the grid measured, 0 without one
    std::string unit;                // of distances: the data file's, or "pix"
};

// The table rows of `figures`: zone "arena" (time_s, distance, mean_speed),
// then each zone (time_s, latency_s, entries, mean_visit_s, distance,
// coverage_percent), then each grid cell "cell_R_C" (time_s), each bin by
// bin within its zone. Every row ends with a line feed. The rows go to
// `emit` in pieces of whole rows, a little over `piece_bytes` each, so a
// track's table never has to be held whole.
void study_rows(const TrackKeys& keys, const TrackFigures& figures,
                const std::function<void(std::string_view)>& emit,
                size_t piece_bytes = size_t{1} << 20);

// The rows of the visits in `figures`, one per visit.
std::string visit_rows(const TrackKeys& keys, const TrackFigures& figures);

}  // namespace velt
