#pragma once
// The cached background of the current video: the grey image and whether it
// may be used, kept together behind one lock so that a tracking run on another
// thread never sees the flag set without its image.

#include <cstdint>
#include <mutex>
#include <opencv2/core.hpp>
#include <optional>

namespace velt {

class BackgroundCache {
public:
    // A copy of the cached background while it is valid, otherwise nothing.
    std::optional<cv::Mat> valid_image() const;

    // A copy of the last stored background, valid or not; empty before the
    // first store. Pictures that merely show the arena may use a stale one.
    cv::Mat image() const;

    bool valid() const;

    // Stores a copy of `grey` and marks it valid.
    void store(const cv::Mat& grey);

    // Marks the cached background stale (another video was selected); the
    // image stays for the pictures that show it anyway.
    void invalidate();

    // The valid background if there is one, and the cache's generation, read
    // together. The generation changes with every store and invalidate.
    struct Lookup {
        std::optional<cv::Mat> image;
        std::uint64_t generation = 0;
    };
    Lookup lookup() const;

    // Stores `grey` as store() does, unless the cache changed since the
    // lookup that gave `generation`; tells whether it stored. An estimation
    // thus never installs its result over a newer change (another video
    // selected, a background saved by hand) made while it was computing.
    bool store_if_current(const cv::Mat& grey, std::uint64_t generation);

private:
    // Readers copy the image under the lock: no matrix buffer is ever shared
    // between threads, so no thread frees one that another still reads.
    mutable std::mutex mutex_;
    cv::Mat image_;
    bool valid_ = false;
    std::uint64_t generation_ = 0;
};

}  // namespace velt
