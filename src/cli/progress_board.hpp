#pragma once
// What velt-track writes on standard error: one bar per video being tracked,
// redrawn in place on a terminal, and a lasting line for each video that
// ends. Without a terminal only the lasting lines of failed videos appear.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace velt::cli {

class ProgressBoard {
public:
    // A video being tracked; its counters are written by the tracking thread.
    struct Entry {
        std::string path;
        std::atomic<int64_t> processed{0};
        std::atomic<int64_t> frame_count{0};
    };

    // `live`: draw the bars (standard error is a terminal and not quiet).
    ProgressBoard(std::ostream& out, bool live);
    // Draws the last lines and stops redrawing.
    ~ProgressBoard();
    ProgressBoard(const ProgressBoard&) = delete;
    ProgressBoard& operator=(const ProgressBoard&) = delete;

    // A bar for a video whose run starts now; valid until finish().
    Entry& start(const std::string& path);
    // Removes the bar; `line` (when not empty) stays on the screen.
    void finish(Entry& entry, const std::string& line);
    // A lasting line that belongs to no bar.
    void say(const std::string& line);

    // The bar of one video: "[#####-----]  50% (15/30) path".
    static std::string bar(const std::string& path, int64_t processed, int64_t frame_count);

private:
    void redraw_loop();
    void draw();  // with mutex_ held

    std::ostream& out_;
    const bool live_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::list<Entry> entries_;
    std::vector<std::string> lasting_;  // lines to print at the next draw
    int drawn_bars_ = 0;                // bar lines on the screen below the lasting ones
    bool stopping_ = false;
    std::thread redraw_;
};

}  // namespace velt::cli
