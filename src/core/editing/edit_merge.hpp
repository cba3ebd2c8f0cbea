#pragma once
// Saving the lines typed over in the main window's track view: the edited
// records take the place of the track's records over the frames they span.

#include "core/common/result.hpp"
#include "core/track/coordinate.hpp"

namespace velt {

// The track `all` with `edited` merged in, both ordered by frame first: the
// records of `all` below the lowest or above the highest frame of `edited`
// stay; the records within that range are dropped, and all of `edited` takes
// the place of the first of them (when none lies within it, `edited` is not
// used at all). Then every frame from 1 to the last is filled by repeating
// the record before it (restore_missing). With no edited records, `all`
// comes back as it is. Fails as restore_missing does.
Result<Track> merge_edited(Track all, Track edited);

}  // namespace velt
