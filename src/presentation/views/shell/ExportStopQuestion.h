#pragma once

#include "presentation/views/kit/DialogService.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

namespace vexel {

class InstructionViewModel;

// What is asked before something that would end a running export: quitting,
// or another project taking the place of the one the export is made of. The
// export is stopped only when the user says so, never dropped unsaid; Keep
// Exporting is the answer of Return and Escape, since it loses nothing.
struct ExportStopQuestion {
    // What stopping is for: "An export is running. Stop it and quit?".
    QString message;
    // The answer that stops it: "Stop and Quit".
    QString stopButton;

    AlertRequest alert() const;
};

enum class ExportStopAnswer {
    keepExporting,
    stopExporting,
    // It ended by itself while the user was asked (its movie finished, it
    // failed, or it was stopped from the chat), and the question went
    // unanswered; also when none was running.
    exportEnded,
};

// Asks `question` about the export of `instructions`, for as long as it
// runs: a question that says an export is running is never left up once it
// is not. `dialogs` must outlive the task.
QCoro::Task<ExportStopAnswer> askToStopExport(DialogService& dialogs,
                                              QPointer<InstructionViewModel> instructions,
                                              ExportStopQuestion question);

// askToStopExport before quitting, after which nobody would read the chat:
// an export that fails while the user is asked has its failure shown, alone,
// and acknowledged before this completes.
QCoro::Task<ExportStopAnswer>
askToStopExportBeforeQuitting(DialogService& dialogs, QPointer<InstructionViewModel> instructions,
                              ExportStopQuestion question);

// Whether an export of `instructions` is being rendered, started from the
// chat bar, the menus or an instruction.
bool isExportRunning(InstructionViewModel& instructions);

// Stops the running export; completes once it has ended, its unfinished file
// removed and the chat told, as the user's own stop does. Nothing when none
// runs any more.
QCoro::Task<void> stopExport(QPointer<InstructionViewModel> instructions);

} // namespace vexel
