/*
 * Builds the notes on left-out records that analyses append to their output.
 */
#include "gui/analysis/left_out_note.hpp"

#include "core/track/leading_frames.hpp"
#include "gui/base/translate.hpp"

namespace velt::gui {

QString left_out_note(const char* text, int64_t count) {
    if (count == 0) return {};
    // The translation is made with %1 still in place, so one entry serves every count.
    return "\n" + translate(text).arg(count);
}

QString leading_frames_note(int64_t count) {
    return left_out_note("Leading frames without the animal: %1 (left out)", count);
}

int64_t leading_count(const Track& track) { return static_cast<int64_t>(leading_unfound(track)); }

}  // namespace velt::gui
