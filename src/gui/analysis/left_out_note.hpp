#pragma once
// The line an analysis adds to its output when it left records out, so that
// the figures above it can be read for what they measure.

#include <QString>
#include <cstdint>

#include "core/track/coordinate.hpp"

namespace velt::gui {

// A line break and `text` (translated, its %1 filled with `count`); empty
// when `count` is 0, so that a track with nothing left out reads as before.
QString left_out_note(const char* text, int64_t count);

// The note for the records a tracker wrote before it first found the animal.
QString leading_frames_note(int64_t count);

// leading_unfound of `track` as a count for the notes.
int64_t leading_count(const Track& track);

}  // namespace velt::gui
