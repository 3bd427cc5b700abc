#pragma once

#include "presentation/viewmodels/runtime/HoldCount.h"
#include "presentation/views/kit/DialogService.h"
#include "presentation/views/kit/OpenWindowWatch.h"

#include <QCoro/QCoroTask>

#include <memory>

class QWidget;

namespace vexel {

// The dialog service that everything of one window asks through, which knows
// whether the user is in the middle of something there: a question or panel
// waiting for its answer, what an answer started (the save a panel was
// answered for), or a window that takes the user's keys (a form, the
// settings). What comes from outside the window (a project handed over by a
// later start) is put to the user only once they are done, rather than
// beside it, where it would take their keys or ask about work that is about
// to be saved.
class WatchedDialogService final : public DialogService {
public:
    explicit WatchedDialogService(std::unique_ptr<DialogService> inner);

    QCoro::Task<int> alert(AlertRequest request) override;
    QCoro::Task<std::optional<int>> alert(AlertRequest request, std::stop_token withdrawn) override;
    QCoro::Task<std::vector<std::filesystem::path>> filePanel(FilePanelRequest request) override;
    void openUrl(const QUrl& url) override;

    // Counts the windows of `main` that take the user's keys, from now on and
    // while the service lives.
    void watchWindowsOf(QWidget& main);
    // Raises those windows over `main`, the last opened with the keyboard.
    void bringOpenWindowsToFront() const;
    // Counts as the user's until dropped: a command of the window, from its
    // first question to the end of what the answers start.
    [[nodiscard]] HoldCount::Hold holdForCommand() { return busy_.hold(); }

    // True while the user is in the middle of something in the window.
    bool isWaitingForUser() const { return busy_.isHeld() || shown_.isHeld(); }
    // Completes once the user is done with all of it; something may have
    // begun again by the time the caller goes on.
    QCoro::Task<void> untilUserIsDone();

    // True while a question, a panel or a window that takes the user's keys
    // is up, whatever command it belongs to. What comes by itself (a finished
    // export's panel) waits until none is, rather than opening over it.
    bool isShowingSomething() const { return shown_.isHeld(); }
    // Completes once nothing is up; something may be up again by the time the
    // caller goes on.
    QCoro::Task<void> untilNothingIsShown() { return shown_.untilReleased(); }

private:
    std::unique_ptr<DialogService> inner_;
    // Commands, from their first question to the end of what the answers start.
    HoldCount busy_;
    // Questions, panels and windows on screen.
    HoldCount shown_;
    std::unique_ptr<OpenWindowWatch> windows_;
};

} // namespace vexel
