#pragma once
// The history of a video's files as the program rewrote them, for undo and
// redo. Each step is one command (an edit of the data file, a tracking run
// that wrote several arenas' data files or a data file and its uncertain
// list): the files it wrote or deleted, what each held before and after, and
// the command's name. A step keeps of each file only the part that differs
// between its two sides, so many steps of a long track cost little more than
// the texts the files hold now.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/common/result.hpp"

namespace velt {

// What a file holds: its bytes, or none when it does not exist.
using FileContent = std::optional<std::string>;

// One file of a step: what it held before the command and after it.
struct FileChange {
    std::string path;
    FileContent before;
    FileContent after;
};

class FilesHistory {
public:
    enum class Direction { back, forward };
    static constexpr size_t levels = 64;

    // The files went from their `before` to their `after` under the command
    // `name`, as one step. `version` is version() when the texts before were
    // read: for a file that a step recorded since then rewrote, the text that
    // step left is the one replaced. A file that no longer holds what the
    // last step left in it was changed by other means, and the older steps
    // no longer lead to it: the history is forgotten first. Files that did not
    // change are no part of the step; without any, there is no step. Beyond
    // `levels` steps the oldest is forgotten.
    void record(std::vector<FileChange> changes, std::string name, uint64_t version);

    // Whether a step in `direction` leads somewhere.
    bool can_step(Direction direction) const;
    // The files of the step in `direction`, each with what it holds now
    // (`before`) and what it is to hold (`after`). Only when can_step().
    std::vector<FileChange> next(Direction direction) const;
    // The command of that step.
    const std::string& next_name(Direction direction) const;
    // Takes that step, once its files hold what next() gave.
    void step(Direction direction);

    void clear();
    // Changes at every record, step and clear.
    uint64_t version() const { return version_; }
    size_t undo_levels() const { return undo_.size(); }
    size_t redo_levels() const { return redo_.size(); }

private:
    // One side of a file's change, told by its difference from the other
    // side: the other's first `prefix` and last `suffix` characters around
    // `middle`. A file that does not exist counts as empty for the difference.
    struct Side {
        bool exists = false;
        std::string middle;
    };
    struct Change {
        std::string path;
        size_t prefix = 0;
        size_t suffix = 0;
        Side before;
        Side after;
    };
    struct Step {
        std::string name;
        std::vector<Change> changes;
    };

    static Change describe(const FileChange& change);
    // What the file of `change` holds on the `to` side, built from `from`.
    static FileContent rebuild(const Change& change, const Side& to, const FileContent& from);
    const Step& next_step(Direction direction) const;

    std::deque<Step> undo_;
    std::vector<Step> redo_;
    // What the steps taken last left in each file they touched.
    std::map<std::string, FileContent> current_;
    uint64_t version_ = 0;
};

// What the file at `path` holds; an error when it exists and cannot be read.
Result<FileContent> content_on_disk(const std::string& path);

// Makes each file of `changes` hold its `after` through the crash-safe
// writer, or removes it when that is none. When one cannot be put in place,
// those done before it are put back to their `before` and the error returned.
Status put_in_place(const std::vector<FileChange>& changes);

}  // namespace velt
