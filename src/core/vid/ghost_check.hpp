#pragma once
// The ghost check. The automatic background samples the first three
// sixteenths of a video; an animal that rests there for that long stays in
// it as a "ghost", and the absolute tracker then finds the ghost instead of
// the animal whenever the animal is elsewhere and quiet. The clean
// background (clean_background.hpp) holds no animal, however long it rests:
// where the automatic background differs from it by an animal's contrast
// over an animal's size, the automatic one holds an animal.

#include <future>
#include <opencv2/core.hpp>
#include <optional>
#include <string>

#include "core/common/result.hpp"
#include "core/vid/background.hpp"
#include "core/vid/clean_background.hpp"

namespace velt {

// Chosen on the arena videos of the test library (a dark animal of 8 to 60
// pixels across on a textured arena, lossless and Motion JPEG, 96 x 72 to
// 1920 x 1080, resting for 20 to 80 per cent of the video or walking from
// the start). After the box blur, the ghost of a resting animal differs from
// the clean background by 147 to 168 grey levels at its centre, while the
// two backgrounds of a video whose animal walks from the start differ by at
// most 5 anywhere (Motion JPEG's noise; 0 for lossless videos). 30 is six
// times that noise and leaves room for animals much paler than the
// library's.
inline constexpr int ghost_contrast = 30;
// The side of the box filter applied to the difference first: it evens out
// single noisy pixels and compression blocks, not an animal.
inline constexpr int ghost_blur = 5;
// A ghost must cover at least this many pixels above the contrast. The
// smallest animal of the library (radius 4, 49 pixels) covers about 80 after
// the blur, larger ones from 130 (radius 5) to 3100 (radius 30); a speck of
// radius 2 covers fewer than 30, and the walking videos none at all.
inline constexpr int ghost_min_size = 30;

// Where the two backgrounds differ: the centre (x, y) of the region, in
// pixels of the frame, and its size, in pixels. The cure is always the clean
// background itself.
struct GhostRegion {
    cv::Point place;
    int size = 0;
};

// The largest region where the blurred absolute difference of two grey
// backgrounds of one size exceeds ghost_contrast, when it covers at least
// ghost_min_size pixels; nothing otherwise (also for backgrounds that cannot
// be compared: empty, of other sizes or types).
std::optional<GhostRegion> find_ghost(const cv::Mat& first, const cv::Mat& clean);

// The background of a tracking run, and with Rule::first the ghost check.
// The background is ready when start() returns; the check then goes on
// through the same opened video on a thread of its own, reading the spread
// frames the background does not share, while the caller tracks.
class RunBackground {
public:
    // The background of the video at `path` by `choice`.
    static Result<RunBackground> start(const std::string& path, const BackgroundChoice& choice);

    // Grey (CV_8UC1), as the choice says.
    const cv::Mat& background() const { return background_; }

    // Waits for the check: the region where the automatic background differs
    // from the clean one, if any. Nothing for the other rules (the cure or
    // the researcher's own choice) and for a video that breaks off before its
    // late frames. Once only.
    std::optional<GhostRegion> ghost();

private:
    cv::Mat background_;
    std::future<std::optional<GhostRegion>> check_;
};

// A background with the verdict of the ghost check.
struct CheckedBackground {
    cv::Mat background;
    std::optional<GhostRegion> ghost;
};

// RunBackground::start and the check's verdict, waited for.
Result<CheckedBackground> background_with_check(const std::string& path,
                                                const BackgroundChoice& choice);

// The check of the automatic background `first` of the open `capture` (a
// video of `frame_count` frames) against the clean background. `store`
// holds the frames read so far, which the clean background takes from there.
std::optional<GhostRegion> check_for_ghost(cv::VideoCapture& capture, const std::string& path,
                                           int frame_count, const cv::Mat& first,
                                           const FrameStore& store);

// "<path>: an animal resting at (x, y) stays in the background (N pixels) and
// may be tracked in place of the animal; --background auto avoids it".
std::string ghost_warning(const std::string& path, const GhostRegion& ghost);

}  // namespace velt
