/*
 * Crash-recovery journeys, each run as two child sessions that share one journey home. The first
 * child runs crashSession: it makes or opens a project, edits it, writes the resulting Project to
 * a file and waits for the auto-save to match it. It then announces readyToBeKilled and idles
 * until the parent test kills it. The second child runs recoverSession: it starts the editor
 * again, answers Recover, and checks the shown project against that file. It can then save over
 * the original folder, or check the banner and a failed Save As when the footage is gone.
 */
#include "app/screenshots/ScreenGrab.h"
#include "data/composition/TestProjects.h"
#include "data/persistence/ProjectPersistenceService.h"
#include "journeys/ChildSession.h"
#include "journeys/Drive.h"
#include "journeys/JourneySteps.h"
#include "journeys/PrivateHome.h"
#include "presentation/support/EventLoop.h"
#include "presentation/support/Keyboard.h"
#include "presentation/support/Pointer.h"
#include "presentation/views/banner/ErrorBannerView.h"
#include "presentation/views/shell/MainWindowCommands.h"
#include "presentation/views/timeline/AddTextPopover.h"
#include "presentation/views/timeline/TimelineActionBar.h"
#include "presentation/views/timeline/TimelinePanel.h"
#include "support/FileContents.h"
#include "support/WaitForWindow.h"
#include "support/media/MovieMaker.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace vexel::journeys {

// A session whose work exists only in its auto-save when the process dies.
void crashSession(const std::vector<std::string>& arguments) {
    ASSERT_GE(arguments.size(), 2u)
        << "the clip to drop, or the project folder to open, and the file for the project";
    ASSERT_LE(arguments.size(), 3u) << "and the new footage for the opened folder";
    const std::filesystem::path clipOrFolder = arguments[0];
    const std::filesystem::path projectFile = arguments[1];
    // A directory means an existing project to open; a plain file is a clip dropped into the new
    // project the editor starts with.
    const bool opening = std::filesystem::is_directory(clipOrFolder);
    const std::optional<std::filesystem::path> newFootage =
        arguments.size() == 3 ? std::optional<std::filesystem::path>(arguments[2]) : std::nullopt;

    // Only the opening case hands the folder to the editor; otherwise it starts on an empty
    // project.
    std::unique_ptr<AppController> app =
        startEditor(opening ? std::optional(clipOrFolder) : std::nullopt);
    ASSERT_TRUE(vexel::testing::waitForWindowExposed(app->window()));
    // Start-up must end before the welcome check, since the welcome follows the editor's first
    // showing.
    test::awaitTask(app->startup()->finished());
    skipWelcomeIfShown(*app);
    auto* panel = app->window().findChild<TimelinePanel*>();
    ASSERT_NE(panel, nullptr) << "the window shows no timeline";
    TimelineViewModel& timeline = app->editorGraph()->timelineViewModel();

    if (opening) {
        // Its last clip (or, for new footage, each clip) selected with a
        // click and deleted with the keys.
        ASSERT_TRUE(waitUntil([&] { return timeline.project().videoClips().size() == 2; }))
            << "the folder did not open with its two clips";
        // The bound sets how many clips remain: 1 without new footage, so one pass deletes b.mp4's
        // clip and leaves a.mp4's, and 0 with it, so two passes empty the timeline.
        for (std::size_t left = newFootage ? 0 : 1;
             timeline.project().videoClips().size() > left;) {
            const std::size_t before = timeline.project().videoClips().size();
            // The id is taken before the click, because every pass changes which clip is last.
            const Uuid last = timeline.project().videoClips().back().id;
            DraggableClipBar* bar = nullptr;
            // The bar is polled for, since barOf returns only a visible bar and the timeline may
            // not have rebuilt after the last delete.
            ASSERT_TRUE(waitUntil([&] { return (bar = barOf(*panel, last)) != nullptr; }));
            // The window must hold the keyboard, or the Delete below goes elsewhere.
            activate(app->window());
            test::Pointer(*bar).click(bar->rect().center());
            ASSERT_TRUE(waitUntil([&] { return timeline.selectedClipId() == last; }));
            test::press(app->window(), QKeyCombination(Qt::Key_Delete));
            // Comparing with the count from before the pass checks that exactly one clip went.
            ASSERT_TRUE(waitUntil([&] {
                return timeline.project().videoClips().size() == before - 1;
            })) << "Delete left the clip";
        }
        // dropOneClip waits for exactly one video clip, which holds only because the loop emptied
        // the timeline.
        if (newFootage) {
            ASSERT_NO_FATAL_FAILURE(dropOneClip(*panel, timeline, *newFootage));
        }
    } else {
        ASSERT_NO_FATAL_FAILURE(dropOneClip(*panel, timeline, clipOrFolder));
    }

    // One text clip is added in every variant, so the recovered work always differs from anything
    // saved on disk.
    chooseFromMenu(*panel->actionBar()->addButton(), QStringLiteral("Add Text"));
    AddTextPopover* form = panel->addTextPopover();
    ASSERT_TRUE(waitUntil([&] { return form->isVisible(); })) << "no add-text form opened";
    QTest::keyClicks(form->field(), QStringLiteral("Before the crash"));
    QTest::mouseClick(form->addButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return timeline.project().textClips().size() == 1; }))
        << "the text was not added";
    EXPECT_EQ(timeline.project().textClips().front().assetName, "Before the crash");

    // This snapshot is what the recovering session compares against; writeProject renames a
    // finished temporary file so the file is never seen half-written.
    const Project last = timeline.project();
    writeProject(last, projectFile);
    // Killing before the auto-save equals the snapshot could lose the last edit and fail recovery
    // for the wrong reason.
    ASSERT_TRUE(waitForAutoSave(last)) << "the auto-save never held the last edit";

    announce(readyToBeKilled);
    // The condition never holds, so this runs the event loop for the whole patience; the parent is
    // expected to kill the process during it.
    waitUntil([] { return false; });
    ADD_FAILURE() << "the session was not killed";
}

