/*
 * Runs a producer and a consumer over one bounded queue: the thread in run() decodes and appends,
 * next() takes from the front, and recycle() returns used matrices for the next decode. The mutex
 * guards the queue, the spares and the stop flag, and one condition variable signals both room and
 * new items.
 */
#include "core/tracking/frame_reader.hpp"

#include <algorithm>

namespace velt {

// A depth of 0 is raised to 1, as the thread would otherwise wait for room forever. The thread is
// the last member, so it starts once the others are ready.
FrameReader::FrameReader(FrameSource& source, size_t depth)
    : source_(source), depth_(std::max<size_t>(depth, 1)), thread_([this] { run(); }) {}

FrameReader::~FrameReader() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_changed_.notify_all();
    thread_.join();
}

void FrameReader::run() {
    while (true) {
        cv::Mat buffer;
        {
            std::unique_lock lock(mutex_);
            ready_changed_.wait(lock, [this] { return stopping_ || ready_.size() < depth_; });
            if (stopping_) return;
            if (!spare_.empty()) {
                buffer = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        ReadStatus status = ReadStatus::end;
        try {
            // Decoding happens outside the lock, so next() can take waiting frames meanwhile.
            status = source_.read(buffer);
        } catch (const std::exception&) {
            // A decoder that throws has broken off like one that stops.
            status = ReadStatus::end;
        }
        {
            const std::lock_guard lock(mutex_);
            ready_.push_back({status, status == ReadStatus::frame ? std::move(buffer) : cv::Mat()});
        }
        ready_changed_.notify_all();
        if (status == ReadStatus::end) return;
    }
}

FrameReader::Item FrameReader::next() {
    std::unique_lock lock(mutex_);
    // The thread has gone after the end, so waiting again would never return.
    if (ended_) return {};
    ready_changed_.wait(lock, [this] { return !ready_.empty(); });
    Item item = std::move(ready_.front());
    ready_.pop_front();
    if (item.status == ReadStatus::end) ended_ = true;
    lock.unlock();
    ready_changed_.notify_all();
    return item;
}

void FrameReader::recycle(cv::Mat frame) {
    if (frame.empty()) return;
    const std::lock_guard lock(mutex_);
    // Only a matrix nobody else still refers to can be decoded into safely.
    if (frame.u != nullptr && frame.u->refcount == 1 && spare_.size() < depth_ + 1) {
        spare_.push_back(std::move(frame));
    }
}

}  // namespace velt
