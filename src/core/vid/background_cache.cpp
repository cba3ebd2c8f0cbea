#include "core/vid/background_cache.hpp"

namespace velt {

std::optional<cv::Mat> BackgroundCache::valid_image() const { return lookup().image; }

cv::Mat BackgroundCache::image() const {
    cv::Mat shared;
    {
        std::lock_guard lock(mutex_);
        shared = image_;
    }
    return shared.clone();
}

bool BackgroundCache::valid() const {
    std::lock_guard lock(mutex_);
    return valid_;
}

void BackgroundCache::store(const cv::Mat& grey) {
    cv::Mat copy = grey.clone();
    std::lock_guard lock(mutex_);
    image_ = std::move(copy);
    valid_ = true;
    ++generation_;
}

void BackgroundCache::invalidate() {
    std::lock_guard lock(mutex_);
    valid_ = false;
    ++generation_;
}

BackgroundCache::Lookup BackgroundCache::lookup() const {
    cv::Mat shared;
    std::uint64_t generation = 0;
    bool valid = false;
    {
        std::lock_guard lock(mutex_);
        shared = image_;
        valid = valid_;
        generation = generation_;
    }
    if (!valid) return {std::nullopt, generation};
    return {shared.clone(), generation};
}

bool BackgroundCache::store_if_current(const cv::Mat& grey, std::uint64_t generation) {
    cv::Mat copy = grey.clone();
    std::lock_guard lock(mutex_);
    if (generation != generation_) return false;
    image_ = std::move(copy);
    valid_ = true;
    ++generation_;
    return true;
}

}  // namespace velt
