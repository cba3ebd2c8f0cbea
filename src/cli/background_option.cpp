/*
 * Turns the text of --background into a BackgroundChoice, and lends a tracking run a background
 * made by that choice. The parser sees only the text, so it cannot tell whether a frame number
 * lies beyond the end of a video. The run pulls its background through a callback, and the object
 * behind that callback outlives the run so that its ghost can be asked for afterwards.
 */
#include "cli/background_option.hpp"

#include <limits>
#include <optional>

#include "core/common/number_text.hpp"
#include "core/vid/ghost_check.hpp"

namespace velt::cli {

Result<BackgroundChoice> parse_background_option(const std::string& value) {
    BackgroundChoice choice;
    // A default-constructed choice is what "first" stands for, so a changed default would change
    // this option too.
    if (value == "first") return choice;
    if (value == "spread") {
        choice.rule = BackgroundChoice::Rule::spread;
        return choice;
    }
    if (value == "clean") {
        choice.rule = BackgroundChoice::Rule::clean;
        return choice;
    }
    if (value == "auto") {
        choice.rule = BackgroundChoice::Rule::automatic;
        return choice;
    }
    const Error bad{
        "--background is first, spread, clean, auto or four frame numbers F1,F2,F3,F4, not \"" +
        value + "\""};
    choice.rule = BackgroundChoice::Rule::frames;
    size_t start = 0;
    // With "5,10,15,20" the commas are found at 1, 4 and 7 and the last search finds none, which
    // gives the four pieces. "1,2,3" fails at its third number and "1,2,3,4,5" at its fourth.
    for (size_t i = 0; i < choice.frames.size(); ++i) {
        const size_t comma = value.find(',', start);
        const bool last = i + 1 == choice.frames.size();
        // Four numbers: a comma after each but the last, none after it.
        if (last != (comma == std::string::npos)) return bad;
        const std::string number = value.substr(start, last ? std::string::npos : comma - start);
        const std::optional<int64_t> frame = parse_integer(number);
        // The upper bound is tested on the 64-bit value, before the cast to int could change it.
        if (!frame || *frame < 0 || *frame > std::numeric_limits<int>::max()) return bad;
        choice.frames[i] = static_cast<int>(*frame);
        start = comma + 1;
    }
    return choice;
}

std::string background_usage() {
    return R"text(  --background first|spread|clean|auto|F1,F2,F3,F4
                      frames the absolute method's background is made of:
                      first (default): four from the first three sixteenths
                      of the video; spread: at 1/8, 3/8, 5/8 and 7/8 of it,
                      for animals that rest at the start; clean: a few
                      dozen spread over the whole video, the arena without
                      its animals however long they rest, whether darker
                      or lighter than the floor; auto (recommended): the
                      clean background's samples, with every frame's light
                      compensated (a lamp warming up, exposure jumps),
                      flickering water (caustics, glints) damped, and a
                      frame found only where it stands out of its own noise
                      (--threshold is not used; a hidden animal is not
                      found); or four frame numbers, counted from 0.
                      Whichever the background, a video (or an arena) in
                      which nothing moved gives no position: the animal is
                      not found there
)text";
}

RunResult track_with_background(const std::string& video, const BackgroundChoice& choice,
                                const std::function<void(const std::string&)>& warn,
                                const std::function<RunResult(const BackgroundSource&)>& track) {
    // Stays empty when `track` never asks for a background or when the start fails; the ghost
    // check below is then skipped.
    std::optional<RunBackground> started;
    const RunResult result = track([&]() -> Result<cv::Mat> {
        auto run = RunBackground::start(video, choice);
        if (!run) return error_of(run);
        started.emplace(std::move(*run));
        return started->background();
    });
    if (started) {
        // The ghost is fetched whatever the outcome; a cancelled run or an empty `warn` suppresses
        // just the message.
        const std::optional<GhostRegion> ghost = started->ghost();
        if (ghost && warn && result.outcome != RunOutcome::cancelled)
            warn(ghost_warning(video, *ghost));
    }
    return result;
}

}  // namespace velt::cli
