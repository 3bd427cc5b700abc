#include "app/screenshots/ScreenGrab.h"
#include "domain/entities/ChatMessage.h"
#include "journeys/ChildSession.h"
#include "journeys/Drive.h"
#include "journeys/JourneySteps.h"
#include "journeys/PrivateHome.h"
#include "journeys/PrivateMount.h"
#include "journeys/SavedFolder.h"
#include "presentation/views/chat/InstructionInputView.h"
#include "presentation/views/timeline/TimelineActionBar.h"
#include "presentation/views/timeline/TimelineContentView.h"
#include "presentation/views/timeline/TimelinePanel.h"
#include "presentation/views/timeline/TimelineRuler.h"
#include "support/AnthropicEvents.h"
#include "support/ForeignMedia.h"
#include "support/LoopbackServer.h"
#include "support/WaitForWindow.h"
#include "support/media/FrameAt.h"
#include "support/media/MovieMaker.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace vexel::journeys {

namespace {

constexpr int kClipFrames = 90;
constexpr int kClipRate = 30;

// The level of the grey left half of a test movie's 640x360 frame, away from
// its corner mark and the edges.
double greyLevel(const media::PixelBuffer& frame) {
    return vexel::testing::meanLevel(frame, 40, 40, 280, 320);
}

// The assistant's reply to the title: one add_text call, then, after the
// tool's result, a closing sentence.
void scriptTitleReply(test::LoopbackServer& backend) {
    using namespace test::anthropic;
    backend.enqueue(test::ScriptedResponse::eventStream().write(
        messageStart() + toolCall(0, "toolu_01", "add_text", {{"target", "Hello"}}) +
        messageEnd("tool_use")));
    backend.enqueue(test::ScriptedResponse::eventStream().write(
        textReply("I added the title \"Hello\".", "end_turn")));
}

} // namespace

