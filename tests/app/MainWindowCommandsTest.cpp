/*
 * Drives the main window's commands through a launched application and checks what each one asks,
 * writes and changes. CommandsHarness wraps an AppHarness whose scripted dialog service replays
 * alert and panel answers queued before a command fires; hasUnusedAnswers confirms none were left
 * over. trigger fires a command's action and waits for any task it started, so each check sees the
 * command finished. Each test builds its own harness and application.
 */
#include "presentation/views/shell/MainWindowCommands.h"

#include "app/AppHarness.h"
#include "data/persistence/ProjectPersistenceService.h"
#include "presentation/support/Keyboard.h"
#include "presentation/support/Pointer.h"
#include "presentation/views/chat/InstructionInputView.h"
#include "presentation/views/shell/MainView.h"
#include "presentation/views/shell/MenuTable.h"
#include "presentation/views/shell/SettingsDialog.h"
#include "presentation/views/timeline/TimelineContentView.h"
#include "presentation/views/timeline/TimelinePanel.h"
#include "presentation/views/timeline/TimelineRuler.h"
#include "support/LoopbackServer.h"
#include "support/RunEventsUntil.h"
#include "support/WaitForWindow.h"
#include "support/media/MovieMaker.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace vexel;
using namespace vexel::test;
using vexel::testing::runEventsUntil;

namespace {

// The application as the program starts it, with the commands of its window
// at hand and the media of the test's own making.
struct CommandsHarness {
    CommandsHarness() { app.launch(); }

    MainWindow& window() { return app.app->window(); }
    MainWindowCommands& commands() { return window().commands(); }
    EditorGraph& graph() { return app.graph(); }
    MainViewModel& document() { return graph().mainViewModel(); }
    TimelineViewModel& timeline() { return graph().timelineViewModel(); }
    ScriptedDialogService& dialogs() { return *app.dialogs; }

    // Chooses the command as a menu item would and waits for what it started.
    void trigger(WindowCommand command) {
        // A command that starts no task leaves lastTask at the earlier one; comparing with before
        // keeps a long-finished task from being awaited again.
        const std::optional<TaskHandle> before = commands().lastTask();
        commands().action(command).trigger();
        // Settling first lets the action's slot run and register its task before lastTask is read.
        settle();
        if (commands().lastTask() && commands().lastTask() != before) {
            awaitTask(commands().lastTask()->finished());
            settle();
        }
    }

    // A one-second movie on the timeline at `start`; its clip's id.
    Uuid addMovie(const std::string& name, double start = 0) { return app.addMovie(name, start); }

    void activateWindow() {
        QApplication::setActiveWindow(&window());
        ASSERT_TRUE(vexel::testing::waitForWindowActive(&window()));
    }

    std::vector<QString> panelTitles() const {
        std::vector<QString> titles;
        for (const FilePanelRequest& panel : app.dialogs->panels()) {
            titles.push_back(panel.title);
        }
        return titles;
    }

    std::vector<std::string> chat() {
        std::vector<std::string> texts;
        for (const ChatMessage& message : graph().instructionViewModel().chatHistory().messages()) {
            texts.push_back(message.content());
        }
        return texts;
    }

    AppHarness app;
};

// "Title|Ctrl+N" per item, "-" per separator, as the menu bar shows them.
std::vector<std::string> menuContents(const QMenu& menu) {
    std::vector<std::string> items;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            items.push_back("-");
            continue;
        }
        std::string item = action->text().toStdString();
        for (const QKeySequence& keys : action->shortcuts()) {
            item += "|" + keys.toString(QKeySequence::PortableText).toStdString();
        }
        items.push_back(item);
    }
    return items;
}

