#pragma once
// The checks of a track that look at its video: whether the animal is where
// the track says, at the places where a tracker that lost it would be (a
// position repeated for a long time, the ghost of the automatic background).
// The frames are compared with the clean background, which holds no animal.

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>
#include <optional>
#include <string>

#include "core/analysis/track_checks.hpp"
#include "core/common/result.hpp"
#include "core/vid/ghost_check.hpp"

namespace velt {

// The frames looked at for a track: the middle of each of the longest
// frozen stretches, and samples spread over those on the ghost.
inline constexpr size_t most_frozen_looked_at = 16;
inline constexpr size_t most_ghost_looked_at = 12;

struct VideoEvidence {
    cv::Mat background;  // the automatic background (grey), the one tracked with by default
    cv::Mat clean;       // the clean background (grey)
    std::optional<GhostRegion> ghost;
};

// Both backgrounds of the open `capture` and the ghost check's finding.
Result<VideoEvidence> video_evidence(cv::VideoCapture& capture, const std::string& path);

// Whether the grey `frame` differs from the grey `clean` background by an
// animal's contrast (that of the ghost check, after its blur) within two
// pixels of `place`; a place outside the picture shows nothing.
bool shows_animal(const cv::Mat& frame, const cv::Mat& clean, cv::Point place);

// Adds what the video shows to `checks` (made by check_track from the same
// track): frozen stretches with no animal at their position to lost_s, and
// the time on the ghost with no animal there as ghost_s. Frames that cannot
// be read are left out of the judgement.
void check_against_video(cv::VideoCapture& capture, const std::string& path,
                         const VideoEvidence& evidence, const Track& track,
                         const TrackTiming& timing, TrackChecks& checks);

}  // namespace velt
