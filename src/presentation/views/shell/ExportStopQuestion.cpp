#include "presentation/views/shell/ExportStopQuestion.h"

#include "presentation/viewmodels/InstructionViewModel.h"

#include <optional>
#include <utility>

namespace vexel {

namespace {

enum ExportAnswer { stopExporting = 0 };

} // namespace

AlertRequest ExportStopQuestion::alert() const {
    return AlertRequest{QStringLiteral("Vexel"),
                        message,
                        QStringLiteral("The video being exported will not be saved."),
                        {{stopButton, AlertButtonRole::destructive},
                         {QStringLiteral("Keep Exporting"), AlertButtonRole::cancel}}};
}

QCoro::Task<bool> askToStopExport(DialogService& dialogs, ExportStopQuestion question) {
    QCoro::Task<int> asking = dialogs.alert(question.alert());
    co_return co_await asking == ExportAnswer::stopExporting;
}

bool isExportRunning(InstructionViewModel& instructions) {
    return instructions.exportCoordinator().exportProgress().has_value();
}

QCoro::Task<void> stopExport(QPointer<InstructionViewModel> instructions) {
    // It may have ended by itself while the user was asked: the task now
    // current (the rest of an instruction) is not the user's to stop.
    if (!instructions || !isExportRunning(*instructions)) {
        co_return;
    }
    // The export's task ends once its worker has stopped and removed the
    // unfinished file; the handle is gone from the view model at once.
    const std::optional<TaskHandle> exporting = instructions->currentTask();
    instructions->cancel();
    if (exporting) {
        co_await exporting->finished();
    }
}

} // namespace vexel