namespace {

// Waits until the banner shows `message`, faded in; false when it does not
// within the test's patience.
bool bannerSays(const AppController& app, const std::string& message) {
    // With no banner widget the answer is false at once, without waiting.
    auto* banner = app.window().findChild<ErrorBannerView*>();
    return banner != nullptr && waitUntil([&] {
               return banner->isVisible() && banner->graphicsEffect() == nullptr &&
                      banner->messageText().toStdString() == message;
           });
}

// Ctrl+Shift+S answered with `folder`, a new one, where the save fails: the
// banner says why, and the work stays unsaved and without a folder.
void failToSaveAs(AppController& app, const std::filesystem::path& folder, const std::string& why) {
    MainWindow& window = app.window();
    // The save's task is told from an earlier command's task by comparing it with the one recorded
    // before the keys.
    const std::optional<TaskHandle> before = window.commands().lastTask();
    activate(window);
    test::press(window, Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    QFileDialog* panel = waitForFilePanel(QStringLiteral("Save Project As"));
    ASSERT_NE(panel, nullptr);
    ASSERT_NO_FATAL_FAILURE(answerFilePanel(*panel, folder));
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<TaskHandle> task = window.commands().lastTask();
        return task != before && task->isFinished();
    })) << "the save did not end";
    const std::string failed =
        "Failed to save project \u201C" + folder.filename().string() + "\u201D: " + why;
    EXPECT_TRUE(bannerSays(app, failed)) << "the banner does not say: " << failed;
    const MainViewModel& document = app.editorGraph()->mainViewModel();
    // A failed Save As must leave the work with no folder and still dirty.
    EXPECT_FALSE(document.currentProjectURL());
    EXPECT_TRUE(document.isDirty());
}

} // namespace

