/*
 * Installs an application-wide event filter and re-examines each widget that is shown or hidden. A
 * window that counts gets an `Open` entry holding one `Hold` of `count_` and a `destroyed`
 * connection; the entry, and with it the hold, goes when the window hides or is destroyed. `open_`
 * keeps the opening order that `bringToFront` follows.
 */
#include "presentation/views/kit/OpenWindowWatch.h"

#include <QApplication>
#include <QEvent>

#include <algorithm>

namespace vexel {

OpenWindowWatch::OpenWindowWatch(QWidget& main, HoldCount& count)
    : main_(&main)
    , count_(&count) {
    // Only the showing and hiding of windows is looked at; every other event
    // passes at the cost of one comparison.
    QCoreApplication::instance()->installEventFilter(this);
    // Picks up windows that were already visible before the watch existed.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        follow(*window);
    }
}

void OpenWindowWatch::bringToFront() const {
    QWidget* last = nullptr;
    for (const Open& open : open_) {
        // Entries whose window is already deleted are skipped.
        if (open.window) {
            open.window->raise();
            last = open.window;
        }
    }
    if (last != nullptr) {
        last->activateWindow();
    }
}

bool OpenWindowWatch::takesKeysOfMain(const QWidget& window) const {
    if (!main_ || &window == main_ || !window.isWindow()) {
        return false;
    }
    const Qt::WindowType type = window.windowType();
    if (type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop) {
        return false;
    }
    const Qt::WindowFlags flags = window.windowFlags();
    if (flags.testFlag(Qt::WindowTransparentForInput) ||
        flags.testFlag(Qt::WindowDoesNotAcceptFocus)) {
        return false;
    }
    // The whole parent chain is walked, so a dialog opened from a dialog of `main` counts too.
    for (const QWidget* parent = window.parentWidget(); parent != nullptr;
         parent = parent->parentWidget()) {
        if (parent == main_) {
            return true;
        }
    }
    return false;
}

bool OpenWindowWatch::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType()) {
        follow(*static_cast<QWidget*>(watched));
    }
    // Always `false`: the event still reaches the widget.
    return false;
}

void OpenWindowWatch::follow(QWidget& window) {
    if (!window.isWindow()) {
        return;
    }
    // Open for as long as it is visible: a window the window system only
    // minimised or covered still waits for the user.
    const bool open = window.isVisible() && takesKeysOfMain(window);
    const auto found = std::find_if(open_.begin(), open_.end(),
                                    [&window](const Open& entry) { return entry.key == &window; });
    // The lookup keeps a repeated Show from taking a second hold for the same window.
    if (open && found == open_.end()) {
        open_.push_back(Open{
            &window, &window, count_->hold(),
            connect(&window, &QObject::destroyed, this, [this](QObject* gone) { forget(gone); })});
    } else if (!open && found != open_.end()) {
        // Disconnected before erasing, so a later destruction does not search for an entry already
        // gone.
        disconnect(found->gone);
        open_.erase(found);
    }
}

void OpenWindowWatch::forget(const QObject* window) {
    // Erasing destroys the entry's `Hold`, which lowers the count.
    std::erase_if(open_, [window](const Open& entry) { return entry.key == window; });
}

} // namespace vexel
