#pragma once
// The one way the GUI runs work off its thread: the work runs on a shared
// pool, its result reaches `done` on the receiver's thread, and a receiver
// that is gone by then is simply not called. The work owns copies of what it
// reads, so a window may close while its work still runs; an owner whose
// work does read its members waits for the work in its destructor.

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace velt::gui {

namespace detail {
struct WorkState;
// The text of the exception being handled, for a failure message.
std::string current_exception_text();
// Runs `work` on the pool; `deliver` then runs on the receiver's thread
// while the receiver lives.
std::shared_ptr<WorkState> start_work(QObject* receiver, std::function<void()> work,
                                      std::function<void()> deliver);
}  // namespace detail

// Lets an owner wait for work it started.
class WorkHandle {
public:
    WorkHandle() = default;
    explicit WorkHandle(std::shared_ptr<detail::WorkState> state) : state_(std::move(state)) {}
    // Blocks until the work has returned (at once when there is none).
    void wait() const;
    // Whether the work has returned; true when there is none.
    bool finished() const;

private:
    std::shared_ptr<detail::WorkState> state_;
};

// Runs `work` off the GUI thread and hands its result to `done` on the
// receiver's thread. An exception escaping `work` never ends the program:
// its text goes to `failed` instead (when given).
template <typename R>
WorkHandle run_off_gui_thread(QObject* receiver, std::function<R()> work,
                              std::function<void(R)> done,
                              std::function<void(const std::string&)> failed = {}) {
    struct Outcome {
        std::optional<R> value;
        std::string failure;
    };
    auto outcome = std::make_shared<Outcome>();
    auto run = [outcome, work = std::move(work)] {
        try {
            outcome->value.emplace(work());
        } catch (...) {
            outcome->failure = detail::current_exception_text();
        }
    };
    auto deliver = [outcome, done = std::move(done), failed = std::move(failed)] {
        if (outcome->value) {
            if (done) done(std::move(*outcome->value));
        } else if (failed) {
            failed(outcome->failure);
        }
    };
    return WorkHandle(detail::start_work(receiver, std::move(run), std::move(deliver)));
}

}  // namespace velt::gui