void editSession(const std::vector<std::string>& arguments) {
    ASSERT_EQ(arguments.size(), 5u) << "the media folder, the project folder, the exported file, "
                                       "the shown project's and the second exported file";
    const std::filesystem::path media = arguments[0];
    const std::filesystem::path folder = arguments[1];
    const std::filesystem::path movie = arguments[2];
    const std::filesystem::path shownFile = arguments[3];
    const std::filesystem::path secondMovie = arguments[4];

    std::unique_ptr<AppController> app;
    ASSERT_NO_FATAL_FAILURE(startPastWelcome(app));
    MainWindow& window = app->window();

    auto* panel = window.findChild<TimelinePanel*>();
    ASSERT_NE(panel, nullptr) << "the window shows no timeline";
    EditorGraph& graph = *app->editorGraph();
    TimelineViewModel& timeline = graph.timelineViewModel();
    auto videoClips = [&] { return timeline.project().videoClips(); };

    // 1. The two clips, dropped one after the other, follow each other.
    dropFiles(*panel, {fileUrl(media / "first.mp4")});
    ASSERT_TRUE(
        waitUntil([&] { return timeline.importingCount() == 0 && videoClips().size() == 1; }));
    dropFiles(*panel, {fileUrl(media / "second.mp4")});
    ASSERT_TRUE(
        waitUntil([&] { return timeline.importingCount() == 0 && videoClips().size() == 2; }));
    const Clip first = videoClips()[0];
    const Clip second = videoClips()[1];
    EXPECT_EQ(first.assetName, "first.mp4");
    EXPECT_EQ(second.assetName, "second.mp4");
    EXPECT_DOUBLE_EQ(first.timeRange.startTime, 0);
    EXPECT_DOUBLE_EQ(second.timeRange.startTime, first.timeRange.duration);
    waitForPreview(*app);
    test::saveScreen(window, QStringLiteral("journey-1-dropped.png"));

    // 2. The first clip selected, the playhead put at 1.5 s on the ruler, and
    // the clip split there.
    DraggableClipBar* bar = barOf(*panel, first.id);
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->rect().center());
    ASSERT_TRUE(waitUntil([&] { return timeline.selectedClipId() == first.id; }));
    TimelineRuler* ruler = panel->content()->ruler();
    const int x = int(std::lround(1.5 / ruler->displayDuration() * ruler->width()));
    QTest::mouseClick(ruler, Qt::LeftButton, {}, QPoint(x, ruler->height() / 2));
    const PreviewViewModel& preview = graph.previewViewModel();
    ASSERT_TRUE(waitUntil([&] { return std::abs(preview.currentTime() - 1.5) < 0.05; }))
        << "the playhead is at " << preview.currentTime();
    activate(window);
    QTest::keyClick(&window, Qt::Key_B, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return videoClips().size() == 3; })) << "the clip was not split";
    EXPECT_NEAR(videoClips()[0].timeRange.duration, preview.currentTime(), 1e-9);
    waitForPreview(*app);
    test::saveScreen(window, QStringLiteral("journey-2-split.png"));

    // 3. A title asked for in the chat.
    auto* chat = window.findChild<InstructionInputView*>();
    ASSERT_NE(chat, nullptr) << "the window shows no chat";
    QLineEdit* input = chat->inputField();
    QTest::mouseClick(input, Qt::LeftButton);
    QTest::keyClicks(input, QStringLiteral("Add the title Hello"));
    QTest::keyClick(input, Qt::Key_Return);
    InstructionViewModel& instructions = graph.instructionViewModel();
    ASSERT_TRUE(waitUntil([&] {
        return !instructions.currentTask() && timeline.project().textClips().size() == 1;
    })) << "the title did not arrive";
    EXPECT_EQ(timeline.project().textClips().front().assetName, "Hello");
    waitForPreview(*app);
    test::saveScreen(window, QStringLiteral("journey-3-title.png"));

    // 4. Undone from the action bar, as one step.
    QTest::mouseClick(panel->actionBar()->undoButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return timeline.project().textClips().empty(); }));
    EXPECT_EQ(videoClips().size(), 3u);
    waitForPreview(*app);
    test::saveScreen(window, QStringLiteral("journey-4-undone.png"));

    // 5. Exported as MP4 into a file the user names.
    chooseFromMenu(*panel->actionBar()->exportButton(), QStringLiteral("Export as .mp4"));
    QFileDialog* exportPanel = waitForFilePanel(QStringLiteral("Save Exported Video"));
    ASSERT_NE(exportPanel, nullptr);
    answerFilePanel(*exportPanel, movie);
    const ExportCoordinator& exports = instructions.exportCoordinator();
    ASSERT_TRUE(waitUntil([&] {
        return std::filesystem::exists(movie) && !exports.exportSaveRequest() &&
               !exports.exportProgress();
    })) << "the export was not saved";
    test::saveScreen(window, QStringLiteral("journey-5-exported.png"));

    // 6. A phone's WebM and a PAL camera's anamorphic clip dropped after them:
    // each takes its whole length, the preview turns 16:9 as the PAL clip is
    // shown, and the whole is exported as MP4 again.
    dropFiles(*panel, {fileUrl(media / "phone.webm")});
    ASSERT_TRUE(
        waitUntil([&] { return timeline.importingCount() == 0 && videoClips().size() == 4; }));
    dropFiles(*panel, {fileUrl(media / "pal.mp4")});
    ASSERT_TRUE(
        waitUntil([&] { return timeline.importingCount() == 0 && videoClips().size() == 5; }));
    EXPECT_NEAR(videoClips()[3].timeRange.duration, 2.0, 0.02);
    EXPECT_NEAR(videoClips()[4].timeRange.duration, 1.2, 0.02);
    waitForPreview(*app);
    EXPECT_EQ(preview.videoSize(), (media::Size{1024, 576}));
    test::saveScreen(window, QStringLiteral("journey-6-foreign.png"));
    chooseFromMenu(*panel->actionBar()->exportButton(), QStringLiteral("Export as .mp4"));
    exportPanel = waitForFilePanel(QStringLiteral("Save Exported Video"));
    ASSERT_NE(exportPanel, nullptr);
    answerFilePanel(*exportPanel, secondMovie);
    ASSERT_TRUE(waitUntil([&] {
        return std::filesystem::exists(secondMovie) && !exports.exportSaveRequest() &&
               !exports.exportProgress();
    })) << "the second export was not saved";

    // 7. Saved with Ctrl+S into a new folder, then with Save As over that
    // same folder: asked first, then replaced in place.
    ASSERT_NO_FATAL_FAILURE(saveWithKeys(window, folder));
    writeProject(timeline.project(), shownFile);
    test::saveScreen(window, QStringLiteral("journey-7-saved.png"));
    ASSERT_NO_FATAL_FAILURE(saveAsOverWithKeys(window, folder));

    // 8. Ctrl+Q on the saved document asks nothing and ends the event loop,
    // as main() runs it, with 0.
    EXPECT_EQ(quitWithKeys(window), std::optional(0));
}

