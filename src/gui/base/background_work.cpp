#include "gui/base/background_work.hpp"

#include <QMetaObject>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace velt::gui {

namespace detail {

struct WorkState {
    std::mutex mutex;
    std::condition_variable returned;
    bool finished = false;
    // Cleared when the relay goes with its receiver, under `mutex`, so that
    // the pool thread never posts to an object being destroyed.
    QObject* relay = nullptr;
};

namespace {

// Its own pool, so that a long tracking run never holds up a short check
// behind it on a machine with few cores.
QThreadPool& work_pool() {
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(std::max(QThread::idealThreadCount(), 16));
        return true;
    }();
    static_cast<void>(sized);
    return pool;
}

// Lives with the receiver and carries the result to its thread.
class Relay : public QObject {
public:
    Relay(QObject* receiver, std::shared_ptr<WorkState> state)
        : QObject(receiver), state_(std::move(state)) {}
    ~Relay() override {
        const std::lock_guard lock(state_->mutex);
        state_->relay = nullptr;
    }

private:
    std::shared_ptr<WorkState> state_;
};

}  // namespace

std::string current_exception_text() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

std::shared_ptr<WorkState> start_work(QObject* receiver, std::function<void()> work,
                                      std::function<void()> deliver) {
    auto state = std::make_shared<WorkState>();
    auto* relay = new Relay(receiver, state);
    state->relay = relay;
    work_pool().start([state, work = std::move(work), deliver = std::move(deliver)]() mutable {
        work();
        const std::lock_guard lock(state->mutex);
        if (state->relay) {
            QObject* relay = state->relay;
            QMetaObject::invokeMethod(
                relay,
                [relay, deliver = std::move(deliver)] {
                    relay->deleteLater();
                    deliver();
                },
                Qt::QueuedConnection);
        }
        state->finished = true;
        state->returned.notify_all();
    });
    return state;
}

}  // namespace detail

void WorkHandle::wait() const {
    if (!state_) return;
    std::unique_lock lock(state_->mutex);
    state_->returned.wait(lock, [this] { return state_->finished; });
}

bool WorkHandle::finished() const {
    if (!state_) return true;
    const std::lock_guard lock(state_->mutex);
    return state_->finished;
}

}  // namespace velt::gui
