/*
 * Loads the position marker from the program's resources and decodes it, or returns an error.
 */
#include "gui/vid/pointer.hpp"

#include <QByteArray>
#include <cstdint>
#include <span>

#include "core/tracking/pointer.hpp"
#include "gui/base/resources.hpp"

namespace velt::gui {

Result<cv::Mat> load_pointer_image() {
    const QByteArray bytes = resource_bytes(":/pointer.png");
    if (bytes.isEmpty()) return Error{"The position marker \":/pointer.png\" is missing"};
    // The span only views the memory of `bytes`, which must therefore live until decoding returns.
    return decode_pointer(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                    static_cast<size_t>(bytes.size())));
}

}  // namespace velt::gui
