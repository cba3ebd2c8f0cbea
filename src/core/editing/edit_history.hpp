#pragma once
// The texts a file held before its recent rewrites, so that each rewrite can
// be undone and then redone. A step keeps only the part of the text that
// differs from the text next to it in the history, so many steps of a long
// track cost little more than the one whole text the history holds.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace velt {

class EditHistory {
public:
    static constexpr size_t default_levels = 64;

    explicit EditHistory(size_t levels = default_levels);

    // The file went from `before` to `after`. The steps that could be redone
    // are forgotten, and so is the whole history when `before` is not the
    // text it ended with: the file was changed by other means in between, and
    // the older steps no longer lead to it. A rewrite that changed nothing is
    // no step. Beyond `levels` steps the oldest is forgotten.
    void record(std::string_view before, std::string after);

    bool can_undo() const { return !undo_.empty(); }
    bool can_redo() const { return !redo_.empty(); }
    size_t undo_levels() const { return undo_.size(); }
    size_t redo_levels() const { return redo_.size(); }

    // Steps back and returns the text before the last rewrite, which the file
    // is to hold now. Only when can_undo().
    std::string undo();
    // Steps forward again and returns the text after the rewrite undone last.
    // Only when can_redo().
    std::string redo();

    // The text the file holds after the last step; empty with no history.
    const std::string& current() const { return current_; }
    bool empty() const { return undo_.empty() && redo_.empty(); }
    void clear();

    // The characters the history holds: the current text and every step's.
    size_t stored_size() const;

    // Changes at every record, step and clear.
    uint64_t version() const { return version_; }

private:
    // A text told by its difference from `current_`: its first `prefix` and
    // last `suffix` characters are those of `current_`, `middle` lies between.
    struct Step {
        size_t prefix = 0;
        size_t suffix = 0;
        std::string middle;
    };

    Step describe(std::string_view text) const;
    std::string rebuild(const Step& step) const;
    // Makes the text of `step` current; returns the step that leads back.
    Step move_to(const Step& step);

    size_t levels_;
    std::deque<Step> undo_;
    std::vector<Step> redo_;
    std::string current_;
    uint64_t version_ = 0;
};

}  // namespace velt
