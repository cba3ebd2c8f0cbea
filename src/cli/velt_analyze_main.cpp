// velt-analyze: the figures of many tracks as one table.

#include <unistd.h>

#include <iostream>
#include <opencv2/core/utility.hpp>
#include <string>
#include <vector>

#include "cli/velt_analyze.hpp"
#include "core/common/diagnostics.hpp"
#include "core/vid/frames.hpp"
#include "core/vid/image_codecs.hpp"

int main(int argc, char** argv) {
    // The files are measured on threads of the command's own; OpenCV's
    // workers would only compete with them for the cores.
    cv::setNumThreads(1);
    velt::prepare_image_codecs();
    // Standard output may carry the table: the core's diagnostic lines and
    // the decoder's log would break it up.
    velt::set_diagnostic_sink({});
    velt::quiet_decoder_messages();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return velt::cli::run_velt_analyze(args, std::cout, std::cerr, {}, isatty(STDERR_FILENO) != 0);
}
