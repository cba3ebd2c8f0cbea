// velt-track: tracks one animal in each video given on the command line.

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <iostream>
#include <opencv2/core/utility.hpp>
#include <string>
#include <vector>

#include "cli/velt_track.hpp"
#include "core/common/diagnostics.hpp"
#include "core/vid/frames.hpp"
#include "core/vid/image_codecs.hpp"

namespace {

std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// The first Ctrl+C (or termination request) stops the runs cleanly; a second
// one ends the program at once.
extern "C" void on_signal(int signal) {
    if (interrupted.exchange(true)) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Each run keeps its own threads busy (one decoding and one tracking, or
    // one per stretch of the video); OpenCV's own worker threads would only
    // compete with them for the cores.
    cv::setNumThreads(1);
    velt::prepare_image_codecs();
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    // The command reports every failure on standard error itself and keeps
    // standard output for --help, so the core's diagnostic lines are dropped;
    // they would only break up the progress bars.
    velt::set_diagnostic_sink({});
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The decoder's logging is set up when the first video is opened, so
    // --verbose is looked at before anything else; wrong arguments are
    // reported by the run below.
    if (auto options = velt::cli::parse_cli(args); options && !options->verbose) {
        velt::quiet_decoder_messages();
    }
    return velt::cli::run_velt_track(args, std::cout, std::cerr, interrupted,
                                     ::isatty(STDERR_FILENO) == 1);
}
