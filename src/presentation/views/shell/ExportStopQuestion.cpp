/*
 * Asks whether a running export may stop, and takes the question down by itself once the export
 * ends. askToStopExport() watches the export's progress and the view model's destruction, and
 * trips a stop token given to the alert as soon as no export runs. The answer comes back as stop,
 * keep, or ended. askToStopExportBeforeQuitting() wraps it with an ExportEndRecord, so that a
 * failure heard while asking is shown afterwards. stopExport() cancels the current task and waits
 * until it has finished.
 */
#include "presentation/views/shell/ExportStopQuestion.h"

#include "presentation/viewmodels/InstructionViewModel.h"
#include "presentation/views/shell/ExportEndRecord.h"

#include <QObject>

#include <optional>
#include <stop_token>
#include <utility>

namespace vexel {

namespace {

// Index of the stop button in alert(); any other index, such as Keep Exporting at 1, means keep
// exporting.
enum ExportAnswer { stopExporting = 0 };

} // namespace

// Button order matters: the stop button must stay first, at index 0, to match stopExporting.
AlertRequest ExportStopQuestion::alert() const {
    return AlertRequest{QStringLiteral("Vexel"),
                        message,
                        QStringLiteral("The video being exported will not be saved."),
                        {{stopButton, AlertButtonRole::destructive},
                         {QStringLiteral("Keep Exporting"), AlertButtonRole::cancel}}};
}

QCoro::Task<ExportStopAnswer> askToStopExport(DialogService& dialogs,
                                              QPointer<InstructionViewModel> instructions,
                                              ExportStopQuestion question) {
    // With no view model or no export, nothing is shown.
    if (!instructions || !isExportRunning(*instructions)) {
        co_return ExportStopAnswer::exportEnded;
    }
    std::stop_source ended;
    {
        // Watched only while asked: the connection goes with `watching`.
        QObject watching;
        // It runs on each progress change and when the view model is destroyed; the stop_source
        // copy shares its state with `ended`, so request_stop() reaches the alert's token.
        const auto endsNow = [instructions, ended]() mutable {
            if (!instructions || !isExportRunning(*instructions)) {
                ended.request_stop();
            }
        };
        QObject::connect(&instructions->exportCoordinator(),
                         &ExportCoordinator::exportProgressChanged, &watching, endsNow);
        QObject::connect(instructions.data(), &QObject::destroyed, &watching, endsNow);
        QCoro::Task<std::optional<int>> asking = dialogs.alert(question.alert(), ended.get_token());
        const std::optional<int> answer = co_await asking;
        // An empty answer (the alert ended without a choice) falls through to exportEnded.
        if (answer) {
            co_return *answer == ExportAnswer::stopExporting ? ExportStopAnswer::stopExporting
                                                             : ExportStopAnswer::keepExporting;
        }
    }
    co_return ExportStopAnswer::exportEnded;
}

QCoro::Task<ExportStopAnswer>
askToStopExportBeforeQuitting(DialogService& dialogs, QPointer<InstructionViewModel> instructions,
                              ExportStopQuestion question) {
    // Listening starts before the question opens, so a failure during it is caught.
    ExportEndRecord heard;
    if (instructions) {
        heard.listen(*instructions);
    }
    QCoro::Task<ExportStopAnswer> asking =
        askToStopExport(dialogs, instructions, std::move(question));
    const ExportStopAnswer answer = co_await asking;
    heard.stop();
    // The failure is shown only when the export ended while asked; a stop or keep answer shows
    // nothing more.
    if (answer == ExportStopAnswer::exportEnded && heard.failure()) {
        QCoro::Task<int> telling =
            dialogs.alert(AlertRequest{QStringLiteral("Vexel"),
                                       QString::fromStdString(*heard.failure()),
                                       {},
                                       {{QStringLiteral("OK"), AlertButtonRole::defaultAction}}});
        co_await telling;
    }
    co_return answer;
}

bool isExportRunning(InstructionViewModel& instructions) {
    // An export counts as running exactly while it reports progress.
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
    // Without a current task the call completes right after cancel().
    if (exporting) {
        co_await exporting->finished();
    }
}

} // namespace vexel