TEST(MainWindowCommandsTest, TheMenuBarShowsEveryCommandUnderItsTitleAndKeys) {
    AppHarness harness;
    // make builds the window without launch, so no editor exists yet; this is the state the checks
    // at the end rely on.
    MainWindow& window = harness.make().window();
    std::vector<std::string> titles;
    std::vector<std::vector<std::string>> menus;
    for (const QAction* menu : window.menuBar()->actions()) {
        titles.push_back(menu->text().toStdString());
        menus.push_back(menuContents(*menu->menu()));
    }
    // Exactly four top-level menus are expected, in this order; the index checks below depend on
    // that count.
    EXPECT_EQ(titles, (std::vector<std::string>{"File", "Edit", "Tools", "Help"}));
    ASSERT_EQ(menus.size(), 4u);
    EXPECT_EQ(menus[0],
              (std::vector<std::string>{"New Project|Ctrl+N", "-", "Open Project...|Ctrl+O",
                                        "Save|Ctrl+S", "Save As...|Ctrl+Shift+S", "-",
                                        "Export...|Ctrl+Shift+E", "-", "Quit|Ctrl+Q"}));
    EXPECT_EQ(menus[1], (std::vector<std::string>{"Undo|Ctrl+Z", "Redo|Ctrl+Shift+Z", "-",
                                                  "Settings...|Ctrl+,"}));
    EXPECT_EQ(menus[2],
              (std::vector<std::string>{"Command Palette|Ctrl+K", "Split Clip at Playhead|Ctrl+B",
                                        "Delete Selected Clip|Ctrl+Backspace|Ctrl+Del",
                                        "Delete|Backspace|Del", "-", "Play / Pause|Space", "-",
                                        "Zoom In|Ctrl++|Ctrl+=", "Zoom Out|Ctrl+-"}));
    EXPECT_EQ(menus[3], (std::vector<std::string>{"About Vexel", "Check for Updates..."}));

    // The settings' list of shortcuts shows the keys the menus bind.
    std::vector<std::string> rows;
    for (const ShortcutRow& row : shortcutRows()) {
        rows.push_back(row.action.toStdString() + "|" +
                       row.keys.toString(QKeySequence::PortableText).toStdString());
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"Save Project|Ctrl+S", "Open Project|Ctrl+O",
                                              "Undo|Ctrl+Z", "Redo|Ctrl+Shift+Z",
                                              "Command Palette|Ctrl+K", "Split at Playhead|Ctrl+B",
                                              "Delete Selected Clip|Ctrl+Backspace"}));

    // Before the editor exists every item does nothing, and none is disabled
    // but the update check, which has no feed here.
    QAction& updateCheck = window.commands().action(WindowCommand::checkForUpdates);
    // Quit is the one action left untriggered; the harness's termination count is then expected to
    // stay at zero.
    for (QAction* action : window.actions()) {
        EXPECT_EQ(action->isEnabled(), action != &updateCheck) << action->text().toStdString();
        if (action != &window.quitAction()) {
            action->trigger();
        }
    }
    settle();
    // No command started a task, and no dialog was shown, although every enabled action was fired.
    EXPECT_FALSE(window.commands().lastTask());
    EXPECT_TRUE(harness.dialogs->alerts().empty());
    EXPECT_TRUE(harness.dialogs->panels().empty());
    EXPECT_EQ(harness.terminations, 0);
}