void reopenSession(const std::vector<std::string>& arguments) {
    ASSERT_EQ(arguments.size(), 2u) << "the project folder and the file of its project";
    const std::filesystem::path folder = arguments[0];
    const Project saved = readProject(arguments[1]);

    std::unique_ptr<AppController> app = startEditor(folder);
    ASSERT_NO_FATAL_FAILURE(expectReopened(*app, folder, saved));
    // Both exports went where the user asked: none is told of as kept.
    const std::vector<ChatMessage>& chat =
        app->editorGraph()->instructionViewModel().chatHistory().messages();
    EXPECT_TRUE(chat.empty()) << "the chat said: " << chat.front().content();
    test::saveScreen(app->window(), QStringLiteral("journey-8-reopened.png"));
}

void placelessExportSession(const std::vector<std::string>& arguments) {
    ASSERT_EQ(arguments.size(), 3u) << "the clip, the file to export to, whether its folder goes";
    const std::filesystem::path clip = arguments[0];
    const std::filesystem::path place = arguments[1];
    const bool removeFolder = arguments[2] == "remove-folder";

    std::unique_ptr<AppController> app;
    ASSERT_NO_FATAL_FAILURE(startPastWelcome(app));
    auto* panel = app->window().findChild<TimelinePanel*>();
    ASSERT_NE(panel, nullptr) << "the window shows no timeline";
    const TimelineViewModel& timeline = app->editorGraph()->timelineViewModel();
    ASSERT_NO_FATAL_FAILURE(dropOneClip(*panel, timeline, clip));

    chooseFromMenu(*panel->actionBar()->exportButton(), QStringLiteral("Export as .mp4"));
    QFileDialog* exportPanel = waitForFilePanel(QStringLiteral("Save Exported Video"));
    ASSERT_NE(exportPanel, nullptr);
    if (removeFolder) {
        // A stick pulled out while the panel is open.
        std::filesystem::remove_all(place.parent_path());
    }
    answerFilePanel(*exportPanel, place);
    const ChatHistoryManager& chat = app->editorGraph()->instructionViewModel().chatHistory();
    const auto lastWords = [&] {
        return chat.messages().empty() ? std::string() : chat.messages().back().content();
    };
    ASSERT_TRUE(waitUntil([&] { return lastWords().starts_with("The video was not saved"); }))
        << "the chat said: " << lastWords();
    announce(exportNotSaved + lastWords());

    // Asked again where the movie goes; closed, the movie stays kept.
    exportPanel = waitForFilePanel(QStringLiteral("Save Exported Video"));
    ASSERT_NE(exportPanel, nullptr) << "the save was not asked for again";
    test::saveScreen(app->window(), QStringLiteral("journey-export-not-saved.png"));
    exportPanel->reject();
    ASSERT_TRUE(waitUntil([&] { return lastWords().starts_with("The video is kept at"); }))
        << "the chat said: " << lastWords();
    announce(exportKept + lastWords());
    EXPECT_EQ(quitWithKeys(app->window(), QStringLiteral("Don't Save")), std::optional(0));
}

void laterStartSession(const std::vector<std::string>&) {
    std::unique_ptr<AppController> app = startEditor();
    ASSERT_NE(app, nullptr) << "another editor ran";
    ASSERT_TRUE(vexel::testing::waitForWindowExposed(app->window()));
    ASSERT_TRUE(waitUntil([&] { return app->startup()->isFinished(); }))
        << "the start-up did not end (was a question asked?)";
    const std::vector<ChatMessage>& chat =
        app->editorGraph()->instructionViewModel().chatHistory().messages();
    test::saveScreen(app->window(), QStringLiteral("journey-export-kept-later.png"));
    announce(chatCount + std::to_string(chat.size()));
    for (const ChatMessage& message : chat) {
        announce(chatSays + message.content());
    }
    EXPECT_EQ(quitWithKeys(app->window()), std::optional(0));
}

