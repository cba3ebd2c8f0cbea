#pragma once
// A track as a table for spreadsheet programs: "time(s);x(<unit>);y(<unit>)"
// then one row per record, ";" between columns and a decimal comma.

#include <string>
#include <string_view>

#include "core/track/coordinate.hpp"

namespace velt {

// The table of `track`, whose header values come from `data_text`. Row j of
// N has the time j / N * Duration (spread by position, not frame number) and
// the position times the Coefficient; without a Coefficient the factor is 1
// and the unit "pix", otherwise the unit is the Units value. Every "." of
// the whole text, the unit name's included, becomes ",". No final line break.
std::string make_csv_table(std::string_view data_text, const Track& track);

}  // namespace velt
