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
        if (c == '"') field += '"';
        field += c;
    }
    return field + "\"";
}

std::string csv_number(std::optional<double> value) {
    if (!value || !std::isfinite(*value)) return {};
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, *value);
    return std::string(text, written.ptr);
}

std::string study_rows(const TrackKeys& keys, const TrackFigures& figures) {
    std::string out;
    const std::string speed_unit = keys.unit + "/s";
    for (const BinFigures& b : figures.bins) {
        const std::string start = row_start(keys, "arena", b.bin);
        add(out, start, "time_s", csv_number(b.time_s), "s");
        add(out, start, "distance", csv_number(b.distance), keys.unit);
        add(out, start, "mean_speed", csv_number(b.mean_speed), speed_unit);
    }
    for (size_t z = 0; z < keys.zones.size(); ++z) {
        for (const BinFigures& b : figures.bins) {
            const ZoneFigures& f = b.zones[z];
            const std::string start = row_start(keys, keys.zones[z], b.bin);
            add(out, start, "time_s", csv_number(f.time_s), "s");
            add(out, start, "latency_s", csv_number(f.latency_s), "s");
            add(out, start, "entries", std::to_string(f.entries), "count");
            add(out, start, "mean_visit_s", csv_number(f.mean_visit_s), "s");
            add(out, start, "distance", csv_number(f.distance), keys.unit);
            add(out, start, "coverage_percent", csv_number(f.coverage_percent), "%");
        }
    }
    if (keys.grid_columns == 0 || figures.bins.empty()) return out;
    const size_t cells = figures.bins.front().cell_time_s.size();
    for (size_t c = 0; c < cells; ++c) {
        const std::string name = "cell_" + std::to_string(c / keys.grid_columns + 1) + "_" +
                                 std::to_string(c % keys.grid_columns + 1);
        for (const BinFigures& b : figures.bins) {
            add(out, row_start(keys, name, b.bin), "time_s", csv_number(b.cell_time_s[c]), "s");
        }
    }
    return out;
}

std::string visit_rows(const TrackKeys& keys, const TrackFigures& figures) {
    std::string out;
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