namespace {

TEST(EditExportSaveJourney, ClipsSplitTitledUndoneExportedWithForeignMediaSavedAndReopened) {
    const JourneyHome home;
    const std::filesystem::path media = home / "media";
    std::filesystem::create_directories(media);
    const vexel::testing::TestMovie clipFormat{
        .width = 640, .height = 360, .frameRate = kClipRate, .frameCount = kClipFrames};
    vexel::testing::writeTestMovie(media / "first.mp4", clipFormat);
    vexel::testing::writeTestMovie(media / "second.mp4", clipFormat);
    const std::filesystem::path folder = home / "home" / "Journey.vexel";
    const std::filesystem::path movie = home / "home" / "journey.mp4";
    const std::filesystem::path shownFile = home / "shown-project.json";
    const std::filesystem::path secondMovie = home / "home" / "journey-foreign.mp4";
    // 2 s of VP9 and Opus in WebM, and 1.2 s of PAL 16:9 (720 x 576 pixels
    // of 64:45) in MPEG-4, as a phone and a camera write them.
    vexel::testing::writeForeignMedia(
        media / "phone.webm",
        {.container = "webm",
         .video =
             vexel::testing::ForeignVideo{.encoder = "libvpx-vp9",
                                          .frameCount = 50,
                                          .options = {{"deadline", "realtime"}, {"cpu-used", "8"}}},
         .audio = vexel::testing::ForeignAudio{.encoder = "libopus", .seconds = 2.0}});
    vexel::testing::writeForeignMedia(
        media / "pal.mp4",
        {.container = "mp4",
         .video = vexel::testing::ForeignVideo{.width = 720,
                                               .height = 576,
                                               .frameCount = 30,
                                               .aspectNumerator = 64,
                                               .aspectDenominator = 45,
                                               .options = {{"preset", "ultrafast"}}},
         .audio = vexel::testing::ForeignAudio{.seconds = 1.2}});

    test::LoopbackServer backend;
    scriptTitleReply(backend);

    ChildSession editing(editSessionStep,
                         {argument(media), argument(folder), argument(movie), argument(shownFile),
                          argument(secondMovie)},
                         home.environment(backend.baseURL()));
    ASSERT_TRUE(editing.succeeds()) << "the editing session's checks failed";
    // The tool call and, after its result, the closing reply.
    EXPECT_EQ(backend.requestCount(), 2u);

    const media::Asset exported = media::Asset::load(movie);
    EXPECT_NEAR(exported.duration.seconds(), 6.0, 1.0 / kClipRate);
    const std::optional<media::AssetTrack> picture = exported.firstTrack(media::MediaType::video);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->naturalSize, (media::Size{640, 360}));
    EXPECT_TRUE(exported.firstTrack(media::MediaType::audio));
    // 4.5 s is 1.5 s into the second clip: its frame 45, whose left half is
    // grey at that frame's level. Each pass through an encoder's colour
    // conversion may take a level off, while frames next to each other lie
    // four levels apart: the export is held to the clip's own frame as
    // decoded, and that to its level.
    const double sourceLevel =
        greyLevel(vexel::testing::frameAt(media / "second.mp4", 45.0 / kClipRate));
    EXPECT_NEAR(sourceLevel, vexel::testing::testFrameLevel(45), 1.5);
    EXPECT_NEAR(greyLevel(vexel::testing::frameAt(movie, 4.5)), sourceLevel, 1.5);

    // The second export: the five clips end to end, at the shape the PAL
    // clip is shown in.
    const media::Asset foreign = media::Asset::load(secondMovie);
    EXPECT_NEAR(foreign.duration.seconds(), 6.0 + 2.0 + 1.2, 0.05);
    const std::optional<media::AssetTrack> foreignPicture =
        foreign.firstTrack(media::MediaType::video);
    ASSERT_TRUE(foreignPicture);
    EXPECT_EQ(foreignPicture->naturalSize, (media::Size{1024, 576}));
    EXPECT_EQ(foreignPicture->pixelAspectNumerator, foreignPicture->pixelAspectDenominator);

