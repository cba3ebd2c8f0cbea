#pragma once
// The values from which a tracker builds a data file's header. Calibration
// (coefficient, units) stays in force for every later run of the program.

#include <cstdint>
#include <string>

namespace velt {

struct HeaderFields {
    double duration = 0.0;  // seconds
    int64_t frame_count = 0;
    double coefficient = 0.0;  // units per pixel
    std::string units;         // written with the coefficient only when non-empty
    std::string coord_format;  // the run's coordinate line template
    int64_t animals = 0;
    // What the run's background chose, written as a Background line when
    // not empty (the automatic background says what it did to the frames).
    std::string background;
};

}  // namespace velt
