#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace vexel::testing {

// Counts the pointer's button releases that reach the program's windows while
// it lives. A gesture made from outside the program (the X server's own
// pointer, moved by another process) is over for the program only once it
// has handled the release: the X server sends every move of the gesture
// before it, and the program may still be taking them in when the process
// that made them has ended.
class HandledReleases final : public QObject {
public:
    HandledReleases() { QCoreApplication::instance()->installEventFilter(this); }
    ~HandledReleases() override { QCoreApplication::instance()->removeEventFilter(this); }
    HandledReleases(const HandledReleases&) = delete;
    HandledReleases& operator=(const HandledReleases&) = delete;

    // Read between events, the releases whose handling has ended.
    int count() const { return count_; }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        // Once per release: the window hands it on to its widget itself.
        if (receiver->isWindowType() && event->type() == QEvent::MouseButtonRelease) {
            ++count_;
        }
        return false;
    }

private:
    int count_ = 0;
};

} // namespace vexel::testing