    reopenSavedFolder(home, reopenSessionStep, folder, shownFile);
}

// A movie rendered whole that cannot go where the user said, its folder gone or
// its disk full, is not reported as saved: the chat says why and where it is
// kept; after a quit, the next start names its folder in the chat, and it is
// still there, whole, after that start's clean-up.
TEST(EditExportSaveJourney, AMovieThatCannotBePutWhereAskedIsKeptThroughTheNextStart) {
    const struct {
        const char* what;
        const char* folder;
        const char* reason;
        bool full;
    } cases[] = {
        {"the place's folder removed", "Stick", "its folder no longer exists", false},
        {"the place's disk full", "Full Disk", "the disk is full", true},
    };
    for (const auto& [what, folderName, reason, full] : cases) {
        SCOPED_TRACE(what);
        const JourneyHome home;
        const std::filesystem::path clip = home / "clip.mp4";
        vexel::testing::writeTestMovie(clip, {.width = 320, .height = 180, .frameCount = 60});
        const std::filesystem::path folder = home / folderName;
        std::filesystem::create_directories(folder);
        std::optional<PrivateMount> disk;
        if (full) {
            // One page: any movie is larger.
            disk.emplace(PrivateMount::smallDisk(folder, 4096));
            if (!disk->mounted()) {
                std::printf("%s: skipped, this process may not mount: %s\n", what,
                            std::strerror(errno));
                continue;
            }
        }
        const std::filesystem::path place = folder / "film.mp4";

        ChildSession session(placelessExportSessionStep,
                             {argument(clip), argument(place),
                              QString::fromLatin1(full ? "keep-folder" : "remove-folder")},
                             home.environment());
        const std::optional<QString> told =
            session.waitForLineStartingWith(QString::fromLatin1(exportNotSaved));
        ASSERT_TRUE(told) << "the session did not say that the video was not saved";
        const std::string sentence = told->toStdString();
        const std::string opening =
            std::string("The video was not saved to \u201cfilm.mp4\u201d: ") + reason + ". ";
        EXPECT_TRUE(sentence.starts_with(opening)) << sentence;
        const std::string keptAt = "It is kept at ";
        const std::string closing = "; choose another place for it.";
        const std::size_t begin = sentence.find(keptAt);
        ASSERT_NE(begin, std::string::npos) << sentence;
        ASSERT_TRUE(sentence.ends_with(closing)) << sentence;
        const std::filesystem::path kept = sentence.substr(
            begin + keptAt.size(), sentence.size() - closing.size() - begin - keptAt.size());
        const std::optional<QString> keptLine =
            session.waitForLineStartingWith(QString::fromLatin1(exportKept));
        ASSERT_TRUE(keptLine);
        EXPECT_EQ(keptLine->toStdString(), "The video is kept at " + kept.string() + ".");
        EXPECT_TRUE(session.succeeds()) << "the session's checks failed";
        if (full) {
            EXPECT_TRUE(std::filesystem::is_empty(folder)) << "a partial copy was left on the disk";
        }

        ChildSession later(laterStartSessionStep, {}, home.environment());
        const std::optional<QString> count =
            later.waitForLineStartingWith(QString::fromLatin1(chatCount));
        ASSERT_TRUE(count) << "the later start did not tell what its chat shows";
        EXPECT_EQ(*count, QStringLiteral("1"));
        const std::optional<QString> notice =
            later.waitForLineStartingWith(QString::fromLatin1(chatSays));
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->toStdString(), "An exported video that was not saved is kept in " +
                                             kept.parent_path().string() +
                                             ". Move it where you want it, or remove it.");
        EXPECT_TRUE(later.succeeds()) << "the later session's checks failed";
        ASSERT_TRUE(std::filesystem::is_regular_file(kept)) << kept << " went at the next start";
        EXPECT_NEAR(media::Asset::load(kept).duration.seconds(), 2.0, 0.05);
    }
}

} // namespace

} // namespace vexel::journeys
