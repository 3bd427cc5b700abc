/*
 * Stands in for the dialog service in tests, holding each alert open until the test calls reply.
 * Each alert records its request in asked, parks on a fresh PendingWait kept in open, and returns
 * answer once reply wakes that wait. The withdrawable alert runs the plain one; if its stop token
 * fires first, it wakes the same wait and returns nothing. File panels always come back empty.
 */
#pragma once

#include "presentation/viewmodels/runtime/PendingWait.h"
#include "presentation/views/kit/DialogService.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QMetaObject>

#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace vexel::test {

// Keeps every alert open until the test answers it, as a user who has not
// clicked yet.
class HeldDialogService final : public DialogService {
public:
    QCoro::Task<int> alert(AlertRequest request) override {
        asked.push_back(std::move(request));
        auto wait = std::make_shared<PendingWait>();
        open = wait;
        co_await PendingWait::wait(wait);
        co_return answer;
    }
    // Also taken down, unanswered, once withdrawn.
    QCoro::Task<std::optional<int>> alert(AlertRequest request,
                                          std::stop_token withdrawn) override {
        auto takenDown = std::make_shared<bool>(false);
        QCoro::Task<int> asking = alert(std::move(request));
        // This captures open after the inner alert has replaced it, since QCoro tasks run eagerly
        // up to their first co_await. The wake is posted to the application's event loop instead
        // of running inside request_stop.
        const std::stop_callback withdrawing(withdrawn, [wait = open, takenDown] {
            *takenDown = true;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [wait] { wait->wake(); }, Qt::QueuedConnection);
        });
        const int given = co_await asking;
        if (*takenDown) {
            // The answer given by a later reply is dropped once the alert was withdrawn.
            co_return std::nullopt;
        }
        co_return given;
    }
    QCoro::Task<std::vector<std::filesystem::path>> filePanel(FilePanelRequest) override {
        co_return std::vector<std::filesystem::path>{};
    }
    void openUrl(const QUrl&) override {}

    // Wakes only the most recent alert, because open holds just the latest wait, so an alert must
    // already be open. The answer stays set for later alerts.
    void reply(int button) {
        answer = button;
        open->wake();
    }

    std::vector<AlertRequest> asked;
    std::shared_ptr<PendingWait> open;
    int answer = -1;
};

} // namespace vexel::test
