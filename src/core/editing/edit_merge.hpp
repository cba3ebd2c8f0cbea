#pragma once
// Saving the lines typed over in the main window's track view: the edited
// records take the place of the track's records over the frames they span.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/result.hpp"
#include "core/track/coordinate.hpp"

namespace velt {

// The track `all` with `edited` merged in, both ordered by frame first: the
// records of `all` below the lowest or above the highest frame of `edited`
// stay; the records within that range are dropped, and all of `edited` takes
// the place of the first of them (when none lies within it, `edited` is not
// used at all). Then every frame from 1 to the last is filled by repeating
// the record before it, the steps measured where it filled
// (restore_missing_measured). With no edited records, `all` comes back as it
// is. Fails as restore_missing does.
Result<Track> merge_edited(Track all, Track edited);

// A coordinate line of the track view, counted from 1 among the view's lines,
// or a line of the data next to the view's (`in_view` false, `number` 0).
struct ViewLine {
    size_t number = 0;
    std::string text;
    int64_t frame = 0;
    bool in_view = true;
};

// The first line of `track_view` that is neither blank, nor a block marker,
// nor read by the template of `data_text` (`frame` 0); none when every line
// reads. Merging without it would let restore_missing fill its frame with a
// copy of the frame before, losing what was typed without a word, so Save
// must refuse it.
std::optional<ViewLine> find_unreadable_line(std::string_view data_text,
                                             std::string_view track_view);

// Two readable lines, one right after the other among the readable ones,
// whose frame numbers repeat or run backwards; at least one is the view's.
struct MisplacedLines {
    ViewLine before;
    ViewLine after;
};

// The first pair of coordinate lines of `track_view`, read with the template
// of `data_text` (markers and lines the template does not match skipped),
// whose frame numbers do not increase; none when every frame follows the one
// before. `line_before` and `line_after` are the track's lines just before
// and after those the view shows, when there are such: the view's lines must
// fit between them. Merging such lines would keep both records of a repeated
// frame, drop the records that a frame typed too far ahead spans, and let
// restore_missing fill the frames that the typing replaced, so Save must
// refuse them.
std::optional<MisplacedLines> find_misplaced_lines(
    std::string_view data_text, std::string_view track_view,
    std::optional<std::string_view> line_before = std::nullopt,
    std::optional<std::string_view> line_after = std::nullopt);

}  // namespace velt
