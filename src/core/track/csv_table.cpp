/*
 * Turns a track into table text, taking duration, factor and unit from the data text's header and
 * appending one row per record.
 */
#include "core/track/csv_table.hpp"

#include <algorithm>
#include <cstdio>

#include "core/common/number_text.hpp"
#include "core/track/calibration.hpp"
#include "core/track/data_file.hpp"

namespace velt {

namespace {

std::string csv_row(double t, double x, double y) {
    // The first call only measures; the second puts its terminator where the string already keeps
    // one. "%3f" sets a minimum width, not decimals, so 5 becomes 5.000000.
    const int size = std::snprintf(nullptr, 0, "%.3f;%3f;%3f", t, x, y);
    std::string row(static_cast<size_t>(size), '\0');
    std::snprintf(row.data(), row.size() + 1, "%.3f;%3f;%3f", t, x, y);
    return row;
}

}  // namespace

std::string make_csv_table(std::string_view data_text, const Track& track) {
    const double duration = real_or_zero(get_variable(data_text, "Duration"));
    const auto [factor, unit] = calibration(data_text);

    std::string table = "time(s);x(" + unit + ");y(" + unit + ")";
    const double count = static_cast<double>(track.size());
    for (size_t j = 0; j < track.size(); ++j) {
        // Four records over 2 s get 0, 0.5, 1 and 1.5; an empty track never reaches the division.
        const double t = static_cast<double>(j) / count * duration;
        table += '\n';
        table += csv_row(t, static_cast<double>(track[j].X) * factor,
                         static_cast<double>(track[j].Y) * factor);
    }
    std::replace(table.begin(), table.end(), '.', ',');
    return table;
}

}  // namespace velt
