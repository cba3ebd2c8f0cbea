/*
 * Shows progress bars below lasting lines on a stream that several threads report to. Tracking
 * threads update an entry's atomic counters without the lock; the entry list, the waiting lines
 * and the count of drawn bars are guarded by mutex_. A live board is redrawn by its own thread,
 * while otherwise finish and say write at once.
 */
#include "cli/progress_board.hpp"

#include <algorithm>
#include <chrono>

namespace velt::cli {

namespace {

constexpr int bar_width = 30;
constexpr auto redraw_interval = std::chrono::milliseconds(100);

// Terminal controls: to the start of the line `n` lines up, erase the line,
// erase everything below the cursor.
std::string up(int n) { return "\x1b[" + std::to_string(n) + "F"; }
constexpr const char* erase_line = "\x1b[2K";
constexpr const char* erase_below = "\x1b[J";

}  // namespace

ProgressBoard::ProgressBoard(std::ostream& out, bool live) : out_(out), live_(live) {
    if (live_) redraw_ = std::thread([this] { redraw_loop(); });
}

ProgressBoard::~ProgressBoard() {
    {
        // Set under the lock so that redraw_loop cannot test the flag, miss the change and then
        // sleep through the wake-up.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (redraw_.joinable()) redraw_.join();
    const std::lock_guard lock(mutex_);
    // With stopping_ set, this draw prints the lines still waiting and erases the bars.
    draw();
}

ProgressBoard::Entry& ProgressBoard::start(const std::string& path) {
    const std::lock_guard lock(mutex_);
    // A list keeps its elements in place, so references given out earlier survive other videos
    // starting and finishing.
    Entry& entry = entries_.emplace_back();
    entry.path = path;
    return entry;
}

void ProgressBoard::finish(Entry& entry, const std::string& line) {
    const std::lock_guard lock(mutex_);
    if (!line.empty()) lasting_.push_back(line);
    // Compared by address, because two entries may have the same path.
    entries_.remove_if([&](const Entry& e) { return &e == &entry; });
    if (!live_) draw();
}

void ProgressBoard::say(const std::string& line) {
    const std::lock_guard lock(mutex_);
    lasting_.push_back(line);
    if (!live_) draw();
}

std::string ProgressBoard::bar(const std::string& path, int64_t processed, int64_t frame_count) {
    const double share =
        frame_count > 0
            ? std::clamp(static_cast<double>(processed) / static_cast<double>(frame_count), 0.0,
                         1.0)
            : 0.0;
    // Both figures round down: 299 of 300 frames shows 29 marks and 99%.
    const int filled = static_cast<int>(share * bar_width);
    const int percent = static_cast<int>(share * 100.0);
    std::string text = "[";
    text.append(static_cast<size_t>(filled), '#');
    text.append(static_cast<size_t>(bar_width - filled), '-');
    text += "] ";
    if (percent < 100) text += ' ';
    if (percent < 10) text += ' ';
    text += std::to_string(percent) + "% (" + std::to_string(processed) + "/" +
            std::to_string(frame_count) + ") " + path;
    return text;
}

void ProgressBoard::redraw_loop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        draw();
        wake_.wait_for(lock, redraw_interval, [this] { return stopping_; });
    }
}

void ProgressBoard::draw() {
    // drawn_bars_ counts here because bars whose entries are gone must still be erased.
    if (lasting_.empty() && entries_.empty() && drawn_bars_ == 0) return;
    std::string text;
    if (live_ && drawn_bars_ > 0) text += up(drawn_bars_);
    for (const std::string& line : lasting_) {
        if (live_) text += erase_line;
        text += line + "\n";
    }
    lasting_.clear();
    drawn_bars_ = 0;
    if (live_) {
        if (!stopping_) {
            for (const Entry& entry : entries_) {
                text += erase_line +
                        bar(entry.path, entry.processed.load(), entry.frame_count.load()) + "\n";
                ++drawn_bars_;
            }
        }
        text += erase_below;
    }
    out_ << text << std::flush;
}

}  // namespace velt::cli