// The next start of the editor, over the work the killed session left.
void recoverSession(const std::vector<std::string>& arguments) {
    ASSERT_GE(arguments.size(), 1u) << "the file of the killed session's project";
    // Accepted forms: [file], [file, folder], or [file, "missing", footage name, folder]; the
    // count check allows four only in the "missing" form.
    const bool missing = arguments.size() > 1 && arguments[1] == "missing";
    ASSERT_LE(arguments.size(), missing ? 4u : 2u)
        << "and the folder to save it into, or \"missing\", the footage gone and the folder";
    // Read before the editor starts, so a bad file fails the step before any window opens.
    const Project crashed = readProject(arguments[0]);

    std::unique_ptr<AppController> app = startEditor();
    ASSERT_TRUE(vexel::testing::waitForWindowExposed(app->window()));
    // The question comes during start-up, which finishes only after it is answered.
    QMessageBox* question = test::waitForQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), QStringLiteral("Recover unsaved changes?"));
    EXPECT_EQ(question->informativeText(),
              QStringLiteral("A previous session was not saved. Would you like to recover your "
                             "work?"));
    test::saveScreen(app->window(), QStringLiteral("journey-crash-recovery-alert.png"));

    QAbstractButton* recover = test::buttonNamed(*question, QStringLiteral("Recover"));
    ASSERT_NE(recover, nullptr);
    QTest::mouseClick(recover, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return app->startup()->isFinished(); }));

    // The snapshot is compared after ensuringDefaultAudioTracks, not as it was written.
    EXPECT_EQ(shownProject(*app), crashed.ensuringDefaultAudioTracks());
    MainViewModel& document = app->editorGraph()->mainViewModel();
    // Recovered work is dirty and has no folder, even when it came from one.
    EXPECT_TRUE(document.isDirty());
    EXPECT_FALSE(document.currentProjectURL());
    // Waiting for the preview lets the screenshot and the banner reflect the loaded media.
    waitForPreview(*app);
    if (missing) {
        // Named at once, as opening the folder would.
        const std::string footage = arguments[2];
        EXPECT_TRUE(bannerSays(*app, "Cannot use the media of \u201C" + footage + "\u201D"))
            << "no banner names the missing footage";
        test::saveScreen(app->window(), QStringLiteral("journey-crash-recovered-missing.png"));
        ASSERT_NO_FATAL_FAILURE(failToSaveAs(*app, arguments[3],
                                             "cannot copy the media of \u201C" + footage +
                                                 "\u201D: the file is missing"));
        test::saveScreen(app->window(),
                         QStringLiteral("journey-crash-recovered-missing-save-as.png"));
        return;
    }
    test::saveScreen(app->window(), QStringLiteral("journey-crash-recovered.png"));

    // With no folder of its own, Ctrl+S opens the save panel; the folder exists, so the Replace
    // question is answered before saving.
    if (arguments.size() == 2) {
        const std::filesystem::path folder = arguments[1];
        ASSERT_NO_FATAL_FAILURE(saveOverWithKeys(app->window(), folder));
        // What is read back from disk must equal what the editor shows.
        EXPECT_EQ(ProjectPersistenceService().load(folder), shownProject(*app));
    }
}

