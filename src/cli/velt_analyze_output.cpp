/*
 * Rows reach the output in input order. A worker may hand over rows with pass() while it measures
 * and ends each input with one finish(), which alone moves the turn on. One mutex guards the turn,
 * the writes and the failure flag. A failed table write is remembered and comes out of
 * TableOutput::finish(), so later writes do nothing.
 */
#include "cli/velt_analyze_output.hpp"

namespace velt::cli {

void TableOutput::write(std::string_view text) {
    if (!failure_.empty() || text.empty()) return;
    if (file_) {
        if (auto written = file_->write(text); !written) failure_ = written.error();
        return;
    }
    stream_->write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!*stream_) failure_ = "standard output: the table cannot be written";
}

Status TableOutput::finish() {
    if (failure_.empty()) {
        if (file_) {
            if (auto committed = file_->commit(); !committed) failure_ = committed.error();
        } else if (!stream_->flush()) {
            failure_ = "standard output: the table cannot be written";
        }
    }
    if (failure_.empty()) return {};
    return Error{failure_};
}

void InputOrder::write(InputPart& part) {
    table_.write(part.table);
    part.table.clear();
    if (visits_) visits_->write(part.visits);
    part.visits.clear();
}

void InputOrder::pass(size_t index, InputPart& part) {
    std::unique_lock lock(mutex_);
    // With a limit of 100 bytes and input 0 on turn, input 2 holding 60 + 50 bytes blocks here;
    // with 40 + 50 it returns and keeps them.
    if (next_ != index && part.table.size() + part.visits.size() > most_kept_) {
        turn_.wait(lock, [&] { return next_ == index; });
    }
    if (next_ == index) write(part);
}

void InputOrder::finish(size_t index, InputPart& part) {
    std::unique_lock lock(mutex_);
    turn_.wait(lock, [&] { return next_ == index; });
    write(part);
    err_ << part.messages;
    part.messages.clear();
    all_measured_ = all_measured_ && !part.failed;
    ++next_;
    lock.unlock();
    // Each waiter waits for its own index, so waking just one could leave the next input asleep.
    turn_.notify_all();
}

bool InputOrder::all_measured() const {
    const std::lock_guard lock(mutex_);
    return all_measured_;
}

}  // namespace velt::cli
