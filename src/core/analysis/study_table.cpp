/*
 * Turns one track's measured figures into CSV text. Table rows are built as a shared start of five
 * fields plus measure, value and unit, gathered in a buffer and handed to the caller's function
 * piece by piece, while visit rows come back as one string. Names and units pass through the
 * quoting of csv_field and measured values through the rounding of csv_number. Neither kind of
 * rows includes its header line. The UTF-8 functions stand apart: the row functions do not call
 * them, so text in another encoding has to be converted beforehand.
 */
#include "core/analysis/study_table.hpp"

#include <charconv>
#include <cmath>

namespace velt {

namespace {

// The row's first five fields, shared by every measure of one zone and bin.
std::string row_start(const TrackKeys& keys, std::string_view zone, const TimeBin& bin) {
    return csv_field(keys.file) + "," + std::to_string(keys.animal) + "," + csv_field(zone) + "," +
           csv_number(bin.start_s) + "," + csv_number(bin.end_s) + ",";
}

// `measure` and `value` are written without quoting, so they must hold no comma or quote; an empty
// value leaves two commas side by side.
void add(std::string& out, const std::string& start, std::string_view measure,
         const std::string& value, std::string_view unit) {
    out += start;
    out += measure;
    out += ',';
    out += value;
    out += ',';
    out += csv_field(unit);
    out += '\n';
}

}  // namespace

std::string csv_field(std::string_view text) {
    const bool quoted = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                        (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quoted) return std::string(text);
    std::string field = "\"";
    for (char c : text) {
        // Doubling the quotes turns 5" tube, left into "5"" tube, left".
        if (c == '"') field += '"';
        field += c;
    }
    return field + "\"";
}

std::string csv_number(std::optional<double> value) {
    if (!value || !std::isfinite(*value)) return {};
    char text[64];
    // Scientific format counts the digits after the first one, hence table_digits - 1.
    // 13.999999999999998 becomes 1.40000000000e+01, is read back as 14 and is then written as
    // "14". to_chars uses a decimal point whatever the locale.
    const auto rounded = std::to_chars(text, text + sizeof text, *value,
                                       std::chars_format::scientific, table_digits - 1);
    double figure = 0.0;
    std::from_chars(text, rounded.ptr, figure);
    const auto written = std::to_chars(text, text + sizeof text, figure);
    return std::string(text, written.ptr);
}

size_t utf8_length_at(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length = 0;
    // C0 and C1 could only open overlong forms and F5 to FF only code points past U+10FFFF, so
    // they fall through to 0, as do stray continuation bytes.
    if (lead < 0x80)
        length = 1;
    else if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    else
        return 0;
    if (length > text.size() - at) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 0;
    }
    // Overlong forms, surrogates and code points past U+10FFFF.
    const auto second = static_cast<unsigned char>(length > 1 ? text[at + 1] : 0);
    // The second byte is enough to tell: ED A0 80 would be the surrogate U+D800, and F4 90 80 80
    // would be U+110000.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
        return 0;
    }
    return length;
}

std::string as_utf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const size_t length = utf8_length_at(text, i);
        // A length of 0 must end the loop, as `i` would no longer advance.
        if (length == 0) break;
        i += length;
    }
    if (i == text.size()) return std::string(text);
    std::string converted;
    // One bad byte makes the whole text Latin-1, including valid sequences before it.
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            converted += c;
        } else {
            // The byte's upper two bits go into the lead byte and its lower six into the second:
            // B5, the micro sign, becomes C2 B5.
            converted += static_cast<char>(0xC0 | (byte >> 6));
            converted += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return converted;
}

void study_rows(const TrackKeys& keys, const TrackFigures& figures,
                const std::function<void(std::string_view)>& emit, size_t piece_bytes) {
    std::string out;
    // Called after all rows of one bin, so a piece ends at a row's end. The view given to `emit`
    // points into `out`, which is cleared right after; the receiver must copy what it keeps.
    const auto pass_on = [&] {
        if (out.size() < piece_bytes) return;
        emit(out);
        out.clear();
    };
    const std::string speed_unit = keys.unit + "/s";
    for (const BinFigures& b : figures.bins) {
        const std::string start = row_start(keys, "arena", b.bin);
        add(out, start, "time_s", csv_number(b.time_s), "s");
        add(out, start, "distance", csv_number(b.distance), keys.unit);
        add(out, start, "mean_speed", csv_number(b.mean_speed), speed_unit);
        pass_on();
    }
    for (size_t z = 0; z < keys.zones.size(); ++z) {
        for (const BinFigures& b : figures.bins) {
            // The index into keys.zones is used for the bin's zones too, so both must have the
            // same order and each bin a figure for every named zone.
            const ZoneFigures& f = b.zones[z];
            const std::string start = row_start(keys, keys.zones[z], b.bin);
            add(out, start, "time_s", csv_number(f.time_s), "s");
            add(out, start, "latency_s", csv_number(f.latency_s), "s");
            add(out, start, "entries", std::to_string(f.entries), "count");
            add(out, start, "mean_visit_s", csv_number(f.mean_visit_s), "s");
            add(out, start, "distance", csv_number(f.distance), keys.unit);
            add(out, start, "coverage_percent", csv_number(f.coverage_percent), "%");
            pass_on();
        }
    }
    // Leaving here also keeps the division by grid_columns and the call of front() below from
    // running on nothing.
    if (keys.grid_columns == 0 || figures.bins.empty()) {
        if (!out.empty()) emit(out);
        return;
    }
    // The first bin's cell count is used for all bins, so each must hold as many cells.
    const size_t cells = figures.bins.front().cell_time_s.size();
    for (size_t c = 0; c < cells; ++c) {
        // Cells are stored row by row and named from 1: with 4 columns, cell 6 is cell_2_3.
        const std::string name = "cell_" + std::to_string(c / keys.grid_columns + 1) + "_" +
                                 std::to_string(c % keys.grid_columns + 1);
        for (const BinFigures& b : figures.bins) {
            add(out, row_start(keys, name, b.bin), "time_s", csv_number(b.cell_time_s[c]), "s");
            pass_on();
        }
    }
    // The rest below piece_bytes goes out here; if the last bin just filled a piece, no empty one
    // follows.
    if (!out.empty()) emit(out);
}

std::string visit_rows(const TrackKeys& keys, const TrackFigures& figures) {
    std::string out;
    // `v.zone` is an index into keys.zones, which must hold the zones in the order measured. A
    // visit without an exit frame gets an empty field there.
    for (const VisitFigures& v : figures.visits) {
        out += csv_field(keys.file) + "," + std::to_string(keys.animal) + "," +
               csv_field(keys.zones[v.zone]) + "," + std::to_string(v.entry_frame) + "," +
               (v.exit_frame ? std::to_string(*v.exit_frame) : std::string()) + "," +
               csv_number(v.entry_s) + "," + csv_number(v.duration_s) + "," +
               csv_number(v.distance) + "," + csv_field(keys.unit) + "\n";
    }
    return out;
}

}  // namespace velt
