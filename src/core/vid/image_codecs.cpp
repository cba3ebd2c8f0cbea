#include "core/vid/image_codecs.hpp"

#include <opencv2/imgcodecs.hpp>
#include <vector>

namespace velt {

void prepare_image_codecs() {
    const cv::Mat pixel(1, 1, CV_8UC1, cv::Scalar(0));
    // The two kinds of picture the program decodes on threads: Motion JPEG
    // packets and PNG masks and frames.
    for (const char* kind : {".png", ".jpg"}) {
        std::vector<unsigned char> encoded;
        if (cv::imencode(kind, pixel, encoded)) cv::imdecode(encoded, cv::IMREAD_GRAYSCALE);
    }
}

}  // namespace velt
