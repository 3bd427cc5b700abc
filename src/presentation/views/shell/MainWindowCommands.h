#pragma once

// moc cannot parse the standard headers these bring in, and needs none of them.
#ifndef Q_MOC_RUN
#include "platform/update/UpdateCheckResult.h"
#include "presentation/viewmodels/EditorGraph.h"
#endif
#include "presentation/viewmodels/CheckForUpdatesViewModel.h"
#include "presentation/viewmodels/runtime/HoldCount.h"
#include "presentation/viewmodels/runtime/TaskHandle.h"
#include "presentation/viewmodels/runtime/TurnQueue.h"
#include "presentation/views/kit/WatchedDialogService.h"
#include "presentation/views/shell/ExportEndRecord.h"
#include "presentation/views/shell/ExportStopQuestion.h"
#include "presentation/views/shell/WindowCommand.h"

#include <QAction>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace vexel {

class CommandPaletteDialog;
class IconRegistry;
class SettingsDialog;

// What the window does for its menus and keys: one action per command, each
// always enabled (only the update check follows its updater), and the flows
// behind them: the project panels, the questions that guard a running export
// and unsaved work before anything replaces the open project (New, Open, a
// tutorial restart, a folder handed over), the add-files panel, the window's
// side of a save without a folder and of a finished export, the command
// palette and the settings window. Before the editor is attached every
// command does nothing. GUI thread only.
class MainWindowCommands : public QObject {
    Q_OBJECT

public:
    // Makes the actions and puts their keys on `window`; quitting is the
    // window's own `quitAction`.
    MainWindowCommands(QWidget& window, QAction& quitAction);
    ~MainWindowCommands() override;

    // The first action of `command` (Delete Selected Clip has two menu items).
    QAction& action(WindowCommand command) const;
    // The action of the menu item `title` of `command`.
    QAction& action(WindowCommand command, const QString& title) const;

    // Every question and panel goes through `dialogs`, which must outlive the
    // commands; each command counts there as the user's until what it asked
    // has been done.
    void setDialogService(WatchedDialogService& dialogs);
    // The editor the commands act on, once; it must outlive them.
    void attach(EditorGraph& graph);
    EditorGraph* graph() const { return graph_; }
    // The updater behind "Check for Updates..."; none leaves the item disabled.
    void setUpdater(update::Updater* updater);
    const CheckForUpdatesViewModel* updateCheck() const { return updateCheck_.get(); }
    // The product's web site, whose support pages the settings link to; none
    // disables the links. For settings windows opened from now on.
    void setSupportSite(std::optional<QUrl> site) { supportSite_ = std::move(site); }

    // Opens the palette over the current project, or closes it when open.
    void togglePalette();
    // The palette while it is open.
    CommandPaletteDialog* palette() const;
    // Shows the settings window, made anew or brought to the front.
    void showSettings();
    SettingsDialog* settingsDialog() const;

    // True when the current project may be thrown away: it has no unsaved
    // changes, or the user saved them or chose not to.
    QCoro::Task<bool> confirmDiscardChanges();
    // Each of these first asks whether to stop a running export, which the
    // new project would end, and goes on only once it is stopped; Keep
    // Exporting leaves the project and its export as they are, so that the
    // movie comes to its save panel and is told of in its own chat. An
    // export that ends while the user is asked takes the question with it:
    // its movie's panel comes first, alone, and the command then goes on as
    // with no export. Then unsaved work is settled (confirmDiscardChanges).
    QCoro::Task<void> newProjectWithConfirmation();
    QCoro::Task<void> openProjectWithConfirmation();
    // Opens the project folder `folder` as Open does with the folder its
    // panel gives; the banner says so when the user keeps the export or the
    // work and the folder is not opened.
    QCoro::Task<void> openProjectFolderWithConfirmation(std::filesystem::path folder);
    // A fresh project with the tutorial's welcome.
    QCoro::Task<void> restartTutorialWithConfirmation();
    QCoro::Task<void> presentSavePanel();
    QCoro::Task<void> presentSaveAsPanel();
    QCoro::Task<void> presentOpenProjectPanel();
    QCoro::Task<void> presentAddFilePanel();
    // Asks where a finished export goes, moves it there and says so in the
    // chat, then lets the tutorial move on. One request at a time: a request
    // that comes while another is being settled waits for it, or only for
    // its answer while that waits for a project from outside. The answer is
    // for the movie the panel was opened for, whatever was opened meanwhile.
    QCoro::Task<void> settleExportSaveRequest();
    // Completes once no finished export waits for its panel or for what its
    // answer does (at once when none does), so that whatever asks next is
    // alone on the screen. A project on its way from outside waits for the
    // answer only, since the answer waits for it.
    QCoro::Task<void> untilExportsSettled();
    // A project is on its way from outside the window (a later start handed
    // its folder over): until the hold is dropped, an export's panel answered
    // meanwhile has its movie placed, and told of, after that project has
    // opened (or was not opened), so that the opening, which empties the chat,
    // does not take what became of the movie with it.
    [[nodiscard]] HoldCount::Hold expectProjectFromOutside() { return projectsFromOutside_.hold(); }

