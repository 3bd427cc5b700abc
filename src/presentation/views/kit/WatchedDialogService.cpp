/*
 * Wraps another dialog service and holds `shown_` for as long as each alert or file panel waits
 * for its answer. That lets the window tell whether the user is in the middle of something, and
 * wait until they are done. Link opening goes straight through to the wrapped service.
 */
#include "presentation/views/kit/WatchedDialogService.h"

#include <utility>

namespace vexel {

WatchedDialogService::WatchedDialogService(std::unique_ptr<DialogService> inner)
    : inner_(std::move(inner)) {}

// The hold is taken before the inner call starts, so the count is already up when the dialog
// opens.
QCoro::Task<int> WatchedDialogService::alert(AlertRequest request) {
    // Dropped as the answer returns, before the asker goes on with it.
    const HoldCount::Hold asking = shown_.hold();
    QCoro::Task<int> answering = inner_->alert(std::move(request));
    co_return co_await answering;
}

QCoro::Task<std::optional<int>> WatchedDialogService::alert(AlertRequest request,
                                                            std::stop_token withdrawn) {
    const HoldCount::Hold asking = shown_.hold();
    QCoro::Task<std::optional<int>> answering =
        inner_->alert(std::move(request), std::move(withdrawn));
    co_return co_await answering;
}

QCoro::Task<std::vector<std::filesystem::path>>
WatchedDialogService::filePanel(FilePanelRequest request) {
    const HoldCount::Hold asking = shown_.hold();
    QCoro::Task<std::vector<std::filesystem::path>> answering =
        inner_->filePanel(std::move(request));
    co_return co_await answering;
}

QCoro::Task<void> WatchedDialogService::untilUserIsDone() {
    // Only one count is awaited. While a command is held, this completes as `busy_` is released,
    // whether or not something is still shown then.
    HoldCount& held = busy_.isHeld() ? busy_ : shown_;
    QCoro::Task<void> waiting = held.untilReleased();
    co_await waiting;
}

void WatchedDialogService::openUrl(const QUrl& url) {
    inner_->openUrl(url);
}

void WatchedDialogService::watchWindowsOf(QWidget& main) {
    // A second call replaces the earlier watch with one over the new window, and both count into
    // the same `shown_`.
    windows_ = std::make_unique<OpenWindowWatch>(main, shown_);
}

void WatchedDialogService::bringOpenWindowsToFront() const {
    if (windows_) {
        windows_->bringToFront();
    }
}

} // namespace vexel
