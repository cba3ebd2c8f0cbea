#pragma once
// velt-analyze's progress on standard error: a bar of the inputs measured,
// as velt-track draws one per video, with the lines about inputs written
// above it. Without a terminal nothing but those lines appears.

#include <atomic>
#include <cstddef>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "cli/progress_board.hpp"

namespace velt::cli {

class AnalyzeProgress {
public:
    AnalyzeProgress(std::ostream& err, size_t inputs, bool live);
    ~AnalyzeProgress();
    AnalyzeProgress(const AnalyzeProgress&) = delete;
    AnalyzeProgress& operator=(const AnalyzeProgress&) = delete;

    // Where the lines about inputs go: above the bar while it is drawn.
    std::ostream& lines() { return lines_ ? *lines_ : err_; }

    // One more input measured (or failed). Any thread.
    void measured();

    // What the bar says after it: "N files measured" until the report.
    static constexpr const char* bar_label = "files measured";

private:
    // Hands each whole line written to it to the board.
    class LineBuffer : public std::streambuf {
    public:
        explicit LineBuffer(ProgressBoard& board) : board_(board) {}

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* text, std::streamsize count) override;

    private:
        ProgressBoard& board_;
        std::string line_;
    };

    std::ostream& err_;
    std::unique_ptr<ProgressBoard> board_;
    ProgressBoard::Entry* entry_ = nullptr;
    std::unique_ptr<LineBuffer> buffer_;
    std::unique_ptr<std::ostream> lines_;
};

}  // namespace velt::cli