    // Tells the user what an update check found.
    void presentUpdateResult(const update::UpdateCheckResult& result);

    // The task a command or request started last, until the next one.
    const std::optional<TaskHandle>& lastTask() const { return lastTask_; }

signals:
    // The command palette is asked to open, or to close when it is open.
    void commandPaletteToggled();

private:
    void makeActions(QWidget& window, QAction& quitAction);
    void run(WindowCommand command);
    void start(TaskHandle::Body body);
    // Not counted as the user's: the task waits for what comes from outside.
    void startUncounted(TaskHandle::Body body);
    void deleteSelectedClip();
    void splitAtPlayhead();
    void showSaveDialogIfAsked();
    void showAbout();

    // The panel's answer; none when it was cancelled or the commands went.
    static QCoro::Task<std::vector<std::filesystem::path>> choose(QPointer<MainWindowCommands> self,
                                                                  FilePanelRequest request);
    // The folder to save the project in, from the panel `request`: asks before
    // it replaces a project, and asks again where the folder may not be
    // written; none when the user cancels.
    static QCoro::Task<std::optional<std::filesystem::path>>
    chooseProjectFolder(QPointer<MainWindowCommands> self, FilePanelRequest request);
    static QCoro::Task<bool> confirmDiscard(QPointer<MainWindowCommands> self);
    // True when no export runs, or the user had it stopped, asked with
    // `question`, or it ended while asked; then it has ended, and its movie
    // has been asked about. What the chat was told of an export that ended
    // by itself meanwhile is added to `heard`, when given.
    static QCoro::Task<bool> confirmExportStopped(QPointer<MainWindowCommands> self,
                                                  ExportStopQuestion question,
                                                  ExportEndRecord* heard = nullptr);
    static QCoro::Task<void> untilExportsSettled(QPointer<MainWindowCommands> self);
    // What the user said to replacing the open project.
    enum class Replacing { confirmed, exportKept, workKept };
    // The one guard of everything that replaces the open project: a running
    // export, asked about with `question`, then unsaved work.
    static QCoro::Task<Replacing> confirmReplacing(QPointer<MainWindowCommands> self,
                                                   ExportStopQuestion question,
                                                   ExportEndRecord& heard);
    // The project that replaced the open one is told what the chat of the
    // one it replaced was told of an export's end while the user was asked:
    // where its movie went, or that it failed.
    static void tellReplacement(QPointer<MainWindowCommands> self, const ExportEndRecord& heard);
    static QCoro::Task<void> newProjectAfterConfirming(QPointer<MainWindowCommands> self);
    static QCoro::Task<void> openProjectAfterConfirming(QPointer<MainWindowCommands> self);
    static QCoro::Task<void> openFolderAfterConfirming(QPointer<MainWindowCommands> self,
                                                       std::filesystem::path folder);
    static QCoro::Task<void> restartTutorialAfterConfirming(QPointer<MainWindowCommands> self);
    static QCoro::Task<void> saveWithPanel(QPointer<MainWindowCommands> self, bool saveAs);
    static QCoro::Task<void> openWithPanel(QPointer<MainWindowCommands> self,
                                           ExportEndRecord* heard = nullptr);
    static QCoro::Task<void> addFilesWithPanel(QPointer<MainWindowCommands> self);
    static QCoro::Task<void> settleExport(QPointer<MainWindowCommands> self,
                                          HoldCount::Hold settling);

    struct CommandAction {
        WindowCommand command;
        QString title;
        QPointer<QAction> action;
    };
    // One per menu item, in the menu table's order, then one per command
    // without an item.
    std::vector<CommandAction> actions_;
    QPointer<QWidget> window_;
    WatchedDialogService* dialogs_ = nullptr;
    EditorGraph* graph_ = nullptr;
    std::unique_ptr<CheckForUpdatesViewModel> updateCheck_;
    // Finished exports are settled one after the other.
    TurnQueue exportTurns_;
    // From a save request to the end of what its panel's answer does.
    HoldCount exportsSettling_;
    HoldCount projectsFromOutside_;
    std::optional<TaskHandle> lastTask_;
    std::optional<QUrl> supportSite_;
    std::unique_ptr<IconRegistry> icons_;
    QPointer<CommandPaletteDialog> palette_;
    QPointer<SettingsDialog> settingsDialog_;
};

} // namespace vexel
