/*
 * Tracks several arenas of one video in a shared frame loop and writes a data file for each.
 * track_arenas() checks the input, opens the video, has place_arenas() turn the shapes into
 * cropped masks, and runs the loop with one step per arena bundled in ArenaSteps. Once the loop
 * has finished, write_arenas() takes the track from each step, shifts it from box to picture
 * coordinates and saves it. For a run against a background, weak finds may be checked with a
 * motion map, so that noise in a still arena is not written as an animal's path.
 */
#include "core/tracking/arena_run.hpp"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <optional>

#include "core/track/arena_files.hpp"
#include "core/track/data_file.hpp"
#include "core/track/data_writer.hpp"
#include "core/tracking/arena_targets.hpp"
#include "core/tracking/frame_loop.hpp"
#include "core/tracking/masks.hpp"
#include "core/tracking/multi_tracker.hpp"
#include "core/tracking/reference_ring.hpp"
#include "core/tracking/single_step.hpp"
#include "core/tracking/tracker_loop.hpp"
#include "core/vid/arena_mask.hpp"
#include "core/vid/clean_background.hpp"
#include "core/vid/frames.hpp"

namespace velt {

namespace {

std::string size_text(cv::Size size) {
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

// Wraps a run that ended before any arena had a result; `arenas` stays empty, so ok() is false.
ArenasResult failed(RunResult video) {
    ArenasResult result;
    result.video = std::move(video);
    return result;
}

// The arena's whole mask on the picture, 0/1.
Result<cv::Mat> whole_mask(const ArenaShape& shape, cv::Size picture) {
    // A mask takes precedence: when a shape has one, its corner points are not looked at.
    if (!shape.mask.empty()) {
        if (shape.mask.size() != picture) {
            return Error{"the mask of arena " + shape.name + " is " + size_text(shape.mask.size()) +
                         " pixels, the video's picture " + size_text(picture)};
        }
        // `grey` shares the shape's pixels at first. cvtColor() gives it a new buffer because the
        // channel count differs, so the shape itself stays unchanged.
        cv::Mat grey = shape.mask;
        if (grey.channels() != 1) cv::cvtColor(shape.mask, grey, cv::COLOR_BGR2GRAY);
        cv::Mat ones;
        // Every value above 0 becomes 1, so 7 and 255 both count as inside, and masks can be
        // combined by multiplication.
        cv::threshold(grey, ones, 0, 1, cv::THRESH_BINARY);
        return ones;
    }
    const cv::Rect inside(cv::Point(0, 0), picture);
    for (const cv::Point& corner : shape.points) {
        // The right and bottom edges are exclusive: in a picture 640 pixels wide, x = 639 is
        // accepted and x = 640 refused.
        if (!inside.contains(corner)) {
            return Error{"the corner " + std::to_string(corner.x) + "," + std::to_string(corner.y) +
                         " of arena " + shape.name + " is outside the video's picture (" +
                         size_text(picture) + " pixels)"};
        }
    }
    auto mask = arena_mask(picture, shape.points);
    if (!mask) return Error{"arena " + shape.name + ": " + mask.error()};
    return mask;
}

// The tracks of `steps`, each moved from its arena's pixels into the picture's.
// Those of an arena where nothing moved hold no position, as though no frame
// had given one.
std::vector<Track> placed_tracks(ArenaSteps& steps, size_t k, bool multiple, bool still) {
    std::vector<Track> tracks;
    if (multiple) {
        // The casts here and below are unchecked. They hold because track_arenas() builds
        // MultiAnimalStep objects exactly when `multiple` is true.
        tracks = static_cast<MultiAnimalStep&>(steps.step(k)).tracks();
        // The tracks lose their records, but their number stays the same.
        if (still) std::fill(tracks.begin(), tracks.end(), Track());
    } else {
        tracks.push_back(static_cast<SingleAnimalStep&>(steps.step(k)).track());
        if (still) {
            // A single track keeps all its records: frame number and time survive, and the other
            // fields return to their defaults.
            for (Coordinate& c : tracks.front()) {
                Coordinate blank;
                blank.Frame_N = c.Frame_N;
                blank.Frame_Time = std::move(c.Frame_Time);
                c = std::move(blank);
            }
        }
    }
    // A step works in the pixels of its arena's box. With the box's corner at (100, 50), a find at
    // (12, 8) becomes (112, 58) in the picture.
    const cv::Point corner = steps.place(k).box.tl();
    for (Track& track : tracks) {
        for (Coordinate& c : track) {
            c.X += corner.x;
            c.Y += corner.y;
        }
    }
    return tracks;
}

// Whether arena k's finds are the noise of a still arena: they do not
// stand out, and `moved` (the video's moved map, when known) shows nothing
// moving inside the arena.
bool still_arena(const std::optional<cv::Mat>& moved, ArenaSteps& steps, size_t k) {
    const ArenaPlace& place = steps.place(k);
    // Without a map the answer is false and the finds are kept. The map is consulted only for an
    // arena whose strongest find does not stand out.
    return moved && !stands_out(steps.step(k).strongest()) &&
           !moved_inside(*moved, place.box, place.mask);
}

// Whether some arena's finds need the video sampled to tell them from noise.
bool needs_motion_map(ArenaSteps& steps) {
    // An arena without finds has nothing to clear and does not count; a single arena with weak
    // finds is enough to need the map.
    for (size_t k = 0; k < steps.size(); ++k) {
        if (steps.step(k).found_any() && !stands_out(steps.step(k).strongest())) return true;
    }
    return false;
}

// Expects steps that have been through the whole frame loop. Each result starts as a copy of the
// video's and then receives its own path, text, write status and warning.
std::vector<RunResult> write_arenas(const RunInput& input, const RunResult& video,
                                    ArenaSteps& steps, bool multiple, cv::Size picture,
                                    const std::optional<cv::Mat>& moved) {
    std::vector<RunResult> written;
    for (size_t k = 0; k < steps.size(); ++k) {
        const std::string& name = steps.place(k).name;
        RunResult arena = video;
        // The video's warning stays with the video's own result instead of being repeated for each
        // arena.
        arena.warning.clear();
        arena.data_path = arena_data_path(input.video_path, name);
        const bool still = still_arena(moved, steps, k);
        const std::vector<Track> tracks = placed_tracks(steps, k, multiple, still);
        // placed_tracks() returns exactly one track when `multiple` is false, so front() is valid.
        const std::string text = multiple ? compose_multiple(video.header, tracks)
                                          : compose_single(video.header, tracks.front());
        WrittenText result =
            write_text(arena.data_path, with_arena_lines(text, input.video_path, name, picture));
        arena.data_text = std::move(result.text);
        // A failed write does not end the loop: its status is kept for ok() and failure(), and the
        // remaining arenas are still written.
        arena.write_status = std::move(result.status);
        if (still || !steps.step(k).found_any()) {
            arena.warning = input.video_path + ": nothing moved in arena " + name +
                            "; its track holds no position";
        }
        written.push_back(std::move(arena));
    }
    return written;
}

}  // namespace

// Gives each arena the smallest box around its mask and the mask cropped to that box. The first
// shape that fails ends the call, so on success the places match the shapes index by index.
Result<std::vector<ArenaPlace>> place_arenas(const std::vector<ArenaShape>& shapes,
                                             cv::Size picture, const cv::Mat& run_mask) {
    auto limit = prepare_mask(run_mask, picture);
    if (!limit) return error_of(limit);
    std::vector<ArenaPlace> places;
    for (const ArenaShape& shape : shapes) {
        auto mask = whole_mask(shape, picture);
        if (!mask) return error_of(mask);
        // The product is non-zero only where both masks are; an empty limit restricts nothing.
        if (!limit->empty()) *mask = mask->mul(*limit);
        // boundingRect() encloses the non-zero pixels. The box is empty when none remain, for
        // example when the run's mask leaves nothing of the arena.
        const cv::Rect box = cv::boundingRect(*mask);
        if (box.empty()) return Error{"arena " + shape.name + " holds no pixel of the picture"};
        // clone() gives the place pixels of its own; a plain crop would keep the whole picture's
        // mask in memory.
        places.push_back({shape.name, box, (*mask)(box).clone()});
    }
    return places;
}

bool ArenasResult::ok() const {
    // The test for an empty list is needed because the loop below would let a run without arenas
    // pass.
    if (video.outcome != RunOutcome::finished || arenas.empty()) return false;
    for (const RunResult& arena : arenas) {
        if (!arena.write_status.ok()) return false;
    }
    return true;
}

// Tests the same conditions as ok(), in the same order. Failed writes are joined by "; ", so one
// text names each file that could not be written.
std::string ArenasResult::failure() const {
    if (video.outcome != RunOutcome::finished) return video.failure();
    if (arenas.empty()) return "no arena was tracked";
    std::string why;
    for (const RunResult& arena : arenas) {
        if (arena.write_status.ok()) continue;
        why += (why.empty() ? "" : "; ") + arena.data_path + ": " + arena.write_status.error();
    }
    return why;
}

// Works from the cheapest refusal to the costliest step: input and names, then the video's size
// and the arena masks, then the background, then the frames. Failures up to the end of the loop
// are reported in the result's `video`, failed writes in its `arenas`.
ArenasResult track_arenas(const RunInput& given, const std::vector<ArenaShape>& shapes,
                          bool differential, const BackgroundSource& background,
                          const RunCallbacks& callbacks) {
    RunInput input = given;
    // The differential method uses single-animal steps whatever the animal count: 3 animals give a
    // MultiAnimalStep per arena only when `differential` is false.
    const bool multiple = !differential && input.params.animals >= 2;
    if (multiple) {
        // With several animals the caller's own template is replaced, in this copy of the input
        // only.
        input.params.coord_template = default_template;
        input.header.animals = input.params.animals;
    }
    const Status checked =
        multiple ? check_multiple_input(input) : check_run_input(input, differential);
    if (!checked) return failed(failed_run(input, false, {}, checked.error()));
    if (shapes.empty()) return failed(failed_run(input, false, {}, "No arena was given."));
    std::vector<std::string> names;
    for (const ArenaShape& shape : shapes) names.push_back(shape.name);
    // The names choose the data files in write_arenas(), and the same name twice would lead to the
    // same path.
    if (auto distinct = check_arena_names(names); !distinct) {
        return failed(failed_run(input, false, {}, distinct.error()));
    }
    // Targets are tested before the video is opened, so a refusal does not come only after a long
    // run.
    for (const std::string& name : names) {
        if (std::string refusal = arena_target_refusal(input.video_path, name); !refusal.empty())
            return failed(failed_run(input, false, {}, refusal));
    }

    cv::VideoCapture capture;
    if (auto opened = open_video(capture, input.video_path); !opened) {
        return failed(failed_run(input, false, {}, opened.error()));
    }
    const VideoTiming timing = video_timing(capture);
    // The container's size, known before a frame is decoded.
    const cv::Size picture(static_cast<int>(capture.get(cv::CAP_PROP_FRAME_WIDTH)),
                           static_cast<int>(capture.get(cv::CAP_PROP_FRAME_HEIGHT)));
    auto places = place_arenas(shapes, picture, input.mask);
    if (!places) {
        return failed(failed_run(input, true, timing, input.video_path + ": " + places.error()));
    }

    try {
        std::unique_ptr<FrameReference> reference;
        // Stays default-constructed for the differential method, which builds no background;
        // single_step() receives it all the same.
        RunReference run;
        if (differential) {
            reference = std::make_unique<ReferenceRing>(input.params.buffer, timing.frame_count);
        } else {
            Result<RunReference> built = run_reference(input, background, callbacks.cancel);
            if (!built || built->background.empty()) {
                const std::string why = built ? "it is empty" : built.error();
                RunResult not_built = failed_run(
                    input, true, timing,
                    "The background of " + input.video_path + " cannot be built: " + why);
                // A cancel while the background is being built also ends up in this branch. The
                // flag tells it from a real failure, so the outcome is reported as cancelled.
                if (callbacks.cancel != nullptr && callbacks.cancel->load())
                    not_built.outcome = RunOutcome::cancelled;
                return failed(std::move(not_built));
            }
            run = std::move(*built);
            // This has to follow the build, since it takes the finished `run`, and precede the
            // steps and the loop, which use the noted copy.
            input = noted_input(input, run);
            reference = frame_reference(run, static_cast<int>(input.params.blur));
        }
        std::vector<std::unique_ptr<FrameStep>> each;
        // One step per place in the same order, because ArenaSteps is later asked for both by the
        // same index k.
        for (size_t k = 0; k < places->size(); ++k) {
            if (multiple) {
                each.push_back(std::make_unique<MultiAnimalStep>(
                    input.params.animals, static_cast<int>(input.params.blur),
                    input.params.fraction));
            } else {
                each.push_back(single_step(input, run, timing));
            }
        }
        // `places` and `each` are moved from here; later code reaches them through steps.place(k)
        // and steps.step(k).
        ArenaSteps steps(std::move(*places), std::move(each));
        // The arenas' masks hold the run's mask already.
        RunInput loop_input = input;
        // Assigning an empty Mat only drops this copy's hold on the pixels; input.mask keeps them.
        loop_input.mask = cv::Mat();
        CaptureSource source(capture);
        const LoopResult loop = run_frames(source, timing, *reference, steps,
                                           differential ? EmptyFrame::skipped : EmptyFrame::damaged,
                                           loop_input, callbacks);
        ArenasResult result;
        result.video = loop_result(input, timing, loop);
        // A cancelled or failed loop returns before write_arenas(), so half-finished tracks are
        // not written by it.
        if (result.video.outcome != RunOutcome::finished) return result;
        // The differential method compares frames with frames, not with a
        // background whose noise it could mistake for an animal.
        const std::optional<cv::Mat> moved =
            differential || run.automatic || !needs_motion_map(steps)
                ? std::nullopt
                : motion_map(input.video_path);
        // When `moved` is empty, still_arena() answers false for every arena and all finds are
        // written as they are.
        result.arenas = write_arenas(input, result.video, steps, multiple, picture, moved);
        return result;
    } catch (const std::exception&) {
        // The steps are local to the try block, so after an exception the result carries no
        // arenas, only the video's part.
        return failed(thrown_run(input, timing));
    }
}

}  // namespace velt
