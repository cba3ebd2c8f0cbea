/*
 * Settles once what a run's frames are compared with and adapts the run's other parts to that
 * choice. run_reference must come first: it leaves `automatic` set only for the automatic
 * background, and the functions after it branch on that pointer rather than on the rule.
 */
#include "core/tracking/run_reference.hpp"

#include "core/tracking/auto_reference.hpp"

namespace velt {

Result<RunReference> run_reference(const RunInput& input, const BackgroundSource& background,
                                   const std::atomic<bool>* cancel) {
    RunReference run;
    if (input.params.background.rule == BackgroundChoice::Rule::automatic) {
        SampleHooks hooks;
        hooks.cancel = cancel;
        auto model =
            get_auto_background(input.video_path, static_cast<int>(input.params.blur), hooks);
        if (!model) return error_of(model);
        // Must come before the next line, which moves the model's contents away.
        run.background = model->floor;
        run.automatic = std::make_shared<const AutoBackground>(std::move(*model));
        return run;
    }
    Result<cv::Mat> picture =
        background ? background() : Result<cv::Mat>(Error{"No background was given."});
    if (!picture) return error_of(picture);
    run.background = std::move(*picture);
    return run;
}

std::unique_ptr<FrameReference> frame_reference(const RunReference& run, int blur) {
    // Hands over the shared pointer, so the reference can keep the model alive beyond `run`.
    if (run.automatic) return std::make_unique<AutoReference>(run.automatic);
    return std::make_unique<BackgroundReference>(run.background, blur);
}

RunInput noted_input(const RunInput& input, const RunReference& run) {
    RunInput noted = input;
    if (run.automatic) noted.header.background = describe_auto_background(*run.automatic);
    return noted;
}

std::unique_ptr<SingleAnimalStep> single_step(const RunInput& input, const RunReference& run,
                                              const VideoTiming& timing) {
    // The run's own `fraction` is not used here; 0.0 is passed in its place, together with the
    // model's typical mark.
    if (run.automatic)
        return std::make_unique<SingleAnimalStep>(0.0, timing, FoundRule::typical,
                                                  run.automatic->typical_mark);
    return std::make_unique<SingleAnimalStep>(input.params.fraction, timing);
}

bool finds_stand(const RunInput& input, const RunReference& run, const FrameStep& step) {
    return run.automatic != nullptr || anything_moved(input, step);
}

}  // namespace velt
