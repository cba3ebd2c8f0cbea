#pragma once
// The frame loop split among cores. Decoding bounds a tracking run, and one
// decoder keeps one core busy; but a frame's score depends only on the frame
// and its reference, so the video is cut into consecutive stretches, one per
// worker, each worker decodes and scores its stretch with a capture of its
// own, and then the tracker's ordered rules take the scores of every frame
// in frame order, exactly as in the sequential loop. The data file is the
// sequential run's, byte for byte.
//
// Only videos whose every frame is a key frame are split (Motion JPEG, FFV1,
// HuffYUV, PNG, raw pictures), and only when the frame count is known: a
// seek there lands on the frame asked for. Each worker's landing is checked
// all the same: its first frame must be, pixel for pixel and by time stamp,
// the frame that the worker before it decoded in order at that place. A
// video that cannot be split, or whose check fails, is tracked sequentially.
//
// Memory: a few frames per worker (the differential tracker's reference
// frames besides) and the scores, a few numbers per frame. No pictures are
// shown while the video is split: the rules that decide a frame's marker run
// only after every stretch has been scored.

#include <cstdint>
#include <optional>
#include <string>

#include "core/tracking/tracker_loop.hpp"

namespace velt {

// The cores of this machine, at least 1.
int64_t available_cores();

// Whether a video coded as `fourcc` (CAP_PROP_FOURCC) holds key frames only.
bool key_frames_only(int fourcc);

// Frames a stretch has at least; a shorter video is not worth splitting.
inline constexpr int64_t min_stretch_frames = 16;

struct ParallelAttempt {
    std::optional<LoopResult> loop;  // the loop's result when the video was split
    std::string why_sequential;      // otherwise: why not
};

// The loop of run_frames() with input.threads workers, each reading the video
// at input.video_path. `step` is applied only when the split run holds: when
// no loop is returned the step and `reference` are untouched and the caller
// runs the sequential loop instead. Progress is reported on the calling
// thread; cancelling stops every worker before its next frame.
ParallelAttempt run_frames_parallel(const VideoTiming& timing, const FrameReference& reference,
                                    FrameStep& step, EmptyFrame empty, const RunInput& input,
                                    const RunCallbacks& callbacks);

}  // namespace velt
