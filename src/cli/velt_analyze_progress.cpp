/*
 * Text sent to lines() is cut at each newline and handed to the board, which also draws the bar.
 * When not live, the pointers stay null and lines() is the plain error stream.
 */
#include "cli/velt_analyze_progress.hpp"

namespace velt::cli {

AnalyzeProgress::AnalyzeProgress(std::ostream& err, size_t inputs, bool live) : err_(err) {
    if (!live) return;
    board_ = std::make_unique<ProgressBoard>(err, true);
    entry_ = &board_->start(bar_label);
    entry_->frame_count = static_cast<int64_t>(inputs);
    buffer_ = std::make_unique<LineBuffer>(*board_);
    lines_ = std::make_unique<std::ostream>(buffer_.get());
}

AnalyzeProgress::~AnalyzeProgress() {
    // The board must still exist here. The members then go in reverse order: stream, buffer,
    // board, each before what it points to.
    if (board_) board_->finish(*entry_, {});
}

void AnalyzeProgress::measured() {
    if (entry_) entry_->processed.fetch_add(1);
}

AnalyzeProgress::LineBuffer::int_type AnalyzeProgress::LineBuffer::overflow(int_type c) {
    // An eof argument carries no character, so success is returned without storing one.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    xsputn(&ch, 1);
    return c;
}

std::streamsize AnalyzeProgress::LineBuffer::xsputn(const char* text, std::streamsize count) {
    for (std::streamsize i = 0; i < count; ++i) {
        if (text[i] != '\n') {
            line_ += text[i];
            continue;
        }
        board_.say(line_);
        line_.clear();
    }
    return count;
}

}  // namespace velt::cli
