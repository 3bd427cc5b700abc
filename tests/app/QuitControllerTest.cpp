/*
 * Tests of how the editor decides whether it may quit, across five paths: the quit action before
 * the editor exists, closing a clean or dirty window, the session ending, quitting while an export
 * runs, and quitting while recovery is offered. Each case builds a fresh AppHarness and queues the
 * answers of its scripted dialogs before it triggers a request, or drives real message boxes when
 * launched with its own dialogs. It then awaits the QuitController's decision and lets queued
 * events run. Its checks are the count of terminations, the alerts and panels that were shown, the
 * auto-save file and the saved project.
 */
#include "app/QuitController.h"

#include "app/AppHarness.h"
#include "app/HeldDialogService.h"
#include "app/screenshots/ScreenGrab.h"
#include "data/persistence/ProjectPersistenceService.h"
#include "platform/media/Asset.h"
#include "presentation/support/Keyboard.h"
#include "presentation/support/Screenshot.h"
#include "presentation/views/shell/MainWindowCommands.h"
#include "support/RunEventsUntil.h"
#include "support/WaitForWindow.h"

#include <QFileDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace vexel;
using namespace vexel::test;
using vexel::testing::runEventsUntil;
using vexel::testing::ScopedEnvironment;

namespace {

// The one alert expected for unsaved work; the alert history is compared to it by equality, so its
// title, text, each button label and each role must all match.
const AlertRequest quitQuestion{
    QStringLiteral("Vexel"),
    QStringLiteral("Save changes before quitting?"),
    QStringLiteral("Your unsaved changes will be lost if you don't save them."),
    {{QStringLiteral("Save"), AlertButtonRole::defaultAction},
     {QStringLiteral("Don't Save"), AlertButtonRole::destructive},
     {QStringLiteral("Cancel"), AlertButtonRole::cancel}}};

TEST(QuitControllerTest, BeforeTheEditorExistsQuittingIsImmediateAndTouchesNoFile) {
    AppHarness harness;
    // An auto-save left from before lets the test show that quitting before launch leaves it
    // alone.
    harness.autoSave()->save(Project::makeNew());
    // Made but never launched, so no editor document exists yet.
    AppController& app = harness.make();
    QAction& quit = app.window().quitAction();
    EXPECT_EQ(quit.text(), QStringLiteral("Quit"));
    EXPECT_TRUE(quit.shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+Q"))));
    // Each platform binding for Quit must reach the same action, not only Ctrl+Q.
    for (const QKeySequence& platformQuit : QKeySequence::keyBindings(QKeySequence::Quit)) {
        EXPECT_TRUE(quit.shortcuts().contains(platformQuit));
    }

    quit.trigger();
    // Allowed at once, with no question; the termination itself is counted only after queued
    // events run.
    EXPECT_TRUE(app.quitController().isQuitAllowed());
    settle();
    EXPECT_EQ(harness.terminations, 1);
    EXPECT_TRUE(harness.dialogs->alerts().empty());
    EXPECT_TRUE(harness.autoSave()->exists());
}

// A clean document needs no question, and its auto-save holds nothing worth recovering, so it is
// removed at once.
TEST(QuitControllerTest, ACleanDocumentQuitsAtOnceWithoutItsAutoSave) {
    AppHarness harness;
    AppController& app = harness.launch();
    // A new document is clean, and auto-saved all the same once idle.
    harness.graph().mainViewModel().newProject();
    harness.passDebounce();
    ASSERT_TRUE(harness.autoSave()->exists());
    ASSERT_FALSE(harness.graph().mainViewModel().isDirty());

    EXPECT_TRUE(app.window().close());
    EXPECT_TRUE(app.quitController().isQuitAllowed());
    // Checked before settle: the removal happens within the close, not later.
    EXPECT_FALSE(harness.autoSave()->exists());
    settle();
    EXPECT_EQ(harness.terminations, 1);
    EXPECT_TRUE(harness.dialogs->alerts().empty());
}

TEST(QuitControllerTest, UnsavedWorkIsFlushedThenKeptUntilItIsSavedOrGivenUp) {
    // Whether the document has a folder before the edit, and whether writing into that folder
    // fails.
    enum class Folder { none, writable, failing };
    const struct {
        const char* name;
        Folder folder;
        const char* answer;
        bool quits;
        // Each case gives whether the editor ends up quitting and whether the auto-save survives.
        bool autoSaveKept;
    } cases[] = {
        {"cancel", Folder::writable, "Cancel", false, true},
        {"don't save", Folder::none, "Don't Save", true, false},
        {"save into its folder", Folder::writable, "Save", true, false},
        // The save only asks the window for a folder (whose panel is then
        // cancelled here): the work is not safe.
        {"save without a folder", Folder::none, "Save", false, true},
        {"save that fails", Folder::failing, "Save", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh harness per case, so no alert, panel or file carries over.
        AppHarness harness;
        AppController& app = harness.launch();
        MainViewModel& document = harness.graph().mainViewModel();
        const std::filesystem::path folder = harness.root / "Film";
        if (c.folder != Folder::none) {
            // Saving gives the document its folder, so a later Save writes there without asking
            // for one.
            awaitTask(document.saveTo(folder));
            settle();
        }
        if (c.folder == Folder::failing) {
            // The document's folder, where a folder now stands in the way of its file.
            std::filesystem::remove(folder / "project.json");
            // A directory in place of project.json makes the next save into this folder fail.
            std::filesystem::create_directory(folder / "project.json");
        }
        harness.edit(addTitle(1));
        const Project edited = harness.graph().timelineViewModel().project();
        ASSERT_TRUE(document.isDirty());
        // No auto-save yet, since the debounce has not passed; one found later was written by the
        // quit itself.
        ASSERT_FALSE(harness.autoSave()->exists());

        // Only a Save with no folder opens a panel to pick one, so only this case queues a panel
        // answer.
        const bool asksForFolder = c.folder == Folder::none && std::string(c.answer) == "Save";
        // Answers are queued before the request, because the question is asked while the close
        // runs.
        harness.dialogs->answerAlert(c.answer);
        if (asksForFolder) {
            // An empty answer cancels the panel, leaving the work unsaved.
            harness.dialogs->answerPanel({});
        }
        // The close is refused while the question is open; the decision is settled later.
        EXPECT_FALSE(app.window().close());
        ASSERT_TRUE(app.quitController().isDeciding());
        // A second request while the question is open asks nothing.
        app.window().quitAction().trigger();
        // The decision finishes once every answer, save or panel it needs is done.
        awaitTask(app.quitController().decision()->finished());
        settle();

        // Exactly one alert, though the quit action was triggered again while deciding.
        EXPECT_EQ(harness.dialogs->alerts(), std::vector<AlertRequest>{quitQuestion});
        EXPECT_EQ(app.quitController().isQuitAllowed(), c.quits);
        EXPECT_EQ(harness.terminations, c.quits ? 1 : 0);
        // Trace for "save without a folder": quits is false, so saved is false, the document stays
        // dirty and the auto-save is kept with the edit.
        const bool saved = c.quits && std::string(c.answer) == "Save";
        EXPECT_EQ(document.isDirty(), !saved);
        EXPECT_EQ(harness.autoSave()->exists(), c.autoSaveKept);
        if (c.autoSaveKept) {
            EXPECT_EQ(harness.autoSave()->load(), edited);
        }
        // Only a Save that quits into a writable folder has to leave the edited project on disk.
        if (c.quits && c.folder == Folder::writable) {
            EXPECT_EQ(ProjectPersistenceService().load(folder), edited);
        }
        if (!c.quits) {
            // The window stays open, and asks again at the next request.
            EXPECT_TRUE(app.window().isVisible());
            harness.dialogs->answerAlert("Cancel");
            // A second request after a refused quit asks again, adding a second alert.
            app.quitController().requestQuit();
            awaitTask(app.quitController().decision()->finished());
            EXPECT_EQ(harness.dialogs->alerts().size(), 2u);
        }
        // One panel for the folder-less Save and none otherwise, even after the second request.
        EXPECT_EQ(harness.dialogs->panels().size(), asksForFolder ? 1u : 0u);
        EXPECT_FALSE(document.showSaveDialog());
        const std::vector<AppError>& errors = harness.graph().errorBannerViewModel().errorHistory();
        // Only the failing folder reports an error, exactly once.
        EXPECT_EQ(errors.size(), c.folder == Folder::failing ? 1u : 0u);
    }
}

TEST(QuitControllerTest, AnEndingSessionKeepsTheWorkForRecoveryOrAsksWhenItMay) {
    AppHarness harness;
    AppController& app = harness.launch();
    harness.edit(addTitle(1));
    const Project edited = harness.graph().timelineViewModel().project();

    // Asking is allowed: the shutdown is held back and the user asked.
    harness.dialogs->answerAlert("Cancel");
    // True here means the session end is held back while the user is asked.
    EXPECT_TRUE(app.quitController().commitData(true));
    awaitTask(app.quitController().decision()->finished());
    EXPECT_EQ(harness.dialogs->alerts().size(), 1u);
    EXPECT_FALSE(app.quitController().isQuitAllowed());

    // No one may be asked: the work is written before the session goes on,
    // and kept for the next start.
    harness.edit(addTitle(5));
    const Project later = harness.graph().timelineViewModel().project();
    // False means nothing is held back; the later edit must be in the auto-save by the time the
    // call returns.
    EXPECT_FALSE(app.quitController().commitData(false));
    EXPECT_TRUE(app.quitController().isQuitAllowed());
    EXPECT_EQ(harness.autoSave()->load(), later);
    // The two projects differ, so the load above proves the second edit was written, not the
    // first.
    EXPECT_NE(later, edited);
    settle();
    EXPECT_EQ(harness.terminations, 1);
    EXPECT_EQ(harness.dialogs->alerts().size(), 1u);

    harness.crash();
    // Cleared before make; the restart below scripts harness.dialogs again.
    harness.dialogs = nullptr;
    harness.make();
    // The restarted editor offers recovery, and taking it must bring back the later edit.
    harness.dialogs->answerAlert("Recover");
    harness.app->start();
    awaitTask(harness.app->startup()->finished());
    // Recovery adds the default audio tracks, so the expected project gets them too.
    EXPECT_EQ(harness.graph().timelineViewModel().project(), later.ensuringDefaultAudioTracks());
}

// An export that ends while the user is asked takes the question with it:
// its movie's panel comes alone, and quitting then goes on as with no export.
TEST(QuitControllerTest, QuittingDuringAnExportAsksFirstAndStopsItOnlyWhenTold) {
    // How the quit is asked for: keyboard, window close, or the session ending with or without
    // leave to ask.
    enum class Way { keys, closeButton, sessionEndsAsking, sessionEndsUnasked };
    // What becomes of the export while the question is up.
    enum class Then {
        keepExporting,
        stopIt,
        // It finishes by itself; its panel is answered, or closed.
        finishesAndIsPlaced,
        finishesAndIsLeft,
        // It ends with no movie to place.
        stoppedFromTheChat,
        fails,
    };
    const struct {
        const char* what;
        Way way;
        bool saved;
        Then then;
    } cases[] = {
        {"Ctrl+Q, unsaved, keep exporting", Way::keys, false, Then::keepExporting},
        {"closed, saved, stopped", Way::closeButton, true, Then::stopIt},
        {"Ctrl+Q, unsaved, stopped", Way::keys, false, Then::stopIt},
        {"the session ending, saved, stopped", Way::sessionEndsAsking, true, Then::stopIt},
        // Nobody may be asked: the unsaved work is kept for the next start.
        {"the session ending unasked, unsaved", Way::sessionEndsUnasked, false, Then::stopIt},
        {"Ctrl+Q, unsaved, the export finishing meanwhile", Way::keys, false,
         Then::finishesAndIsPlaced},
        {"closed, saved, the export finishing meanwhile, its panel closed", Way::closeButton, true,
         Then::finishesAndIsLeft},
        {"Ctrl+Q, saved, the export stopped from the chat", Way::keys, true,
         Then::stoppedFromTheChat},
        {"Ctrl+Q, saved, the export failing meanwhile", Way::keys, true, Then::fails},
        {"closed, unsaved, the export failing meanwhile", Way::closeButton, false, Then::fails},
    };
    // One source movie, shared by all cases; each case adds it to its own timeline.
    vexel::testing::TemporaryFolder media;
    vexel::testing::TestMovie movie;
    // Long enough to be still rendering while the user answers.
    movie.frameCount = 450;
    vexel::testing::writeTestMovie(media / "clip.mp4", movie);
    for (const auto& [what, way, saved, then] : cases) {
        SCOPED_TRACE(what);
        AppHarness harness;
        // HOME points into this case's root for the iteration, so nothing the editor writes under
        // home is shared between cases.
        const ScopedEnvironment home("HOME", (harness.root / "home").string());
        std::filesystem::create_directories(harness.root / "home");
        // Real message boxes and file dialogs, which the test finds and clicks.
        AppController& app = harness.launchWithOwnDialogs();
        MainWindow& window = app.window();
        window.activateWindow();
        // The window must be active before key presses reach it.
        ASSERT_TRUE(vexel::testing::waitForWindowActive(&window));
        MainViewModel& document = harness.graph().mainViewModel();
        awaitTask(harness.graph().timelineViewModel().addClip(media / "clip.mp4", TrackType::video,
                                                              0.0, "clip.mp4"));
        const std::filesystem::path late = media / "late.mp4";
        // Only the failing case adds a second clip at 15 seconds, whose file the export reads
        // late.
        if (then == Then::fails) {
            // Read only once the export reaches it, which the test then removes.
            vexel::testing::writeTestMovie(late, {.frameCount = 30});
            awaitTask(harness.graph().timelineViewModel().addClip(late, TrackType::video, 15.0,
                                                                  "late.mp4"));
        }
        if (saved) {
            awaitTask(document.saveTo(harness.root / "Film"));
        }
        settle();
        // Saved cases start clean; the others are dirty and will add the unsaved-work question.
        ASSERT_EQ(document.isDirty(), !saved);
        const std::filesystem::path exports = harness.root / "Exports";
        std::filesystem::create_directories(exports);
        // Exports go to a known folder, which the placed movie is later checked against.
        harness.graph().userDefaults().setValue("exportDirectory",
                                                QFile::decodeName(exports.c_str()));
        // Records the dialogs shown during the case; the checks near its end expect most() to hold
        // one entry and print it on failure.
        DialogsAtOnce dialogs;

        window.commands().action(WindowCommand::exportProject).trigger();
        InstructionViewModel& instructions = harness.graph().instructionViewModel();
        ExportCoordinator& coordinator = instructions.exportCoordinator();
        // Waits until the export is transferring, so it is still running when the question comes.
        ASSERT_TRUE(runEventsUntil([&] {
            return coordinator.exportProgress() &&
                   coordinator.exportProgress()->phase == ExportProgress::Phase::transferring;
        }));
        const auto lastWords = [&] {
            return instructions.chatHistory().messages().back().content();
        };
        const auto noFilesIn = [](const std::filesystem::path& folder) {
            return !std::filesystem::exists(folder) || std::filesystem::is_empty(folder);
        };
        // Shared end check: quit allowed, export gone, no partial movie left, and an auto-save
        // only when nobody could be asked.
        const auto expectQuit = [&] {
            ASSERT_TRUE(runEventsUntil([&] { return harness.terminations == 1; }));
            EXPECT_TRUE(app.quitController().isQuitAllowed());
            EXPECT_FALSE(coordinator.exportProgress());
            // No unfinished movie is left with the export.
            EXPECT_TRUE(noFilesIn(harness.exportFolder()));
            EXPECT_EQ(harness.autoSave()->exists(), way == Way::sessionEndsUnasked);
        };
        switch (way) {
        case Way::keys:
            press(window, Qt::CTRL | Qt::Key_Q);
            break;
        case Way::closeButton:
            EXPECT_FALSE(window.close());
            break;
        case Way::sessionEndsAsking:
            EXPECT_TRUE(app.quitController().commitData(true)) << "the session was not held back";
            break;
        // With no one to ask, the export is cancelled and the work kept, all before this returns;
        // no question follows, so the case ends here.
        case Way::sessionEndsUnasked:
            EXPECT_FALSE(app.quitController().commitData(false));
            expectQuit();
            EXPECT_EQ(lastWords(), "Export cancelled.");
            EXPECT_EQ(harness.autoSave()->load(), harness.graph().timelineViewModel().project());
            continue;
        }
        QMessageBox* question = waitForQuestion();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->text().toStdString(), "An export is running. Stop it and quit?");
        EXPECT_EQ(buttonTexts(*question).join(QLatin1Char('|')).toStdString(),
                  "Keep Exporting|Stop and Quit");
        ASSERT_TRUE(coordinator.exportProgress()) << "the export ended before the question";
        // The guarded pointer goes null if the box is deleted, so questionGone covers a deleted
        // box as well as a hidden one.
        const QPointer<QMessageBox> asked(question);
        const auto questionGone = [&] { return asked.isNull() || !asked->isVisible(); };
        std::optional<std::filesystem::path> placed;
        switch (then) {
        case Then::keepExporting: {
            saveScreenshot(*question, "quit-export-question.png");
            // Return keeps exporting: the usual answer is the safe one.
            QTest::keyClick(question, Qt::Key_Return);
            settle();
            // The export goes on to its end and the editor stays.
            QFileDialog* panel = waitForFilePanel(QStringLiteral("Save Exported Video"));
            ASSERT_NE(panel, nullptr) << "the export did not finish";
            // Escaping the save panel leaves the finished movie among the unsaved exports, and the
            // editor stays open.
            QTest::keyClick(panel, Qt::Key_Escape);
            ASSERT_TRUE(runEventsUntil([&] { return !coordinator.exportSaveRequest(); }));
            EXPECT_EQ(lastWords().rfind("The video is kept at ", 0), 0u) << lastWords();
            EXPECT_FALSE(std::filesystem::is_empty(harness.unsavedExports()));
            EXPECT_FALSE(app.quitController().isQuitAllowed());
            EXPECT_EQ(harness.terminations, 0);
            EXPECT_TRUE(window.isVisible());
            // Keep Exporting never quits, so none of the later quit checks apply.
            EXPECT_EQ(dialogs.most().size(), 1u) << ::testing::PrintToString(dialogs.most());
            continue;
        }
        case Then::stopIt:
            // Stop and Quit cancels the export; the quit then goes on.
            QTest::mouseClick(buttonNamed(*question, QStringLiteral("Stop and Quit")),
                              Qt::LeftButton);
            break;
        case Then::finishesAndIsPlaced:
        case Then::finishesAndIsLeft: {
            // The movie is done before the user answers: its panel takes the
            // question's place, alone, and is answered before anything else.
            QFileDialog* panel = waitForFilePanel(QStringLiteral("Save Exported Video"));
            ASSERT_NE(panel, nullptr) << "the export did not finish";
            EXPECT_TRUE(questionGone());
            EXPECT_EQ(shownDialogs(), std::vector<std::string>{"Save Exported Video"});
            EXPECT_FALSE(app.quitController().isQuitAllowed());
            saveScreen(window, QStringLiteral("quit-export-ended-its-panel-alone.png"));
            if (then == Then::finishesAndIsPlaced) {
                placed = exports / "Before quitting.mov";
                auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(name, nullptr);
                name->setFocus();
                // The full path is typed so the movie lands in the exports folder under this name.
                name->setText(QFile::decodeName(placed->c_str()));
                QTest::keyClick(name, Qt::Key_Return);
            } else {
                QTest::keyClick(panel, Qt::Key_Escape);
            }
            break;
        }
        case Then::stoppedFromTheChat:
            // As the chat's stop does, the question up: no movie to place.
            instructions.cancel();
            ASSERT_TRUE(runEventsUntil(questionGone));
            break;
        case Then::fails: {
            // Said in a chat about to go: the editor says it before it quits,
            // alone, and goes on once the user has read it.
            std::filesystem::remove(late);
            if (saved) {
                // The project's own copy is what it reads once saved.
                ASSERT_TRUE(std::filesystem::remove(harness.root / "Film" / "assets" / "late.mp4"));
            }
            ASSERT_TRUE(runEventsUntil(questionGone)) << "the export did not fail";
            QMessageBox* told = nullptr;
            ASSERT_TRUE(runEventsUntil([&] {
                told = waitForQuestion();
                return told != nullptr && told->text().startsWith(QStringLiteral("Export failed"));
            }));
            // The failure box shows the same words as the chat's last message.
            EXPECT_EQ(told->text().toStdString(), lastWords());
            EXPECT_EQ(shownDialogs(), std::vector<std::string>{lastWords()});
            settle();
            EXPECT_FALSE(app.quitController().isQuitAllowed());
            EXPECT_EQ(harness.terminations, 0);
            saveScreen(window, QStringLiteral("quit-export-failed-told-first.png"));
            // Only after the failure is acknowledged does the quit go on.
            QTest::mouseClick(buttonNamed(*told, QStringLiteral("OK")), Qt::LeftButton);
            break;
        }
        }
        settle();
        // Saved cases skip this; unsaved ones get the usual question only after the export matter
        // is settled.
        if (!saved) {
            // Then the usual question about the unsaved work, alone.
            QMessageBox* unsaved = nullptr;
            ASSERT_TRUE(runEventsUntil([&] {
                unsaved = waitForQuestion();
                return unsaved != nullptr &&
                       unsaved->text() == QStringLiteral("Save changes before quitting?");
            }));
            EXPECT_EQ(shownDialogs(), std::vector<std::string>{"Save changes before quitting?"});
            EXPECT_FALSE(coordinator.exportSaveRequest());
            // Don't Save gives up the work, so expectQuit then finds no auto-save.
            QTest::mouseClick(buttonNamed(*unsaved, QStringLiteral("Don't Save")), Qt::LeftButton);
        }
        expectQuit();
        EXPECT_EQ(dialogs.most().size(), 1u) << ::testing::PrintToString(dialogs.most());
        switch (then) {
        case Then::finishesAndIsPlaced:
            EXPECT_EQ(lastWords(), "Exported video to Before quitting.mov");
            // A duration near 15 seconds, within 0.1, shows the whole movie was placed, not part
            // of it.
            EXPECT_NEAR(media::Asset::load(*placed).duration.seconds(), 15.0, 0.1);
            EXPECT_TRUE(noFilesIn(harness.unsavedExports()));
            break;
        case Then::finishesAndIsLeft:
            // Told of again at the next start.
            EXPECT_EQ(lastWords().rfind("The video is kept at ", 0), 0u) << lastWords();
            // The unplaced movie is kept among the unsaved exports.
            EXPECT_FALSE(noFilesIn(harness.unsavedExports()));
            break;
        case Then::fails:
            EXPECT_EQ(lastWords().rfind("Export failed", 0), 0u) << lastWords();
            EXPECT_TRUE(noFilesIn(harness.unsavedExports()));
            break;
        default:
            // The cases not named above (stopped, session endings, stopped from the chat) all end
            // as cancelled, with nothing kept.
            EXPECT_EQ(lastWords(), "Export cancelled.");
            EXPECT_TRUE(noFilesIn(harness.unsavedExports()));
            break;
        }
    }
}

// Until the recovery question is answered, the auto-save is the only copy of
// that work: quitting meanwhile must leave it for the next start.
TEST(QuitControllerTest, QuittingWhileRecoveryIsOfferedKeepsTheAutoSave) {
    AppHarness harness;
    harness.launch();
    harness.edit(addTitle(1));
    harness.passDebounce();
    // Crashing leaves the auto-save written after the debounce.
    harness.crash();
    ASSERT_TRUE(harness.autoSave()->exists());

    // Holds its question open until reply is called, so the recovery offer stays up while
    // quitting.
    auto held = std::make_unique<HeldDialogService>();
    HeldDialogService& dialogs = *held;
    // No preset answer: the held service is the only source of replies.
    AppController& app = harness.make(std::nullopt, std::move(held));
    app.start();
    settle();
    // The one question asked is the recovery offer.
    ASSERT_EQ(dialogs.asked.size(), 1u);

    app.window().quitAction().trigger();
    // Quitting is allowed at once, without waiting for the recovery answer.
    EXPECT_TRUE(app.quitController().isQuitAllowed());
    settle();
    EXPECT_EQ(harness.terminations, 1);
    // The auto-save survives, since it is still the only copy of the work.
    EXPECT_TRUE(harness.autoSave()->exists());
    // A reply of -1 closes the held question without choosing a button; the auto-save must still
    // be there after startup finishes.
    dialogs.reply(-1);
    awaitTask(app.startup()->finished());
    EXPECT_TRUE(harness.autoSave()->exists());
}

} // namespace