namespace {

// "Film.vexel" in the journey's home, saved with clips of its "a.mp4" and
// "b.mp4".
std::filesystem::path savedFilm(const JourneyHome& home) {
    // Clip starts come from the count so far: a.mp4 at 0.0 and b.mp4 at 2.0.
    Track video{Uuid::random(), TrackType::video, "Video 1", {}};
    for (const char* name : {"a.mp4", "b.mp4"}) {
        const std::filesystem::path file = home / "media" / name;
        std::filesystem::create_directories(file.parent_path());
        vexel::testing::writeTestMovie(file, {.width = 320, .height = 180, .frameCount = 60});
        video.clips.push_back(vexel::testing::clipOf(
            TrackType::video, 2.0 * static_cast<double>(video.clips.size()), 2, file));
    }
    Project film = Project::makeNew();
    // The video track goes in front of the tracks that makeNew supplies.
    film.tracks.insert(film.tracks.begin(), video);
    const std::filesystem::path folder = home / "Film.vexel";
    // The saved folder holds two files under assets, as the second test checks before each crash.
    ProjectPersistenceService().save(film, folder);
    return folder;
}

TEST(CrashRecoveryJourney, TheWorkOfAKilledSessionIsRecoveredUnsaved) {
    const JourneyHome home;
    const std::filesystem::path clip = home / "crash clip.mp4";
    vexel::testing::writeTestMovie(clip, {.width = 640, .height = 360, .frameCount = 90});
    const std::filesystem::path projectFile = home / "crashed-project.json";

    // Both sessions get the same home environment, so the recovering one finds the auto-save the
    // killed one left.
    ChildSession crashed(crashSessionStep, {argument(clip), argument(projectFile)},
                         home.environment());
    ASSERT_TRUE(crashed.waitForLine(QString::fromLatin1(readyToBeKilled)))
        << "the session ended or hung before its work was auto-saved";
    crashed.kill();
    // A crash exit, not a clean quit, is what leaves the auto-save behind for recovery.
    EXPECT_EQ(crashed.process().exitStatus(), QProcess::CrashExit);

    // Given only the project file, the recovering session checks the recovery and saves nothing.
    ChildSession recovered(recoverSessionStep, {argument(projectFile)}, home.environment());
    EXPECT_TRUE(recovered.succeeds()) << "the recovering session's checks failed";
}

// Work recovered after a crash has no folder, though it came from one: saved
// back over that folder with Ctrl+S, answering Replace, it keeps the copies
// there as the same edits saved without the crash would, and copies nothing
// again. Whether its clips still name the folder's files or not: with one
// clip deleted before the crash, or both deleted and new footage added.
TEST(CrashRecoveryJourney, RecoveredWorkSavedBackOverItsFolderKeepsTheFolderMedia) {
    // Each variant gets a fresh home, so the two runs share no files.
    for (const bool newFootage : {false, true}) {
        SCOPED_TRACE(newFootage ? "both clips deleted, new footage added" : "one clip deleted");
        const JourneyHome home;
        const std::filesystem::path folder = savedFilm(home);
        // The asset names and sizes before the crash are the baseline the save must keep.
        const auto media = test::sizesIn(folder / "assets");
        ASSERT_EQ(media.size(), 2u);
        const std::filesystem::path projectFile = home / "crashed-project.json";
        QStringList crashArguments = {argument(folder), argument(projectFile)};
        const std::filesystem::path footage = home / "media" / "c.mp4";
        if (newFootage) {
            vexel::testing::writeTestMovie(footage,
                                           {.width = 320, .height = 180, .frameCount = 45});
            crashArguments.push_back(argument(footage));
        }

        ChildSession crashed(crashSessionStep, crashArguments, home.environment());
        ASSERT_TRUE(crashed.waitForLine(QString::fromLatin1(readyToBeKilled)))
            << "the session ended or hung before its work was auto-saved";
        crashed.kill();

        ChildSession recovered(recoverSessionStep, {argument(projectFile), argument(folder)},
                               home.environment());
        EXPECT_TRUE(recovered.succeeds()) << "the recovering session's checks failed";
        const Project saved = ProjectPersistenceService().load(folder);
        // One clip in either variant: a.mp4's kept clip, or the newly dropped c.mp4.
        ASSERT_EQ(saved.videoClips().size(), 1u);
        const Clip clip = saved.videoClips()[0];
        EXPECT_EQ(clip.assetName, newFootage ? "c.mp4" : "a.mp4");
        ASSERT_TRUE(clip.assetURL);
        // b.mp4's copy must stay even though its clip was deleted; the new footage adds exactly
        // one file.
        auto expected = media;
        if (newFootage) {
            // Its copy, under the name the import gave it.
            expected.emplace(clip.assetURL->filename().string(),
                             std::filesystem::file_size(footage));
        }
        EXPECT_EQ(test::sizesIn(folder / "assets"), expected) << "removed, or copied again";
    }
}

// The folder that recovered work came from renamed while the editor was down:
// Recover names the footage that went with it at once, and Save As says that
// it is missing, leaving nothing behind.
TEST(CrashRecoveryJourney, RecoveredWorkWhoseFolderWentNamesItsMissingFootage) {
    const JourneyHome home;
    const std::filesystem::path folder = savedFilm(home);
    const std::filesystem::path projectFile = home / "crashed-project.json";
    ChildSession crashed(crashSessionStep, {argument(folder), argument(projectFile)},
                         home.environment());
    ASSERT_TRUE(crashed.waitForLine(QString::fromLatin1(readyToBeKilled)))
        << "the session ended or hung before its work was auto-saved";
    crashed.kill();
    const std::filesystem::path moved = home / "Moved.vexel";
    // Renamed after the kill and before recovery, so the recovered clips still name files under
    // the old path.
    std::filesystem::rename(folder, moved);
    const auto media = test::sizesIn(moved / "assets");

    const std::filesystem::path copy = home / "Copy.vexel";
    // a.mp4 is named because one clip deletion leaves only a.mp4's clip.
    ChildSession recovered(
        recoverSessionStep,
        {argument(projectFile), QStringLiteral("missing"), QStringLiteral("a.mp4"), argument(copy)},
        home.environment());
    EXPECT_TRUE(recovered.succeeds()) << "the recovering session's checks failed";
    // The failed Save As must leave no Copy.vexel folder, and the moved assets must be unchanged.
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_EQ(test::sizesIn(moved / "assets"), media);
}

} // namespace

} // namespace vexel::journeys
