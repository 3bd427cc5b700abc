#pragma once

#include "presentation/viewmodels/runtime/HoldCount.h"
#include "presentation/views/kit/DialogService.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace vexel {

// The dialog service that everything of one window asks through, which knows
// whether a question or panel is waiting for the user, so that what comes
// from outside the window (a project handed over by a later start) is put to
// the user only once they have answered, rather than beside it.
class WatchedDialogService final : public DialogService {
public:
    explicit WatchedDialogService(std::unique_ptr<DialogService> inner);

    QCoro::Task<int> alert(AlertRequest request) override;
    QCoro::Task<std::vector<std::filesystem::path>> filePanel(FilePanelRequest request) override;
    void openUrl(const QUrl& url) override;

    // True while an alert or a panel waits for its answer.
    bool isAsking() const { return open_.isHeld(); }
    // Completes once no alert or panel waits for its answer; one may have
    // opened again by the time the caller goes on.
    QCoro::Task<void> untilAnswered() { return open_.untilReleased(); }

private:
    std::unique_ptr<DialogService> inner_;
    HoldCount open_;
};

} // namespace vexel
