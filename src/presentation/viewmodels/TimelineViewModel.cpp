/*
 * Routes every change of the document through one turn queue and one epoch counter. `applyEdit`
 * and `executeCommands` wait for a turn in `engineTurns_`, copy the shown project, run the engine,
 * and then check that the view model still exists and that `documentEpoch_` is unchanged. Only
 * then do they push the copy as an undo step, show the result and hand it to `onProjectSync_`.
 * `setProject` raises the epoch, so anything queued or in flight for the old document ends without
 * touching the new one. Undo and redo act at once when the queue is free and otherwise in a
 * detached coroutine.
 */
#include "presentation/viewmodels/TimelineViewModel.h"

#include "foundation/CancellationError.h"

#include <QPointer>

#include <algorithm>
#include <utility>

namespace vexel {

namespace {

// The one place the total is derived, so the constructor and `show()` always agree on it.
double computeTotalDuration(const Project& project) {
    return project.endTime();
}

bool containsClip(const Project& project, const Uuid& clipId) {
    return project.findClip(clipId) != nullptr;
}

// The view model may be gone when the engine answers (the window closed): the
// answer is then dropped and the caller sees a cancellation.
void throwIfGone(const QPointer<TimelineViewModel>& self) {
    if (!self) {
        throw CancellationError();
    }
}

} // namespace

// `totalDuration_` reads `project_` here, which works only because `project_` is declared before
// it in the class. Each `Observable` is handed a callback that emits its own signal.
TimelineViewModel::TimelineViewModel(Project project, ErrorBannerViewModel& errorViewModel,
                                     WrappedEditCommandExecutor commandExecutor, double zoomLevel,
                                     int historyDepth, QObject* parent)
    : QObject(parent)
    , project_(std::move(project), [this] { emit projectChanged(); })
    , errorViewModel_(errorViewModel)
    , totalDuration_(computeTotalDuration(project_.get()), [this] { emit totalDurationChanged(); })
    , canUndo_(false, [this] { emit canUndoChanged(); })
    , canRedo_(false, [this] { emit canRedoChanged(); })
    , selectedClipId_(std::nullopt, [this] { emit selectedClipIdChanged(); })
    , importingCount_(0, [this] { emit importingCountChanged(); })
    , zoomLevel_(zoomLevel, [this] { emit zoomLevelChanged(); })
    , commandExecutor_(std::move(commandExecutor))
    , historyDepth_(historyDepth)
    , editHistory_{historyDepth, {}, {}} {}

void TimelineViewModel::setSelectedClipId(std::optional<Uuid> clipId) {
    selectedClipId_.set(clipId);
}

void TimelineViewModel::setImportingCount(int count) {
    importingCount_.set(count);
}

void TimelineViewModel::setZoomLevel(double zoomLevel) {
    zoomLevel_.set(zoomLevel);
}

// Example: a total of 4 s gives max(4.4, 10) = 10. A total of 50 s gives 55, or `maxDuration` if
// that is smaller. Any total of 0 or below gives 60.
double TimelineViewModel::displayDuration() const {
    const double total = totalDuration();
    if (total > 0) {
        return std::min(std::max(total * 1.1, 10.0), project().maxDuration);
    }
    return 60.0;
}

void TimelineViewModel::setOnProjectSync(ProjectSync onProjectSync) {
    onProjectSync_ = std::move(onProjectSync);
}

void TimelineViewModel::setProject(Project project) {
    // Raised first, so every edit, undo or redo captured with the old epoch fails `isCurrent()`
    // from now on.
    ++documentEpoch_;
    editHistory_ = EditHistory{historyDepth_, {}, {}};
    syncHistoryState();
    selectedClipId_.set(std::nullopt);
    // Another document is a change even when it equals the one shown (the
    // folder just saved, opened again): the preview starts it afresh.
    if (!show(std::move(project))) {
        emit projectChanged();
    }
    // Synced even when `show()` found the project unchanged.
    notifyProjectSync();
}

void TimelineViewModel::relocateMedia(const MediaRelocation& relocation) {
    // An empty relocation changes nothing and so emits nothing.
    if (relocation.empty()) {
        return;
    }
    // Rewritten in place on both stacks, so no undo or redo can bring back a path the save
    // replaced.
    for (std::vector<Project>* stack : {&editHistory_.undoStack, &editHistory_.redoStack}) {
        for (Project& snapshot : *stack) {
            snapshot = relocation.applied(std::move(snapshot));
        }
    }
    // No snapshot push and no `notifyProjectSync`: the document counts as the same one.
    show(relocation.applied(project()));
}

QCoro::Task<void> TimelineViewModel::executeCommand(EditCommand command) {
    // Passes `true` because a command may remove the selected clip.
    return applyEdit(
        [this, command = std::move(command)] { return commandExecutor_.execute(command); }, true);
}

QCoro::Task<TurnQueue::Turn> TimelineViewModel::holdEdits() {
    return engineTurns_.waitForTurn();
}

// Returns true only for the current epoch. A stale edit whose engine already ran may have written
// its result to the repository after the new project, so the new project is synced again.
bool TimelineViewModel::isCurrent(std::uint64_t documentEpoch, bool engineRan) {
    if (documentEpoch == documentEpoch_) {
        return true;
    }
    if (engineRan) {
        notifyProjectSync();
    }
    return false;
}

QCoro::Task<void> TimelineViewModel::applyEdit(std::function<QCoro::Task<Project>()> callEngine,
                                               bool checkSelection) {
    // `this` may be destroyed during any suspension; the guard is checked after each `co_await`.
    const QPointer self(this);
    // Captured at the call rather than at the turn, so a `setProject` while this waits cancels it.
    const std::uint64_t epoch = documentEpoch_;
    // The local `Turn` holds the queue until the coroutine ends, also when it throws, so later
    // operations stay behind it.
    const TurnQueue::Turn turn = co_await engineTurns_.waitForTurn();
    throwIfGone(self);
    if (!isCurrent(epoch, false)) {
        throw CancellationError();
    }
    // Copied inside the turn, so it is exactly the project the engine result replaces.
    Project oldProject = project();
    QCoro::Task<Project> engine = callEngine();
    // An engine failure propagates from here, before history or display has changed.
    Project newProject = co_await engine;
    throwIfGone(self);
    if (!isCurrent(epoch, true)) {
        throw CancellationError();
    }
    // The undo step is recorded only after the engine has succeeded.
    editHistory_.pushSnapshot(std::move(oldProject));
    syncHistoryState();
    show(std::move(newProject));
    if (checkSelection) {
        clearSelectionIfClipRemoved();
    }
    notifyProjectSync();
}

QCoro::Task<void> TimelineViewModel::executeCommands(std::vector<EditCommand> commands) {
    // Returns before taking a turn: no undo step and no sync.
    if (commands.empty()) {
        co_return;
    }
    const QPointer self(this);
    const std::uint64_t epoch = documentEpoch_;
    const TurnQueue::Turn turn = co_await engineTurns_.waitForTurn();
    throwIfGone(self);
    if (!isCurrent(epoch, false)) {
        throw CancellationError();
    }
    // Taken in this turn, so that it is exactly the project the batch
    // replaces: nothing else changes the document until the turn is dropped.
    Project preBatchProject = project();
    std::optional<Project> newProject;
    try {
        newProject = co_await commandExecutor_.executeBatch(std::move(commands));
    } catch (...) {
        // If the view model is gone, `CancellationError` replaces the engine's error.
        throwIfGone(self);
        // The engine has already put the pre-batch project back into the
        // repository; showing and syncing it again makes sure every observer
        // agrees on it. The history is left alone. A document replaced
        // meanwhile is left as it is.
        if (isCurrent(epoch, false)) {
            show(preBatchProject);
            notifyProjectSync();
        }
        throw;
    }
    throwIfGone(self);
    if (!isCurrent(epoch, true)) {
        throw CancellationError();
    }
    // Unlike `applyEdit`, the result is shown before the snapshot is pushed; the signals that fire
    // in between see `canUndo` not yet updated.
    show(std::move(*newProject));
    editHistory_.pushSnapshot(std::move(preBatchProject));
    syncHistoryState();
    clearSelectionIfClipRemoved();
    notifyProjectSync();
}

void TimelineViewModel::undo() {
    stepHistory(&EditHistory::undoFrom);
}

void TimelineViewModel::redo() {
    stepHistory(&EditHistory::redoFrom);
}

void TimelineViewModel::stepHistory(HistoryStep step) {
    if (engineTurns_.isFree()) {
        // The pointer-to-member calls `undoFrom` or `redoFrom` with a copy of the shown project; a
        // `nullopt` result makes `restore()` do nothing.
        restore((editHistory_.*step)(project()));
        return;
    }
    // Runs on by itself; its coroutine frees itself at the end.
    stepHistoryInTurn(step, documentEpoch_);
}

// The epoch is the one at the time of the request, so a `setProject` before the turn comes drops
// this step.
QCoro::Task<void> TimelineViewModel::stepHistoryInTurn(HistoryStep step,
                                                       std::uint64_t documentEpoch) {
    const QPointer self(this);
    const TurnQueue::Turn turn = co_await engineTurns_.waitForTurn();
    // Nobody awaits this task, so a dropped step ends quietly instead of throwing.
    if (!self || !isCurrent(documentEpoch, false)) {
        co_return;
    }
    restore((editHistory_.*step)(project()));
}

// The history stacks were already moved by the step; `canUndo`/`canRedo` are synced before the
// project is shown.
void TimelineViewModel::restore(std::optional<Project> snapshot) {
    if (!snapshot) {
        return;
    }
    syncHistoryState();
    // Cleared without checking, since the restored project may lack the selected clip.
    selectedClipId_.set(std::nullopt);
    show(std::move(*snapshot));
    notifyProjectSync();
}

QCoro::Task<void> TimelineViewModel::addClip(std::filesystem::path url, TrackType trackType,
                                             std::optional<double> at,
                                             std::optional<std::string> originalName) {
    return applyEdit(
        [this, url = std::move(url), trackType, at, originalName = std::move(originalName)] {
            return commandExecutor_.addClipFromURL(url, trackType, at, originalName);
        },
        false);
}

QCoro::Task<void> TimelineViewModel::moveClip(Uuid clipId, double newStart) {
    return executeCommand(EditCommand::Move{clipId, newStart, std::nullopt});
}

QCoro::Task<void> TimelineViewModel::moveTextOverlay(Uuid id, double newStart) {
    // Works on a copy of the text clips; the iterator below stays valid until the function
    // returns.
    const std::vector<Clip> textClips = project().textClips();
    const auto clip = std::find_if(textClips.begin(), textClips.end(),
                                   [&](const Clip& candidate) { return candidate.id == id; });
    if (clip == textClips.end()) {
        co_return;
    }
    const double duration = clip->timeRange.duration;
    // Example with `maxDuration` 60 and duration 5: a `newStart` of 58 gives 55, and -3 gives 0. A
    // clip longer than 60 s gets an upper bound of 0, so it always starts at 0.
    const double start =
        std::min(std::max(newStart, 0.0), std::max(project().maxDuration - duration, 0.0));
    EditCommand::EditText edit;
    edit.textId = id;
    edit.timeRange = TimeRange{start, duration};
    co_await executeCommand(std::move(edit));
}

QCoro::Task<void> TimelineViewModel::splitSelectedClipAtPlayhead(double playheadTime) {
    // The selection is read at call time, not when the edit's turn comes.
    const std::optional<Uuid> selected = selectedClipId();
    if (!selected) {
        co_return;
    }
    EditCommand split = EditCommand::Split{*selected, playheadTime};
    co_await executeCommand(std::move(split));
}

void TimelineViewModel::selectClip(const Uuid& id) {
    if (containsClip(project(), id)) {
        selectedClipId_.set(id);
    }
}

void TimelineViewModel::zoomIn() {
    // Example: 1.0 gives 1.25, and 9 gives 11.25, clamped to 10. In `zoomOut`, 0.5 / 1.25 = 0.4 is
    // clamped back to 0.5.
    zoomLevel_.set(std::min(std::max(zoomLevel() * zoomStep, minZoomLevel), maxZoomLevel));
}

void TimelineViewModel::zoomOut() {
    zoomLevel_.set(std::min(std::max(zoomLevel() / zoomStep, minZoomLevel), maxZoomLevel));
}

void TimelineViewModel::endImport() {
    // An extra call at 0 gives max(-1, 0), so the count stays 0.
    importingCount_.set(std::max(importingCount() - 1, 0));
}

bool TimelineViewModel::show(Project project) {
    // Computed before `project` is moved into `project_`.
    const double totalDuration = computeTotalDuration(project);
    const bool changed = project_.set(std::move(project));
    totalDuration_.set(totalDuration);
    return changed;
}

void TimelineViewModel::syncHistoryState() {
    canUndo_.set(editHistory_.canUndo());
    canRedo_.set(editHistory_.canRedo());
}

void TimelineViewModel::clearSelectionIfClipRemoved() {
    // The selection is kept when the clip still exists anywhere in the new project.
    const std::optional<Uuid>& selected = selectedClipId();
    if (selected && !containsClip(project(), *selected)) {
        selectedClipId_.set(std::nullopt);
    }
}

void TimelineViewModel::notifyProjectSync() {
    if (onProjectSync_) {
        // Reads `project()` after the caller's `show()`, so observers get the project just shown.
        onProjectSync_(project());
    }
}

} // namespace vexel
