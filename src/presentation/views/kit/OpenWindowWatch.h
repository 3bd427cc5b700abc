#pragma once

#include "presentation/viewmodels/runtime/HoldCount.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace vexel {

// Holds `count` while a window of `main` that takes the user's keys is open
// (a form, a popover, a menu, the settings, a question), one hold a window.
// Tool tips and windows that take no input or focus do not count, nor `main`
// itself. GUI thread only; it watches the application's windows as they are
// shown and hidden. `count` must outlive the watch.
class OpenWindowWatch final : public QObject {
public:
    OpenWindowWatch(QWidget& main, HoldCount& count);

    // Raises the open windows over `main`, in the order they opened, and
    // gives the last one the keyboard: once `main` has come to the front,
    // what the user is in the middle of is not left hidden behind it.
    void bringToFront() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A window whose parents lead to `main`, other than `main`, that takes keys.
    bool takesKeysOfMain(const QWidget& window) const;
    void follow(QWidget& window);
    void forget(const QObject* window);

    struct Open {
        const QObject* key;
        QPointer<QWidget> window;
        HoldCount::Hold hold;
        // A window deleted while shown may not say that it hid.
        QMetaObject::Connection gone;
    };

    QPointer<QWidget> main_;
    HoldCount* count_;
    // In the order they opened.
    std::vector<Open> open_;
};

} // namespace vexel
