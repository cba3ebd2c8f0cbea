#pragma once
// velt-analyze's tables on their way out: rows are written as each input is
// measured, in the order of the inputs, while several threads measure them.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "core/common/file_io.hpp"
#include "core/common/result.hpp"

namespace velt::cli {

// A table's destination: a stream (standard output) or a file the user
// named, put in place whole by finish().
class TableOutput {
public:
    explicit TableOutput(std::ostream& stream) : stream_(&stream) {}
    explicit TableOutput(FileWriter file) : file_(std::move(file)) {}

    // Appends `text`; after a failure nothing more is written.
    void write(std::string_view text);

    // Puts the file in place, or flushes the stream; the first failure of
    // any write or of this, as "path: reason".
    Status finish();

private:
    std::ostream* stream_ = nullptr;
    std::optional<FileWriter> file_;
    std::string failure_;
};

// What one input has given and not yet passed on.
struct InputPart {
    std::string table;
    std::string visits;
    std::string messages;  // lines for standard error
    bool failed = false;
};

// Passes the parts of the inputs on in input order. The input whose turn it
// is writes at once; the others keep their rows until their turn, and a
// thread that keeps more than `most_kept` bytes waits for it, so memory stays
// that of the inputs in flight.
class InputOrder {
public:
    InputOrder(TableOutput& table, TableOutput* visits, std::ostream& err,
               size_t most_kept = size_t{16} << 20)
        : table_(table), visits_(visits), err_(err), most_kept_(most_kept) {}

    // Passes on `part` of input `index` if it is its turn; keeps it otherwise.
    void pass(size_t index, InputPart& part);

    // Waits for the turn of input `index`, passes on the rest of `part` and
    // gives the turn to the next input.
    void finish(size_t index, InputPart& part);

    // Whether no input has failed so far.
    bool all_measured() const;

private:
    void write(InputPart& part);

    TableOutput& table_;
    TableOutput* visits_;
    std::ostream& err_;
    const size_t most_kept_;
    mutable std::mutex mutex_;
    std::condition_variable turn_;
    size_t next_ = 0;
    bool all_measured_ = true;
};

}  // namespace velt::cli