TEST(MainWindowCommandsTest, KeysEditTheTimelineButLeaveTypingToTheTextField) {
    CommandsHarness harness;
    const Uuid first = harness.addMovie("first.mp4", 0);
    const Uuid second = harness.addMovie("second.mp4", 5);
    QLineEdit* field = harness.window().mainView()->chatColumn().inputField();
    // A first run welcomes with the tutorial over the whole window.
    harness.window().mainView()->tutorialHooks().skip();
    harness.activateWindow();
    const auto clipIds = [&] {
        std::vector<Uuid> ids;
        for (const Clip& clip : harness.timeline().project().videoClips()) {
            ids.push_back(clip.id);
        }
        return ids;
    };
    // Through the window, to whatever has the focus.
    const auto press = [&](QKeyCombination keys) {
        test::press(harness.window(), keys);
        settle();
        if (harness.commands().lastTask()) {
            awaitTask(harness.commands().lastTask()->finished());
            settle();
        }
    };

    // Nothing selected: Delete does nothing and says nothing.
    press(QKeyCombination(Qt::Key_Delete));
    EXPECT_EQ(clipIds(), (std::vector<Uuid>{first, second}));
    EXPECT_FALSE(harness.graph().errorBannerViewModel().currentError());

    // The chat field keeps the keys it types with.
    harness.timeline().selectClip(second);
    Pointer(*field).click(field->rect().center());
    ASSERT_TRUE(field->hasFocus());
    // "a b", then Space and two Backspaces, traces "a b " → "a b" → "a ". The field keeps each
    // key, and the selected clip survives both Backspaces.
    test::type(harness.window(), "a b");
    press(QKeyCombination(Qt::Key_Space));
    press(QKeyCombination(Qt::Key_Backspace));
    press(QKeyCombination(Qt::Key_Backspace));
    EXPECT_EQ(field->text(), "a ");
    EXPECT_EQ(clipIds(), (std::vector<Uuid>{first, second}));

    // Elsewhere Backspace deletes the selected clip, and Ctrl+Z brings it back.
    QWidget& ruler = *dynamic_cast<TimelinePanel&>(harness.window().mainView()->timelinePane())
                          .content()
                          ->ruler();
    // A click near the ruler's right edge takes focus from the field and puts the playhead near
    // the end of the timeline, which the split below relies on.
    Pointer(ruler).click({ruler.width() - 4, ruler.height() / 2});
    ASSERT_FALSE(field->hasFocus());
    press(QKeyCombination(Qt::Key_Backspace));
    EXPECT_EQ(clipIds(), std::vector<Uuid>{first});
    press(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(clipIds(), (std::vector<Uuid>{first, second}));

    // One zoom step takes the level from 1.0 to 1.25; zooming out returns it to exactly 1.0.
    press(Qt::CTRL | Qt::Key_Equal);
    EXPECT_DOUBLE_EQ(harness.timeline().zoomLevel(), 1.25);
    press(Qt::CTRL | Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(harness.timeline().zoomLevel(), 1.0);

    // The playhead at the end is not on the clip at 5 s.
    harness.timeline().selectClip(second);
    // The playhead is left past the second clip (5 s to 6 s), so the split fails with a banner and
    // the clips stay unchanged.
    press(Qt::CTRL | Qt::Key_B);
    ASSERT_TRUE(harness.graph().errorBannerViewModel().currentError());
    EXPECT_EQ(harness.graph().errorBannerViewModel().currentError()->message,
              "Cannot split clip here");
    EXPECT_EQ(clipIds(), (std::vector<Uuid>{first, second}));
}

TEST(MainWindowCommandsTest, NewProjectNeverDropsUnsavedWorkUnasked) {
    CommandsHarness harness;
    MainViewModel& document = harness.document();
    const auto titles = [&] { return harness.timeline().project().textClips().size(); };

    // Clean: reset at once.
    harness.app.edit(addTitle(1));
    const std::filesystem::path folder = harness.app.root / "Saved.vexel";
    awaitTask(document.saveTo(folder));
    ASSERT_FALSE(document.isDirty());
    harness.trigger(WindowCommand::newProject);
    EXPECT_TRUE(harness.dialogs().alerts().empty());
    EXPECT_EQ(titles(), 0u);
    EXPECT_FALSE(document.currentProjectURL());

    // Dirty and Cancel: nothing changes.
    harness.app.edit(addTitle(1));
    // Answers are queued before the command runs; the scripted service gives them to the next
    // alert or panel.
    harness.dialogs().answerAlert("Cancel");
    harness.trigger(WindowCommand::newProject);
    ASSERT_EQ(harness.dialogs().alerts().size(), 1u);
    const AlertRequest& question = harness.dialogs().alerts().front();
    EXPECT_EQ(question.message, "Save changes to the current project?");
    EXPECT_EQ(question.informativeText,
              "Your unsaved changes will be lost if you don't save them.");
    EXPECT_EQ(question.buttons,
              (std::vector<AlertButton>{{"Save", AlertButtonRole::defaultAction},
                                        {"Don't Save", AlertButtonRole::destructive},
                                        {"Cancel", AlertButtonRole::cancel}}));
    EXPECT_EQ(titles(), 1u);
    EXPECT_TRUE(document.isDirty());

    // Save without a folder: the save panel, whose Cancel cancels it all.
    harness.dialogs().answerAlert("Save");
    // An empty path list acts as cancelling the panel, which also cancels the new project.
    harness.dialogs().answerPanel({});
    harness.trigger(WindowCommand::newProject);
    // Untitled.vexel is offered because the document has no folder yet.
    EXPECT_EQ(harness.panelTitles(), std::vector<QString>{"Save Project"});
    EXPECT_EQ(harness.dialogs().panels().back().suggestedName, "Untitled.vexel");
    EXPECT_EQ(titles(), 1u);
    EXPECT_TRUE(document.isDirty());

    // Save, choosing a folder: saved there, then a new project.
    const std::filesystem::path chosen = harness.app.root / "Chosen.vexel";
    harness.dialogs().answerAlert("Save");
    harness.dialogs().answerPanel({chosen});
    harness.trigger(WindowCommand::newProject);
    EXPECT_EQ(ProjectPersistenceService().load(chosen).textClips().size(), 1u);
    EXPECT_EQ(titles(), 0u);
    EXPECT_FALSE(document.isDirty());

    // Save with a folder: saved there without a panel, then a new project.
    awaitTask(document.loadProject(chosen));
    // Loading chosen gives one title; adding one more makes two. That second title is what the
    // reload below counts.
    harness.app.edit(addTitle(4));
    harness.dialogs().answerAlert("Save");
    harness.trigger(WindowCommand::newProject);
    EXPECT_EQ(ProjectPersistenceService().load(chosen).textClips().size(), 2u);
    // Still two panels: the first one at the save without a folder, the second at the save to
    // chosen. The loaded project already had a folder, so no panel was needed.
    EXPECT_EQ(harness.dialogs().panels().size(), 2u);
    EXPECT_EQ(titles(), 0u);

    // Don't Save: a new project, nothing written.
    harness.app.edit(addTitle(1));
    harness.dialogs().answerAlert("Don't Save");
    harness.trigger(WindowCommand::newProject);
    EXPECT_EQ(titles(), 0u);
    EXPECT_FALSE(document.isDirty());
    // Each dirty newProject above asked once: Cancel, Save with a cancelled panel, Save to chosen,
    // Save to a known folder, Don't Save. That makes five alerts.
    EXPECT_EQ(harness.dialogs().alerts().size(), 5u);
    EXPECT_FALSE(harness.dialogs().hasUnusedAnswers());
}

TEST(MainWindowCommandsTest, OpenAndSavePanelsAskForProjectFolders) {
    CommandsHarness harness;
    MainViewModel& document = harness.document();

    // Don't Save, then no folder picked: the old project stays, unsaved.
    harness.app.edit(addTitle(1));
    harness.dialogs().answerAlert("Don't Save");
    // The Don't Save answer goes to the alert, and the empty panel answer cancels the open. The
    // document stays dirty.
    harness.dialogs().answerPanel({});
    harness.trigger(WindowCommand::openProject);
    EXPECT_EQ(harness.panelTitles(), std::vector<QString>{"Open Project"});
    EXPECT_EQ(harness.dialogs().panels().back().kind, FilePanelKind::openFolder);
    EXPECT_EQ(harness.timeline().project().textClips().size(), 1u);
    EXPECT_TRUE(document.isDirty());

    // Save without a folder asks once, however often it is asked.
    harness.dialogs().answerPanel({});
    // The two untriggered saves and the awaited third overlap, yet only one Save Project panel
    // appears. Its empty answer clears showSaveDialog.
    harness.commands().action(WindowCommand::saveProject).trigger();
    harness.commands().action(WindowCommand::saveProject).trigger();
    harness.trigger(WindowCommand::saveProject);
    EXPECT_EQ(harness.panelTitles(), (std::vector<QString>{"Open Project", "Save Project"}));
    EXPECT_FALSE(document.showSaveDialog());

    // Save As proposes a new name, then the folder's own.
    const std::filesystem::path folder = harness.app.root / "Holiday.vexel";
    harness.dialogs().answerPanel({folder});
    harness.trigger(WindowCommand::saveProjectAs);
    const FilePanelRequest& first = harness.dialogs().panels().back();
    EXPECT_EQ(first.title, "Save Project As");
    EXPECT_EQ(first.suggestedName, "Untitled.vexel");
    // The save panel lets folders be replaced without confirmation, unlike the export panel, which
    // asks.
    EXPECT_FALSE(first.confirmOverwrite);
    EXPECT_EQ(document.currentProjectURL(), folder);
    EXPECT_FALSE(document.isDirty());
    harness.dialogs().answerPanel({});
    // Once saved, Save As suggests the folder's own name and its parent directory.
    harness.trigger(WindowCommand::saveProjectAs);
    EXPECT_EQ(harness.dialogs().panels().back().suggestedName, "Holiday.vexel");
    EXPECT_EQ(harness.dialogs().panels().back().directory, harness.app.root.path());

    // Open: a clean project opens the picked folder without asking.
    harness.trigger(WindowCommand::newProject);
    harness.dialogs().answerPanel({folder});
    harness.trigger(WindowCommand::openProject);
    EXPECT_EQ(document.currentProjectURL(), folder);
    EXPECT_EQ(harness.timeline().project().textClips().size(), 1u);
    EXPECT_EQ(harness.dialogs().alerts().size(), 1u);
}

TEST(MainWindowCommandsTest, AFinishedExportGoesWhereTheUserSays) {
    CommandsHarness harness;
    harness.addMovie("holiday.mp4");
    InstructionViewModel& instructions = harness.graph().instructionViewModel();
    const std::filesystem::path movies = harness.app.root / "Movies";
    std::filesystem::create_directories(movies);
    // Sets the export directory so the panel opens in Movies.
    harness.graph().userDefaults().setValue("exportDirectory",
                                            QString::fromStdString(movies.string()));
    // Waits for the chat to grow past its count before the trigger, and returns the newest
    // message. Export reports its result there instead of through a task this test awaits.
    const auto exportAndAnswer = [&](std::vector<std::filesystem::path> answer) {
        const std::size_t messages = harness.chat().size();
        harness.dialogs().answerPanel(std::move(answer));
        harness.commands().action(WindowCommand::exportProject).trigger();
        EXPECT_TRUE(runEventsUntil([&] { return harness.chat().size() > messages; }));
        settle();
        return harness.chat().back();
    };

    const std::filesystem::path chosen = movies / "Holiday cut.mov";
    const std::string saved = exportAndAnswer({chosen});
    const FilePanelRequest& panel = harness.dialogs().panels().back();
    EXPECT_EQ(panel.title, "Save Exported Video");
    EXPECT_EQ(panel.directory, movies);
    EXPECT_TRUE(panel.suggestedName.endsWith(".mov")) << panel.suggestedName.toStdString();
    EXPECT_TRUE(panel.confirmOverwrite);
    EXPECT_EQ(saved, "Exported video to Holiday cut.mov");
    EXPECT_GT(std::filesystem::file_size(chosen), 0u);
    // No save request stays pending after either answer.
    EXPECT_FALSE(instructions.exportCoordinator().exportSaveRequest());

    // Let be, the movie stays where the editor keeps it, and the chat says
    // where: no start removes it.
    const std::string kept = exportAndAnswer({});
    // With the panel cancelled, the movie stays under the unsaved-exports directory with the
    // suggested name, and the chat reports that full path.
    const std::filesystem::path keptAt =
        harness.app.unsavedExports() /
        harness.dialogs().panels().back().suggestedName.toStdString();
    EXPECT_EQ(kept, "The video is kept at " + keptAt.string() + ".");
    EXPECT_GT(std::filesystem::file_size(keptAt), 0u);
    EXPECT_FALSE(instructions.exportCoordinator().exportSaveRequest());

    // In the tutorial's export step either answer moves the tutorial on.
    TutorialState& tutorial = harness.graph().tutorialState();
    // Saving and cancelling are both tried; each must move the tutorial to exploreHint and fill
    // the instruction field.
    for (const bool save : {true, false}) {
        tutorial.setCurrentStep(TutorialStep::exportVideo);
        exportAndAnswer(save ? std::vector{movies / "Tutorial.mov"}
                             : std::vector<std::filesystem::path>{});
        EXPECT_EQ(tutorial.currentStep(), TutorialStep::exploreHint);
        EXPECT_EQ(instructions.instructionText(), "What else can I do?");
        // Clearing the field makes each loop pass start with an empty instruction.
        instructions.setInstructionText("");
    }
    EXPECT_TRUE(std::filesystem::exists(movies / "Tutorial.mov"));
    EXPECT_FALSE(harness.dialogs().hasUnusedAnswers());
}

TEST(MainWindowCommandsTest, TheSettingsRestartTheTutorialOnAFreshProject) {
    CommandsHarness harness;
    harness.trigger(WindowCommand::settings);
    SettingsDialog* settings = harness.commands().settingsDialog();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isVisible());
    // The settings window is not modal, so the test can go on triggering commands while it stays
    // open.
    EXPECT_FALSE(settings->isModal());
    TutorialState& tutorial = harness.graph().tutorialState();

    // Clean: at once.
    QTest::mouseClick(&settings->restartTutorialButton(), Qt::LeftButton);
    // The restart button's task is awaited directly, because a button click does not go through
    // trigger.
    awaitTask(harness.commands().lastTask()->finished());
    EXPECT_EQ(tutorial.currentStep(), TutorialStep::welcome);
    EXPECT_TRUE(harness.dialogs().alerts().empty());

    // Dirty: asked first; Cancel keeps the work and the step.
    tutorial.setCurrentStep(std::nullopt);
    harness.app.edit(addTitle(1));
    harness.dialogs().answerAlert("Cancel");
    QTest::mouseClick(&settings->restartTutorialButton(), Qt::LeftButton);
    awaitTask(harness.commands().lastTask()->finished());
    ASSERT_EQ(harness.dialogs().alerts().size(), 1u);
    EXPECT_EQ(harness.dialogs().alerts()[0].message, "Save changes to the current project?");
    // Cancel leaves the tutorial with no step and keeps the single title.
    EXPECT_FALSE(tutorial.currentStep());
    EXPECT_EQ(harness.timeline().project().textClips().size(), 1u);

    harness.dialogs().answerAlert("Don't Save");
    QTest::mouseClick(&settings->restartTutorialButton(), Qt::LeftButton);
    awaitTask(harness.commands().lastTask()->finished());
    EXPECT_EQ(tutorial.currentStep(), TutorialStep::welcome);
    EXPECT_TRUE(harness.timeline().project().textClips().empty());

    // With an edit under way the new document waits for it to land, and the
    // welcome comes after the new document, which would otherwise end it.
    tutorial.setCurrentStep(std::nullopt);
    // Holding an edit turn makes the restart's new document wait. Until the turn is released, the
    // step stays unset.
    std::optional<TurnQueue::Turn> running = awaitTask(harness.timeline().holdEdits());
    QTest::mouseClick(&settings->restartTutorialButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(tutorial.currentStep());
    // Releasing the turn lets the queued new document land, and the welcome step comes after it.
    running.reset();
    awaitTask(harness.commands().lastTask()->finished());
    EXPECT_EQ(tutorial.currentStep(), TutorialStep::welcome);

    // The same window comes to the front again.
    harness.trigger(WindowCommand::settings);
    // Opening settings again gives back the same dialog, not a new one.
    EXPECT_EQ(harness.commands().settingsDialog(), settings);
}

TEST(MainWindowCommandsTest, AboutTellsTheVersionAndBuild) {
    CommandsHarness harness;
    harness.dialogs().answerAlert("OK");
    harness.trigger(WindowCommand::about);
    ASSERT_EQ(harness.dialogs().alerts().size(), 1u);
    const SettingsViewModel& settings = harness.graph().settingsViewModel();
    EXPECT_EQ(
        harness.dialogs().alerts()[0].informativeText,
        QStringLiteral("Version %1\nBuild %2").arg(settings.appVersion(), settings.buildNumber()));
}

TEST(MainWindowCommandsTest, TheUpdateItemFollowsTheFeedsChecks) {
    LoopbackServer feed;
    AppHarness harness;
    // The feed address has to be set before launch; with it, the update item starts enabled,
    // unlike the first test.
    harness.variables["VEXEL_UPDATE_FEED_URL"] = feed.baseURL() + "/feed.json";
    harness.launch();
    QAction& item = harness.app->window().commands().action(WindowCommand::checkForUpdates);
    EXPECT_TRUE(item.isEnabled());

    ScriptedResponse held = ScriptedResponse::eventStream(200);
    held.contentType = "application/json";
    // The reply is held until the gate opens, so the test can see the item disabled while a check
    // is under way.
    held.waitForGate("reply").write(R"({"version": "9.0.0", "url": "https://vexel.example/get"})");
    feed.enqueue(std::move(held));
    // Answering Download opens the feed's url, which is recorded in openedUrls; that is what the
    // wait below looks for.
    harness.dialogs->answerAlert("Download");
    item.trigger();
    ASSERT_TRUE(feed.waitForRequests(1, vexel::testing::patience()));
    settle();
    EXPECT_FALSE(item.isEnabled());
    feed.openGate("reply");
    ASSERT_TRUE(runEventsUntil([&] { return !harness.dialogs->openedUrls().empty(); }));
    settle();
    EXPECT_TRUE(item.isEnabled());
    ASSERT_EQ(harness.dialogs->alerts().size(), 1u);
    EXPECT_EQ(harness.dialogs->alerts()[0].message, "Vexel 9.0.0 is available.");
    EXPECT_EQ(harness.dialogs->openedUrls(), std::vector<QUrl>{QUrl("https://vexel.example/get")});

    // Responses are served in the order queued: the old version first, then the 503, matching the
    // loop's expected messages.
    feed.enqueue(
        ScriptedResponse::plain(200, R"({"version": "0.0.1", "url": "https://x.example"})"));
    feed.enqueue(ScriptedResponse::plain(503));
    for (const char* told : {"Vexel is up to date.", "Could not check for updates."}) {
        const std::size_t asked = harness.dialogs->alerts().size();
        harness.dialogs->answerAlert("OK");
        item.trigger();
        // Each check must add exactly one alert beyond the count taken before it was triggered.
        ASSERT_TRUE(runEventsUntil([&] { return harness.dialogs->alerts().size() > asked; }));
        EXPECT_EQ(harness.dialogs->alerts().back().message, told);
    }
}

} // namespace
