/*
 * Keeps its count and waiting list in a `State` shared by the `HoldCount` and each `Hold`, so a
 * `Hold` dropped after the count is destroyed still releases and wakes waiters. `hold()`
 * increments the count. When the last hold goes, every waiting `PendingWait` is woken through a
 * queued call.
 */
#include "presentation/viewmodels/runtime/HoldCount.h"

#include "presentation/viewmodels/runtime/PendingWait.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <utility>

namespace vexel {

struct HoldCount::State {
    int holds = 0;
    std::vector<std::shared_ptr<PendingWait>> waiting;
};

HoldCount::HoldCount()
    : state_(std::make_shared<State>()) {}

// Releases this hold before taking the other's. The self check keeps a self-move from dropping its
// own hold.
HoldCount::Hold& HoldCount::Hold::operator=(Hold&& other) noexcept {
    if (this != &other) {
        release();
        state_ = std::move(other.state_);
    }
    return *this;
}

void HoldCount::Hold::release() {
    // Nulled first, so a moved-from or already released `Hold` does nothing in its destructor.
    const std::shared_ptr<State> state = std::exchange(state_, nullptr);
    if (!state || --state->holds > 0) {
        return;
    }
    // The waiters go on from the event loop, never inside the release, which
    // may happen in the middle of a coroutine's ending.
    for (std::shared_ptr<PendingWait>& waiter : std::exchange(state->waiting, {})) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiter] { waiter->wake(); }, Qt::QueuedConnection);
    }
}

HoldCount::Hold HoldCount::hold() {
    ++state_->holds;
    return Hold(state_);
}

bool HoldCount::isHeld() const {
    return state_->holds > 0;
}

QCoro::Task<void> HoldCount::untilReleased() {
    return wait(state_);
}

QCoro::Task<void> HoldCount::wait(std::shared_ptr<State> state) {
    if (state->holds == 0) {
        co_return;
    }
    auto waiter = std::make_shared<PendingWait>();
    state->waiting.push_back(waiter);
    co_await PendingWait::wait(waiter);
}

} // namespace vexel
