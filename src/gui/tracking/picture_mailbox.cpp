/*
 * Guards a single picture slot with a mutex, so that one thread can put while another takes.
 */
#include "gui/tracking/picture_mailbox.hpp"

namespace velt::gui {

bool PictureMailbox::empty() const {
    const std::lock_guard lock(mutex_);
    return !waiting_.has_value();
}

bool PictureMailbox::put(int64_t index, QImage image) {
    const std::lock_guard lock(mutex_);
    const bool was_empty = !waiting_.has_value();
    // With picture 7 waiting, 5 is dropped and 9 replaces it; both calls return false.
    if (was_empty || waiting_->index < index) waiting_ = Picture{index, std::move(image)};
    return was_empty;
}

std::optional<PictureMailbox::Picture> PictureMailbox::take() {
    const std::lock_guard lock(mutex_);
    // A moved-from optional still has a value, hence the reset.
    std::optional<Picture> picture = std::move(waiting_);
    waiting_.reset();
    return picture;
}

}  // namespace velt::gui
