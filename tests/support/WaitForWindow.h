#pragma once

#include "support/Patience.h"

#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <chrono>

// Waits for a window on a real window system, which on a busy machine may
// take far longer than QTest's own 5 s: until the window is there, or the
// test's patience has run out, saying then which window did not come.
namespace vexel::testing {

namespace detail {

inline QString windowName(const QWidget& widget) {
    const QWidget& window = *widget.window();
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(window.metaObject()->className()), window.windowTitle());
}

inline double seconds(std::chrono::milliseconds limit) {
    return std::chrono::duration<double>(limit).count();
}

} // namespace detail

// True once `widget`'s window shows on the screen.
inline bool isExposed(const QWidget& widget) {
    const QWindow* window = widget.window()->windowHandle();
    return widget.isVisible() && window != nullptr && window->isExposed();
}

inline ::testing::AssertionResult
waitForWindowExposed(QWidget& widget, std::chrono::milliseconds limit = patience()) {
    if (QTest::qWaitFor([&] { return isExposed(widget); }, int(limit.count()))) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "the window " << detail::windowName(widget).toStdString() << " did not show within "
           << detail::seconds(limit) << " s";
}

inline ::testing::AssertionResult
waitForWindowActive(QWidget& widget, std::chrono::milliseconds limit = patience()) {
    if (QTest::qWaitFor(
            [&] {
                const QWindow* window = widget.window()->windowHandle();
                return window != nullptr && window->isActive();
            },
            int(limit.count()))) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "the window " << detail::windowName(widget).toStdString()
           << " did not become active within " << detail::seconds(limit) << " s";
}

inline ::testing::AssertionResult
waitForWindowExposed(QWidget* widget, std::chrono::milliseconds limit = patience()) {
    return waitForWindowExposed(*widget, limit);
}

inline ::testing::AssertionResult
waitForWindowActive(QWidget* widget, std::chrono::milliseconds limit = patience()) {
    return waitForWindowActive(*widget, limit);
}

} // namespace vexel::testing
