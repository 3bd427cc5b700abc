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

// True when the user chose to stop the export. `dialogs` must outlive the task.
QCoro::Task<bool> askToStopExport(DialogService& dialogs, ExportStopQuestion question);

// Whether an export of `instructions` is being rendered, started from the
// chat bar, the menus or an instruction.
bool isExportRunning(InstructionViewModel& instructions);

// Stops the running export; completes once it has ended, its unfinished file
// removed and the chat told, as the user's own stop does. Nothing when none
// runs any more.
QCoro::Task<void> stopExport(QPointer<InstructionViewModel> instructions);

} // namespace vexel
