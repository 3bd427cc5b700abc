#pragma once

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace vexel {

class PendingWait;

// Counts what is under way (a question on screen, a project on its way) and
// lets coroutines on the GUI thread wait until none is. The count may go away
// while holds are out: its waiters still go on once the last is dropped.
class HoldCount {
    struct State;

public:
    // One thing under way, until it is dropped.
    class Hold {
    public:
        Hold() = default;
        Hold(Hold&& other) noexcept = default;
        Hold& operator=(Hold&& other) noexcept;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() { release(); }

    private:
        friend class HoldCount;
        explicit Hold(std::shared_ptr<State> state)
            : state_(std::move(state)) {}
        void release();

        std::shared_ptr<State> state_;
    };

    HoldCount();

    [[nodiscard]] Hold hold();
    bool isHeld() const;

    // Completes once no hold is out: at once when none is, else from the event
    // loop after the last one was dropped. Something held again by then is
    // the caller's to look for.
    QCoro::Task<void> untilReleased();

private:
    static QCoro::Task<void> wait(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
};

} // namespace vexel
