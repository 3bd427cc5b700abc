#pragma once

#include "support/Patience.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>

namespace vexel::testing {

// Runs the thread's event loop until `done()` holds, waking only for events;
// false when it does not hold within `limit`, which is only a guard against a
// hang: by default what is left of the test's time.
template <typename Condition>
bool runEventsUntil(Condition done, std::chrono::milliseconds limit = patience()) {
    bool timedOut = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] { timedOut = true; });
    guard.start(limit);
    while (!done() && !timedOut) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return done();
}

} // namespace vexel::testing
