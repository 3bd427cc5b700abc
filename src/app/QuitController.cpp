#include "app/QuitController.h"

#include "presentation/views/shell/ExportStopQuestion.h"

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QPointer>

#include <utility>

namespace vexel {

namespace {

enum QuitAnswer { save = 0, dontSave = 1 };

AlertRequest quitQuestion() {
    return AlertRequest{QStringLiteral("Vexel"),
                        QStringLiteral("Save changes before quitting?"),
                        QStringLiteral("Your unsaved changes will be lost if you don't save them."),
                        {{QStringLiteral("Save"), AlertButtonRole::defaultAction},
                         {QStringLiteral("Don't Save"), AlertButtonRole::destructive},
                         {QStringLiteral("Cancel"), AlertButtonRole::cancel}}};
}

ExportStopQuestion exportQuestion() {
    return ExportStopQuestion{QStringLiteral("An export is running. Stop it and quit?"),
                              QStringLiteral("Stop and Quit")};
}

} // namespace

QuitController::QuitController(DialogService& dialogs, std::shared_ptr<Logger> logger,
                               std::function<void()> terminate, QObject* parent)
    : QObject(parent)
    , dialogs_(dialogs)
    , logger_(std::move(logger))
    , terminate_(std::move(terminate)) {}

void QuitController::setHooks(Hooks hooks) {
    hooks_ = std::move(hooks);
}

bool QuitController::documentIsDirty() const {
    return hooks_.isDirty && hooks_.isDirty();
}

bool QuitController::exportIsRunning() const {
    return hooks_.isExporting && hooks_.isExporting();
}

void QuitController::cleanUpAutoSave() const {
    if (hooks_.cleanUpAutoSave) {
        hooks_.cleanUpAutoSave();
    }
}

void QuitController::allowAndQuit() {
    allowed_ = true;
    emit quitAllowed();
    // Told later, from the event loop: a request may come from inside a
    // window's close event, where closing that window again would fail and
    // take the quit with it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (terminate_) {
                terminate_();
            }
        },
        Qt::QueuedConnection);
}

void QuitController::requestQuit() {
    if (allowed_ || isDeciding()) {
        return;
    }
    if (!exportIsRunning() && !documentIsDirty()) {
        cleanUpAutoSave();
        allowAndQuit();
        return;
    }
    decision_ = TaskHandle::start(
        [self = QPointer(this)](std::stop_token stop) { return decide(self, std::move(stop)); },
        logger_);
}

QCoro::Task<void> QuitController::runHook(std::function<QCoro::Task<void>()> hook) {
    // A copy: the controller may be gone by the time the hook completes.
    if (hook) {
        QCoro::Task<void> running = hook();
        co_await running;
    }
}

QCoro::Task<ExportStopAnswer> QuitController::askToStopExport(QPointer<QuitController> self) {
    // A copy: the controller may be gone by the time the user answers.
    const auto ask = self->hooks_.askToStopExport;
    if (!ask) {
        co_return ExportStopAnswer::exportEnded;
    }
    QCoro::Task<ExportStopAnswer> asking = ask(exportQuestion());
    co_return co_await asking;
}

QCoro::Task<void> QuitController::decide(QPointer<QuitController> self, std::stop_token) {
    if (!self) {
        co_return;
    }
    if (self->exportIsRunning()) {
        // The work is on disk whatever happens while the user decides.
        if (self->documentIsDirty()) {
            QCoro::Task<void> flushing = runHook(self->hooks_.flushAutoSave);
            co_await flushing;
            if (!self) {
                co_return;
            }
        }
        QCoro::Task<ExportStopAnswer> asking = askToStopExport(self);
        const ExportStopAnswer answer = co_await asking;
        if (!self || self->allowed_ || answer == ExportStopAnswer::keepExporting) {
            co_return;
        }
        if (answer == ExportStopAnswer::stopExporting) {
            QCoro::Task<void> stopping = runHook(self->hooks_.stopExport);
            co_await stopping;
            if (!self) {
                co_return;
            }
        }
        // One that finished by itself has its movie placed first, its panel
        // alone on the screen.
        QCoro::Task<void> settling = runHook(self->hooks_.untilExportsSettled);
        co_await settling;
        if (!self || self->allowed_) {
            co_return;
        }
        if (!self->documentIsDirty()) {
            self->cleanUpAutoSave();
            self->allowAndQuit();
            co_return;
        }
    }
    // The auto-save holds the current state before the question opens, so
    // that whatever happens to the process meanwhile, the work is on disk.
    QCoro::Task<void> flushing = runHook(self->hooks_.flushAutoSave);
    co_await flushing;
    if (!self) {
        co_return;
    }
    QCoro::Task<int> asking = self->dialogs_.alert(quitQuestion());
    const int answer = co_await asking;
    if (!self || self->allowed_) {
        co_return;
    }
    switch (answer) {
    case QuitAnswer::save:
        if (const std::function<QCoro::Task<void>()> save = self->hooks_.save) {
            QCoro::Task<void> saving = save();
            co_await saving;
            if (!self) {
                co_return;
            }
            // A document without a folder only asked the window for one, and a
            // failed save kept its changes: either way the work is not safe
            // yet, so it stays open with its auto-save.
            if (self->documentIsDirty()) {
                co_return;
            }
        }
        self->cleanUpAutoSave();
        self->allowAndQuit();
        break;
    case QuitAnswer::dontSave:
        self->cleanUpAutoSave();
        self->allowAndQuit();
        break;
    default:
        break;
    }
}

bool QuitController::commitData(bool interactionAllowed) {
    if (allowed_) {
        return false;
    }
    if (interactionAllowed) {
        requestQuit();
        return !allowed_;
    }
    QCoro::waitFor(flushAndQuit(QPointer(this)));
    return false;
}

QCoro::Task<void> QuitController::flushAndQuit(QPointer<QuitController> self) {
    // Ended with the session, an export would leave its unfinished file.
    if (self->exportIsRunning()) {
        QCoro::Task<void> stopping = runHook(self->hooks_.stopExport);
        co_await stopping;
        if (!self) {
            co_return;
        }
    }
    QCoro::Task<void> flushing = runHook(self->hooks_.flushAutoSave);
    co_await flushing;
    if (self) {
        self->allowAndQuit();
    }
}

} // namespace vexel
