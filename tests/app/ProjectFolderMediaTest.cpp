#include "app/AppHarness.h"
#include "app/screenshots/ScreenGrab.h"
#include "data/media/DecodeGate.h"
#include "data/media/FFmpegMediaLoaderError.h"
#include "data/media/ManyPhotos.h"
#include "data/persistence/ProjectPersistenceService.h"
#include "platform/media/AssetReader.h"
#include "presentation/helpers/TimeFormatting.h"
#include "presentation/support/Pointer.h"
#include "presentation/support/Screenshot.h"
#include "presentation/views/banner/ErrorBannerView.h"
#include "presentation/views/preview/TransportBar.h"
#include "presentation/views/shell/MainWindowCommands.h"
#include "presentation/views/timeline/DraggableClipBar.h"
#include "presentation/views/timeline/TimelineContentView.h"
#include "presentation/views/timeline/TimelinePanel.h"
#include "presentation/views/timeline/TimelinePlayhead.h"
#include "presentation/views/timeline/TimelineRuler.h"
#include "presentation/views/timeline/TrackLanesView.h"
#include "support/Fifo.h"
#include "support/FileContents.h"
#include "support/ForeignMedia.h"
#include "support/ForeignSamples.h"
#include "support/ImageFileWriter.h"
#include "support/RunEventsUntil.h"
#include "support/WaitForWindow.h"
#include "support/media/ForeignClips.h"
#include "support/media/MovieMaker.h"
#include "support/media/TemporaryFolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace vexel;
using namespace vexel::test;

namespace {

void writeMovie(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    vexel::testing::TestMovie movie;
    movie.frameCount = 30;
    vexel::testing::writeTestMovie(file, movie);
}

// Presses the keys over the window and waits for the command they started.
void press(AppHarness& app, int key, Qt::KeyboardModifiers modifiers) {
    MainWindow& window = app.app->window();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(vexel::testing::waitForWindowActive(&window));
    const std::optional<TaskHandle> before = window.commands().lastTask();
    QTest::keyClick(&window, static_cast<Qt::Key>(key), modifiers);
    settle();
    const std::optional<TaskHandle>& started = window.commands().lastTask();
    ASSERT_TRUE(started && started != before) << "the keys started nothing";
    awaitTask(started->finished());
    settle();
}

// Adds the movie through the window's file panel, as the user picks it.
void addThroughPanel(AppHarness& app, const std::filesystem::path& movie) {
    writeMovie(movie);
    app.dialogs->answerPanel({movie});
    app.app->window().commands().action(WindowCommand::openFilePicker).trigger();
    settle();
    awaitTask(app.app->window().commands().lastTask()->finished());
    settle();
}

TEST(ProjectFolderMediaTest,
     SavingCopiesTheMediaOnceGoesOnOnceTheOriginalsAreGoneAndSavingOverLeavesOneCopy) {
    AppHarness app;
    app.launch();
    MainViewModel& document = app.graph().mainViewModel();
    addThroughPanel(app, app.root / "media" / "clip.mp4");
    ASSERT_EQ(app.graph().timelineViewModel().project().videoClips().size(), 1u);

    const std::filesystem::path folder = app.root / "Film.vexel";
    app.dialogs->answerPanel({folder});
    press(app, Qt::Key_S, Qt::ControlModifier);
    press(app, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(namesIn(folder / "assets").size(), 1u);
    EXPECT_FALSE(document.isDirty());

    // The picked file and its staged copy go: the folder's own copy serves.
    std::filesystem::remove_all(app.root / "media");
    std::filesystem::remove_all(app.stagingFolder());
    app.edit(addTitle(3));
    press(app, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(document.isDirty());
    EXPECT_EQ(namesIn(folder / "assets").size(), 1u);
    EXPECT_TRUE(app.graph().errorBannerViewModel().errorHistory().empty());
    EXPECT_EQ(app.dialogs->panels().size(), 2u);
    EXPECT_EQ(ProjectPersistenceService().load(folder), app.graph().timelineViewModel().project());

    // Saved as another folder, edited, and saved as the first again, over
    // it, and back, and last through a link to it: each folder replaced
    // holds the one copy its project uses, however often it is saved over,
    // and however it is reached.
    const std::filesystem::path copy = app.root / "Copy.vexel";
    const std::filesystem::path link = app.root / "Link.vexel";
    std::filesystem::create_symlink(folder, link);
    double titleAt = 3;
    for (const std::filesystem::path& place : {copy, folder, copy, folder, link}) {
        SCOPED_TRACE(place.filename());
        app.edit(addTitle(titleAt += 3));
        if (std::filesystem::exists(place)) {
            app.dialogs->answerAlert("Replace");
        }
        app.dialogs->answerPanel({place});
        press(app, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(document.currentProjectURL(), place);
        EXPECT_FALSE(document.isDirty());
        const Project saved = ProjectPersistenceService().load(place);
        EXPECT_EQ(saved, app.graph().timelineViewModel().project());
        ASSERT_EQ(saved.videoClips().size(), 1u);
        EXPECT_EQ(namesIn(place / "assets"),
                  std::vector{saved.videoClips()[0].assetURL->filename().string()});
    }
    EXPECT_EQ(app.dialogs->alerts().size(), 4u);
    EXPECT_TRUE(app.graph().errorBannerViewModel().errorHistory().empty());
}

// Save As where a clip's media can no longer be copied leaves the chosen
// place unmade and the document where it was, and says which clip and why;
// Save then writes where the document is, and what it saved is not offered
// for recovery after a crash.
TEST(ProjectFolderMediaTest, AFailedSaveAsChangesNothingAndSavedWorkIsNotRecoveredAfterACrash) {
    AppHarness app;
    app.launch();
    MainViewModel& document = app.graph().mainViewModel();
    addThroughPanel(app, app.root / "media" / "clip.mp4");
    const std::filesystem::path film = app.root / "Film.vexel";
    app.dialogs->answerPanel({film});
    press(app, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(document.currentProjectURL(), film);

    addThroughPanel(app, app.root / "media" / "take.mp4");
    const std::vector<Clip> clips = app.graph().timelineViewModel().project().videoClips();
    ASSERT_EQ(clips.size(), 2u);
    std::filesystem::remove(*clips[1].assetURL);
    const std::filesystem::path copy = app.root / "Copy.vexel";
    app.dialogs->answerPanel({copy});
    press(app, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_EQ(document.currentProjectURL(), film);
    EXPECT_TRUE(document.isDirty());
    ErrorBannerView* banner = app.app->window().findChild<ErrorBannerView*>();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->messageText().toStdString(),
              "Failed to save project \u201CCopy.vexel\u201D: cannot copy the media of "
              "\u201Ctake.mp4\u201D: the file is missing");

    QTest::keyClick(&app.app->window(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    ASSERT_EQ(app.graph().timelineViewModel().project().videoClips().size(), 1u);
    const std::size_t panelsAsked = app.dialogs->panels().size();
    press(app, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(app.dialogs->panels().size(), panelsAsked);
    EXPECT_FALSE(document.isDirty());
    EXPECT_EQ(ProjectPersistenceService().load(film), app.graph().timelineViewModel().project());

    // Long after the last edit, the saved work is on disk only in its folder.
    app.time->advance(app.environment().autoSaveDebounce);
    settle();
    EXPECT_FALSE(app.autoSave()->exists());
    app.crash();
    app.launch();
    EXPECT_TRUE(app.dialogs->alerts().empty());
}

TEST(ProjectFolderMediaTest, AReceivedFolderOpensWithoutReachingOutAndNamesTheClipsItCannotPlay) {
    AppHarness app;
    const std::filesystem::path folder = app.root / "Received.vexel";
    const std::filesystem::path notes = app.root / "private" / "notes.txt";
    writeFile(notes, "the user's own notes");
    writeMovie(folder / "assets" / "good.mp4");
    std::filesystem::create_symlink(notes, folder / "assets" / "notes.mov");
    Fifo pipe(folder / "assets" / "pipe.mp4");
    Project received = Project::makeNew();
    Track video{Uuid::random(), TrackType::video, "Video 1", {}};
    for (const char* name : {"good.mp4", "notes.mov", "pipe.mp4"}) {
        Clip clip;
        clip.id = Uuid::random();
        clip.assetName = name;
        clip.assetURL = folder / "assets" / name;
        clip.trackType = TrackType::video;
        clip.timeRange = {static_cast<double>(video.clips.size()), 1};
        video.clips.push_back(clip);
    }
    received.tracks.push_back(video);
    ProjectPersistenceService().save(received, folder);

    // Opened from the command line, as a file manager would.
    app.launch(folder);
    MainWindow& window = app.app->window();
    ErrorBannerView* banner = window.findChild<ErrorBannerView*>();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->messageText().toStdString(),
              "Cannot use the media of 2 clips: \u201Cnotes.mov\u201D, \u201Cpipe.mp4\u201D");
    EXPECT_EQ(banner->detailLabel()->text().toStdString(),
              "\u201Cnotes.mov\u201D: the file lies outside the project folder\n"
              "\u201Cpipe.mp4\u201D: not a regular file");
    EXPECT_EQ(app.graph().mainViewModel().currentProjectURL(), folder);

    // The preview is built from what can be played, and the pipe is never opened.
    TimelineViewModel& timeline = app.graph().timelineViewModel();
    EXPECT_FALSE(timeline.project().videoClips()[1].assetURL);
    PreviewViewModel& preview = app.graph().previewViewModel();
    awaitTask(preview.loadProject(timeline.project()).finished());
    EXPECT_TRUE(preview.hasContent());

    // The assistant's add_clip of the pipe fails at once, and the next edit lands.
    EditCommand::AddClip addPipe;
    addPipe.assetName = (folder / "assets" / "pipe.mp4").string();
    addPipe.at = 10;
    EXPECT_THROW(awaitTask(timeline.executeCommands({addPipe})), FFmpegMediaLoaderError);
    app.edit(addTitle(20));
    EXPECT_EQ(timeline.project().textClips().size(), 1u);
    EXPECT_FALSE(pipe.openedToRead());

    // Another, whose "assets" leads to the user's own folder, opened from the
    // panel: nothing there is tidied away, however much it looks like what a
    // killed save leaves.
    const std::filesystem::path linked = app.root / "Linked.vexel";
    ProjectPersistenceService().save(Project::makeNew(), linked);
    std::filesystem::remove(linked / "assets");
    std::filesystem::create_symlink(notes.parent_path(), linked / "assets");
    const std::filesystem::path draft = notes.parent_path() / ".draft.mov.tmp-1A2B3C4D";
    writeFile(draft, "the user's own draft");
    app.dialogs->answerAlert("Don't Save");
    app.dialogs->answerPanel({linked});
    press(app, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(app.graph().mainViewModel().currentProjectURL(), linked);
    EXPECT_EQ(readFile(draft), "the user's own draft");
}

std::string lastChatMessage(AppHarness& app) {
    const std::vector<ChatMessage>& messages =
        app.graph().instructionViewModel().chatHistory().messages();
    return messages.empty() ? std::string() : messages.back().content();
}

// Exports with the window's keys and waits for what the chat says of it.
void exportWithKeys(AppHarness& app) {
    MainWindow& window = app.app->window();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(vexel::testing::waitForWindowActive(&window));
    InstructionViewModel& instructions = app.graph().instructionViewModel();
    const std::size_t said = instructions.chatHistory().messages().size();
    QTest::keyClick(&window, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(vexel::testing::runEventsUntil([&] {
        return !instructions.currentTask() && instructions.chatHistory().messages().size() > said;
    })) << "the keys started no export, or it said nothing";
    settle();
}

// A project of one video track (or a track of another `type`): a clip of
// each file of `media` named, one second each, one after the other.
Project filmOf(const std::filesystem::path& media, const std::vector<std::string>& names,
               TrackType type = TrackType::video) {
    Project project = Project::makeNew();
    Track video{Uuid::random(), type, std::string(baseWord(type)) + " 1", {}};
    for (const std::string& name : names) {
        Clip clip;
        clip.id = Uuid::random();
        clip.assetName = name;
        clip.assetURL = media / name;
        clip.trackType = type;
        clip.timeRange = {static_cast<double>(video.clips.size()), 1};
        video.clips.push_back(clip);
    }
    project.tracks.insert(project.tracks.begin(), video);
    return project;
}

// Opens the folder as a file manager would, with no tutorial over the
// window, and brings the window to the front.
void launchInFront(AppHarness& app, const std::filesystem::path& folder) {
    app.launch(folder);
    app.graph().tutorialState().setCurrentStep(std::nullopt);
    MainWindow& window = app.app->window();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(vexel::testing::waitForWindowActive(&window));
}

// The same, once the preview has loaded; the window.
MainWindow& openInFront(AppHarness& app, const std::filesystem::path& folder) {
    launchInFront(app, folder);
    app.awaitPreview();
    return app.app->window();
}

// Types `path` into the name field of Qt's own panel and presses Return, as
// a person answers it.
void answerPanel(QFileDialog& panel, const std::filesystem::path& path) {
    auto* name = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    // At once: typed key by key, the completer's list would take the Return.
    name->setText(QFile::decodeName(path.c_str()));
    QTest::keyClick(name, Qt::Key_Return);
    settle();
}

// Save As with the keys, the window's own panel answered with `folder`, and
// its question answered Replace where the folder holds a project; returns
// once the save has ended.
void saveAsThroughPanel(AppHarness& app, const std::filesystem::path& folder) {
    MainWindow& window = app.app->window();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(vexel::testing::waitForWindowActive(&window));
    const bool over = std::filesystem::exists(folder);
    const std::optional<TaskHandle> before = window.commands().lastTask();
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QFileDialog* panel = waitForFilePanel(QStringLiteral("Save Project As"));
    ASSERT_NE(panel, nullptr);
    ASSERT_NO_FATAL_FAILURE(answerPanel(*panel, folder));
    if (over) {
        QMessageBox* question = waitForQuestion();
        ASSERT_NE(question, nullptr);
        QAbstractButton* replace = buttonNamed(*question, QStringLiteral("Replace"));
        ASSERT_NE(replace, nullptr);
        QTest::mouseClick(replace, Qt::LeftButton);
    }
    ASSERT_TRUE(vexel::testing::runEventsUntil([&] {
        const std::optional<TaskHandle>& last = window.commands().lastTask();
        return last && last != before && last->isFinished();
    })) << "the save did not end";
    settle();
    EXPECT_EQ(app.graph().mainViewModel().currentProjectURL(), folder);
    EXPECT_FALSE(app.graph().mainViewModel().isDirty());
}

// `frames` numbered pictures (paintFrameNumber, from `first` on) at 25 a
// second, with as much sound.
void writeNumberedMovie(const std::filesystem::path& file, int frames, int first) {
    std::filesystem::create_directories(file.parent_path());
    vexel::testing::ForeignVideo video =
        vexel::testing::foreignPicture("libx264", frames, 160, 96, vexel::testing::quickX264());
    video.paint = [first](int index, std::uint8_t* bgra, int stride, int width, int height) {
        vexel::testing::paintFrameNumber(first + index, bgra, stride, width, height);
    };
    vexel::testing::writeForeignMedia(file, {.container = "mp4",
                                             .video = video,
                                             .audio = vexel::testing::ForeignAudio{
                                                 .sampleRate = 44100, .seconds = frames / 25.0}});
}

// The number painted into each picture of the movie, in order; -1 where
// none is.
std::vector<int> paintedNumbers(const std::filesystem::path& movie) {
    const media::Asset asset = media::Asset::load(movie);
    media::AssetReader reader(asset, *asset.firstTrack(media::MediaType::video));
    EXPECT_TRUE(reader.startReading());
    std::vector<int> numbers;
    while (std::optional<media::VideoFrame> frame = reader.copyNextVideoFrame()) {
        numbers.push_back(vexel::testing::paintedFrameNumber(frame->buffer));
    }
    return numbers;
}

// The names in the folder's "assets" that its project names.
std::vector<std::string> namedCopies(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const Track& track : ProjectPersistenceService().load(folder).tracks) {
        for (const Clip& clip : track.clips) {
            if (clip.assetURL && clip.assetURL->parent_path() == folder / "assets") {
                names.insert(clip.assetURL->filename().string());
            }
        }
    }
    return {names.begin(), names.end()};
}

// The window's own panels throughout. Saved as through a link to its own
// folder, a project copies nothing again and removes nothing. An export
// under way while the project is saved as elsewhere and then back over its
// folder, answering Replace: the copies the folder's project no longer names
// stay while the export reads them (it opens each as its timeline reaches
// it) and the preview still shows them, the movie comes out whole, and they
// go once both are done with them.
TEST(ProjectFolderMediaTest, SavingOverTheFolderOfAnExportUnderWayLeavesItsMediaUntilItIsWhole) {
    vexel::testing::TemporaryFolder user;
    std::filesystem::create_directories(user / "home");
    vexel::testing::ScopedEnvironment home{"HOME", (user / "home").string()};
    vexel::testing::ScopedEnvironment config{"XDG_CONFIG_HOME", (user / "config").string()};
    AppHarness app;
    const std::filesystem::path media = app.root / "media";
    writeNumberedMovie(media / "a.mp4", 50, 0);
    writeNumberedMovie(media / "b.mp4", 25, 500);
    Project film = Project::makeNew();
    Track video{Uuid::random(), TrackType::video, "Video 1", {}};
    for (const auto& [name, start, offset] :
         {std::tuple{"a.mp4", 0.0, 0.0}, std::tuple{"b.mp4", 1.0, 0.0},
          std::tuple{"a.mp4", 2.0, 1.0}}) {
        Clip clip = vexel::testing::clipOf(TrackType::video, start, 1, media / name);
        clip.sourceOffset = offset;
        video.clips.push_back(clip);
    }
    film.tracks.insert(film.tracks.begin(), video);
    const std::filesystem::path folder = app.root / "Q.vexel";
    ProjectPersistenceService().save(film, folder);
    app.scriptDialogs = false;
    ASSERT_NO_FATAL_FAILURE(launchInFront(app, folder));
    app.awaitPreview();
    TimelineViewModel& timeline = app.graph().timelineViewModel();
    const auto opened = sizesIn(folder / "assets");
    ASSERT_EQ(opened.size(), 2u);

    const std::filesystem::path link = app.root / "Link.vexel";
    std::filesystem::create_symlink(folder, link);
    ASSERT_NO_FATAL_FAILURE(saveAsThroughPanel(app, link));
    EXPECT_EQ(sizesIn(folder / "assets"), opened) << "copied again, or removed";
    EXPECT_EQ(ProjectPersistenceService().load(link), timeline.project());

    // A photo added last, which the preview has not looked at yet: the
    // export's first look at it holds the export before it reads a movie.
    const std::filesystem::path photo = app.root / "photos" / "beach.jpg";
    std::filesystem::create_directories(photo.parent_path());
    vexel::testing::writeImageFile(photo, media::PixelBuffer::create(64, 48),
                                   vexel::testing::ImageFileFormat::jpeg);
    EditCommand::AddClip addPhoto;
    addPhoto.assetName = photo.string();
    addPhoto.trackType = TrackType::image;
    addPhoto.at = 3;
    app.edit(addPhoto);
    ASSERT_EQ(timeline.project().imageClips().size(), 1u);
    app.edit(EditCommand::Trim{timeline.project().imageClips()[0].id, 0, 1});
    const double end = timeline.project().endTime();
    ASSERT_EQ(end, 4);
    // The decodes are held on other threads, which wake nothing here.
    QTimer polling;
    polling.start(5);
    std::optional<vexel::testing::DecodeGate> gate(
        std::in_place, app.graph().previewViewModel().pictureVerdicts());
    MainWindow& window = app.app->window();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(vexel::testing::waitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(vexel::testing::runEventsUntil([&] { return gate->held() > 0; }))
        << "the export looked at no photo: " << lastChatMessage(app);

    const std::vector<Clip> exported = timeline.project().videoClips();
    ASSERT_NO_FATAL_FAILURE(saveAsThroughPanel(app, app.root / "R.vexel"));
    ASSERT_NO_FATAL_FAILURE(saveAsThroughPanel(app, folder));
    for (const Clip& clip : exported) {
        EXPECT_TRUE(std::filesystem::exists(*clip.assetURL))
            << *clip.assetURL << " went while the export was to read it";
    }
    gate->open();
    const ExportCoordinator& exports = app.graph().instructionViewModel().exportCoordinator();
    ASSERT_TRUE(vexel::testing::runEventsUntil([&] {
        return exports.exportSaveRequest() || lastChatMessage(app).starts_with("Export failed");
    }));
    ASSERT_TRUE(exports.exportSaveRequest()) << lastChatMessage(app);
    QFileDialog* panel = waitForFilePanel(QStringLiteral("Save Exported Video"));
    ASSERT_NE(panel, nullptr);
    const std::filesystem::path movie = app.root / "film.mov";
    ASSERT_NO_FATAL_FAILURE(answerPanel(*panel, movie));
    ASSERT_TRUE(vexel::testing::runEventsUntil([&] {
        return lastChatMessage(app) == "Exported video to film.mov";
    })) << lastChatMessage(app);

    // Every frame, each clip's pictures in its place, and the photo after.
    EXPECT_NEAR(media::Asset::load(movie).duration.seconds(), end, 0.05);
    const std::vector<int> numbers = paintedNumbers(movie);
    ASSERT_EQ(numbers.size(), static_cast<std::size_t>(std::lround(end * 30)));
    for (int k = 0; k < 90; ++k) {
        // The source picture shown at k / 30 s of each 1 s clip.
        const int expected = (k < 30 ? 0 : k < 60 ? 500 : 25) + 5 * (k % 30) / 6;
        ASSERT_NEAR(numbers[static_cast<std::size_t>(k)], expected, 1) << "frame " << k;
    }

    // The preview, rebuilt on the copies, lets the old ones go too.
    app.awaitPreview();
    EXPECT_TRUE(vexel::testing::runEventsUntil([&] {
        return namesIn(folder / "assets") == namedCopies(folder);
    })) << "the copies no project names stayed";
    EXPECT_EQ(namedCopies(folder).size(), 3u);
    EXPECT_TRUE(app.graph().errorBannerViewModel().errorHistory().empty());
}

// A clip's file deleted while its project is open: the preview that comes
// upon it says so at once and once, plays the rest, and leaves the project as
// it was; an export refuses to pass for the project without it, naming it and
// why. A clip the opening already named is not named again.
TEST(ProjectFolderMediaTest, MediaGoneWhileOpenIsNamedOnceTheRestPlaysAndAnExportSaysWhy) {
    AppHarness app;
    const std::filesystem::path media = app.root / "media";
    writeMovie(media / "good.mp4");
    writeMovie(media / "gone.mp4");
    // As a camera writes it, through FFmpeg's own encoders.
    const std::filesystem::path camera = media / "doomed.mp4";
    vexel::testing::writeForeignMedia(camera,
                                      {.container = "mp4",
                                       .video = vexel::testing::ForeignVideo{.frameCount = 25},
                                       .audio = vexel::testing::ForeignAudio{.seconds = 1}});
    const std::filesystem::path folder = app.root / "Doomed.vexel";
    ProjectPersistenceService().save(
        filmOf(media, {"good.mp4", "doomed.mp4", "good.mp4", "gone.mp4"}), folder);
    std::filesystem::remove(folder / "assets" / "gone.mp4");

    ASSERT_NO_FATAL_FAILURE(launchInFront(app, folder));
    MainWindow& window = app.app->window();
    ErrorBannerView& banner = *window.findChild<ErrorBannerView*>();
    const ErrorBannerViewModel& errors = app.graph().errorBannerViewModel();
    EXPECT_EQ(banner.messageText().toStdString(), "Cannot use the media of \u201Cgone.mp4\u201D");
    app.awaitPreview();
    PreviewViewModel& preview = app.graph().previewViewModel();
    ASSERT_TRUE(preview.hasContent());
    EXPECT_EQ(errors.errorHistory().size(), 1u)
        << "the preview named the clip opened without media";
    TimelineViewModel& timeline = app.graph().timelineViewModel();
    const std::vector<Clip> clips = timeline.project().videoClips();
    ASSERT_EQ(clips[1].assetURL, folder / "assets" / "doomed.mp4");

    // Gone, and the ruler clicked over it: the banner names it at once, the
    // clock not moved.
    std::filesystem::remove(*clips[1].assetURL);
    std::filesystem::remove(camera);
    TimelineRuler& ruler = *window.findChild<TimelinePanel*>()->content()->ruler();
    const auto onRuler = [&](double seconds) {
        return QPoint(static_cast<int>(seconds / ruler.displayDuration() * ruler.width()),
                      ruler.height() / 2);
    };
    Pointer pointer(ruler);
    const std::optional<TaskHandle> loadedBefore = preview.loadingTask();
    pointer.click(onRuler(1.5));
    ASSERT_TRUE(vexel::testing::runEventsUntil([&] { return errors.errorHistory().size() == 2; }))
        << "nothing said the media went";
    EXPECT_EQ(banner.messageText().toStdString(), "The media of \u201Cdoomed.mp4\u201D is missing");
    EXPECT_EQ(errors.currentError()->category, ErrorCategory::fileImport);
    saveScreenshot(window, "preview-media-gone-named.png");

    // Rebuilt without it, the preview goes over its place and plays on past
    // it, and says nothing more.
    ASSERT_TRUE(vexel::testing::runEventsUntil([&] {
        return preview.loadingTask() != loadedBefore && preview.loadingTask()->isFinished();
    })) << "the preview was not rebuilt";
    settle();
    for (const double seconds : {1.2, 1.8, 1.5, 0.8}) {
        pointer.click(onRuler(seconds));
        settle();
    }
    QTest::keyClick(&window, Qt::Key_Space);
    // The player's own time: the playhead follows it on the injected clock.
    const auto played = [&] { return preview.player().currentTime().seconds(); };
    EXPECT_TRUE(vexel::testing::runEventsUntil([&] { return played() >= 2.2; }))
        << "playback stopped at " << played() << " s";
    QTest::keyClick(&window, Qt::Key_Space);
    EXPECT_FALSE(preview.player().error().has_value());
    EXPECT_EQ(errors.errorHistory().size(), 2u) << "the clip was named again";
    EXPECT_EQ(timeline.project().videoClips(), clips) << "the project changed";
    EXPECT_FALSE(app.graph().mainViewModel().isDirty());
    app.edit(addTitle(5));
    app.awaitPreview();
    EXPECT_EQ(errors.errorHistory().size(), 2u) << "a rebuild named the clip again";

    // An export refuses, naming the clips and why; the banner, which said so
    // already, says nothing new.
    exportWithKeys(app);
    EXPECT_EQ(lastChatMessage(app), "Export failed: the media of 2 clips is missing: "
                                    "\u201Cdoomed.mp4\u201D, \u201Cgone.mp4\u201D");
    EXPECT_EQ(errors.errorHistory().size(), 2u);
    EXPECT_TRUE(!std::filesystem::exists(app.exportFolder()) ||
                namesIn(app.exportFolder()).empty());

    // Back, seen by a rebuild, and gone again: the export is first to meet
    // it, and the banner names it once more.
    writeMovie(*clips[1].assetURL);
    app.edit(addTitle(8));
    app.awaitPreview();
    EXPECT_EQ(errors.errorHistory().size(), 2u);
    std::filesystem::remove(*clips[1].assetURL);
    exportWithKeys(app);
    EXPECT_EQ(lastChatMessage(app), "Export failed: the media of 2 clips is missing: "
                                    "\u201Cdoomed.mp4\u201D, \u201Cgone.mp4\u201D");
    ASSERT_EQ(errors.errorHistory().size(), 3u);
    EXPECT_EQ(errors.currentError()->message, "The media of \u201Cdoomed.mp4\u201D is missing");
    EXPECT_EQ(timeline.project().videoClips(), clips);

    // Back and seen once more, gone again, and the folder opened anew: its
    // opening names what it cannot use, and the preview does not repeat it.
    writeMovie(*clips[1].assetURL);
    app.edit(addTitle(11));
    app.awaitPreview();
    std::filesystem::remove(*clips[1].assetURL);
    app.dialogs->answerAlert("Don't Save");
    app.dialogs->answerPanel({folder});
    press(app, Qt::Key_O, Qt::ControlModifier);
    app.awaitPreview();
    ASSERT_EQ(errors.errorHistory().size(), 1u);
    EXPECT_EQ(errors.currentError()->message,
              "Cannot use the media of 2 clips: \u201Cdoomed.mp4\u201D, \u201Cgone.mp4\u201D");
}

// Whether a load of the preview begun after `before` ends.
bool rebuiltSince(const PreviewViewModel& preview, const std::optional<TaskHandle>& before) {
    return vexel::testing::runEventsUntil(
        [&] { return preview.loadingTask() != before && preview.loadingTask()->isFinished(); });
}

// Waits for the picture on show to be that of the frame near `seconds`.
void awaitFrameNear(const PreviewViewModel& preview, double seconds) {
    EXPECT_TRUE(vexel::testing::runEventsUntil([&] {
        const auto& frame = preview.player().currentVideoFrame();
        return frame && std::abs(frame->time.seconds() - seconds) < 0.05;
    })) << "no frame near "
        << seconds << " s";
    settle();
}

// The blue of the picture on show at the middle of its right half (at
// `across` of its width), which is pure blue in the test pictures and 0
// where nothing plays; its grey level on the left half (at 1/4); -1 without
// a picture.
int blueOnShow(const PreviewViewModel& preview, double across = 0.75) {
    const std::optional<media::VideoFrame>& frame = preview.player().currentVideoFrame();
    if (!frame || frame->buffer.isNull()) {
        return -1;
    }
    const media::PixelBuffer& picture = frame->buffer;
    return picture.row(picture.height() / 2)[4 * static_cast<int>(across * picture.width())];
}

// A clip's file taken away while its project is open, then put back: the
// preview, black over the clip once it has named it, shows the clip again at
// the next seek, play or return of the window to the front, and names it no
// more.
TEST(ProjectFolderMediaTest, MediaPutBackShowsAgainAtTheNextSeekPlayOrFocusWithoutAWord) {
    AppHarness app;
    const std::filesystem::path media = app.root / "media";
    writeMovie(media / "good.mp4");
    const vexel::testing::ForeignMedia camera{.container = "mp4",
                                              .video =
                                                  vexel::testing::ForeignVideo{.frameCount = 25},
                                              .audio = vexel::testing::ForeignAudio{.seconds = 1}};
    vexel::testing::writeForeignMedia(media / "camera.mp4", camera);
    const std::filesystem::path folder = app.root / "Camera.vexel";
    ProjectPersistenceService().save(filmOf(media, {"good.mp4", "camera.mp4", "good.mp4"}), folder);
    MainWindow& window = openInFront(app, folder);
    PreviewViewModel& preview = app.graph().previewViewModel();
    const ErrorBannerViewModel& errors = app.graph().errorBannerViewModel();
    const Project opened = app.graph().timelineViewModel().project();
    const std::filesystem::path file = *opened.videoClips()[1].assetURL;
    TimelineRuler& ruler = *window.findChild<TimelinePanel*>()->content()->ruler();
    Pointer pointer(ruler);
    // Clicks the ruler at `seconds` and waits for the frame there.
    const auto showAt = [&](double seconds) {
        pointer.click(QPoint(static_cast<int>(seconds / ruler.displayDuration() * ruler.width()),
                             ruler.height() / 2));
        awaitFrameNear(preview, seconds);
    };
    // Another window of the desktop, which the user goes to and comes back
    // from.
    QWidget elsewhere;

    enum class Way { seek, play, focus };
    for (const Way way : {Way::seek, Way::play, Way::focus}) {
        SCOPED_TRACE(static_cast<int>(way));
        // Gone, and the ruler clicked over it: named once, and, rebuilt
        // without it, the preview is black there.
        const std::size_t named = errors.errorHistory().size() + 1;
        std::filesystem::remove(file);
        std::optional<TaskHandle> before = preview.loadingTask();
        showAt(1.3);
        ASSERT_TRUE(vexel::testing::runEventsUntil([&] {
            return errors.errorHistory().size() == named;
        })) << "nothing said the media went";
        EXPECT_EQ(errors.currentError()->message, "The media of \u201Ccamera.mp4\u201D is missing");
        ASSERT_TRUE(rebuiltSince(preview, before)) << "the preview was not rebuilt without it";
        showAt(1.4);
        EXPECT_EQ(blueOnShow(preview), 0);

        // Back, as the camera wrote it.
        vexel::testing::writeForeignMedia(file, camera);
        before = preview.loadingTask();
        switch (way) {
        case Way::seek:
            showAt(1.5);
            break;
        case Way::play:
            QTest::keyClick(&window, Qt::Key_Space);
            break;
        case Way::focus:
            elsewhere.show();
            QApplication::setActiveWindow(&elsewhere);
            ASSERT_TRUE(vexel::testing::waitForWindowActive(&elsewhere));
            QApplication::setActiveWindow(&window);
            ASSERT_TRUE(vexel::testing::waitForWindowActive(&window));
            break;
        }
        ASSERT_TRUE(rebuiltSince(preview, before)) << "the preview was not rebuilt with it";
        if (way == Way::play) {
            EXPECT_TRUE(vexel::testing::runEventsUntil([&] { return preview.isPlaying(); }))
                << "it did not play on";
            QTest::keyClick(&window, Qt::Key_Space);
        }
        showAt(1.6);
        const double shown = preview.player().currentVideoFrame()->time.seconds();
        EXPECT_GT(blueOnShow(preview), 200) << "black at " << shown << " s";
        EXPECT_NEAR(blueOnShow(preview, 0.25),
                    vexel::testing::foreignFrameLevel(static_cast<int>((shown - 1) * 25 + 1e-6)),
                    3);
        EXPECT_EQ(errors.errorHistory().size(), named) << "the clip was named again";
    }
    EXPECT_EQ(app.graph().timelineViewModel().project(), opened);
    EXPECT_FALSE(app.graph().mainViewModel().isDirty());
}

// A clip's file rewritten shorter by another program while its project is
// open: at the next seek the preview shows what the file now holds, its last
// picture held over the rest of the clip, never a frame it held before, and
// names the clip; an export refuses it rather than pass a frozen picture in
// silence for the project; and the project opened anew names it at once.
TEST(ProjectFolderMediaTest, AFileCutShortWhileOpenShowsWhatItHoldsIsNamedAndRefusedByTheExport) {
    AppHarness app;
    const std::filesystem::path media = app.root / "media";
    writeMovie(media / "good.mp4");
    const auto talk = [](int seconds) {
        return vexel::testing::ForeignMedia{
            .container = "mp4",
            .video = vexel::testing::ForeignVideo{.frameCount = 25 * seconds},
            .audio = vexel::testing::ForeignAudio{.seconds = double(seconds)}};
    };
    vexel::testing::writeForeignMedia(media / "talk.mp4", talk(10));
    Project film = filmOf(media, {"good.mp4", "talk.mp4", "good.mp4"});
    film.tracks[0].clips[1].timeRange = {1, 10};
    film.tracks[0].clips[2].timeRange = {11, 1};
    const std::filesystem::path folder = app.root / "Talk.vexel";
    ProjectPersistenceService().save(film, folder);
    MainWindow& window = openInFront(app, folder);
    PreviewViewModel& preview = app.graph().previewViewModel();
    const ErrorBannerViewModel& errors = app.graph().errorBannerViewModel();
    EXPECT_TRUE(errors.errorHistory().empty());
    TimelineRuler& ruler = *window.findChild<TimelinePanel*>()->content()->ruler();
    Pointer pointer(ruler);
    const auto clickAt = [&](double seconds) {
        pointer.click(QPoint(static_cast<int>(seconds / ruler.displayDuration() * ruler.width()),
                             ruler.height() / 2));
    };
    // The source frame the picture on show paints, from its grey, near
    // `seconds` on the timeline.
    const auto shownNear = [&](double seconds) {
        awaitFrameNear(preview, seconds);
        return std::pair{preview.player().currentVideoFrame()->time.seconds(),
                         blueOnShow(preview, 0.25)};
    };
    clickAt(7);
    const auto [at, grey] = shownNear(7);
    EXPECT_NEAR(grey, vexel::testing::foreignFrameLevel(static_cast<int>((at - 1) * 25 + 1e-6)), 3);

    // Its first 5 s written under the same name, as an editor that saves
    // beside the file and renames leaves it.
    vexel::testing::writeForeignMedia(media / "half.mp4", talk(5));
    const std::filesystem::path file = *film.tracks[0].clips[1].assetURL;
    std::filesystem::rename(media / "half.mp4", folder / "assets" / "talk.mp4");
    const std::optional<TaskHandle> before = preview.loadingTask();
    clickAt(7.5);
    ASSERT_TRUE(rebuiltSince(preview, before)) << "the preview was not rebuilt from the file";
    clickAt(7);
    EXPECT_NEAR(shownNear(7).second, vexel::testing::foreignFrameLevel(124), 3);
    ASSERT_TRUE(vexel::testing::runEventsUntil([&] { return errors.errorHistory().size() == 1; }))
        << "nothing named the clip";
    EXPECT_EQ(errors.currentError()->message,
              "The media of \u201Ctalk.mp4\u201D ends before the clip's part of it");
    saveScreenshot(window, "preview-media-cut-short.png");

    exportWithKeys(app);
    EXPECT_EQ(lastChatMessage(app),
              "Export failed: the media of \u201Ctalk.mp4\u201D ends before the clip's part of it");
    EXPECT_TRUE(!std::filesystem::exists(app.exportFolder()) ||
                namesIn(app.exportFolder()).empty());
    EXPECT_EQ(errors.errorHistory().size(), 1u);

    app.dialogs->answerPanel({folder});
    press(app, Qt::Key_O, Qt::ControlModifier);
    app.awaitPreview();
    ASSERT_TRUE(vexel::testing::runEventsUntil([&] { return errors.errorHistory().size() == 1; }));
    EXPECT_EQ(errors.currentError()->message,
              "The media of \u201Ctalk.mp4\u201D ends before the clip's part of it");
}

// A clip's file replaced by another program, while its project is open, with
// one that holds nothing of the clip's kind: a movie's by a recording's sound
// alone or a text, a tone's by a movie without sound or a text. At the next
// seek or play the preview, black (or silent) over the clip, names it at once
// in the words the export refuses it with; the file put back plays again
// without a word; and the next start names it as it opens the project. A
// video without sound is a silent video, and exports with the tone as they
// are, without a word.
TEST(ProjectFolderMediaTest, AFileReplacedByOneWithoutPicturesIsNamedAtOnceAsTheExportNamesIt) {
    const vexel::testing::ForeignMedia camera{.container = "mp4",
                                              .video =
                                                  vexel::testing::ForeignVideo{.frameCount = 25},
                                              .audio = vexel::testing::ForeignAudio{.seconds = 1}};
    const vexel::testing::ForeignMedia soundOnly{
        .container = "wav",
        .audio = vexel::testing::ForeignAudio{.encoder = "pcm_s16le", .seconds = 3}};
    const vexel::testing::ForeignMedia pictureOnly{
        .container = "mp4", .video = vexel::testing::ForeignVideo{.frameCount = 75}};
    const std::string noPicture = "media of \u201Ccamera.mp4\u201D gives no picture that can be "
                                  "decoded";
    const std::string noSound = "media of \u201Ctone.wav\u201D gives no sound that can be decoded";
    // Where the user keeps the project, from one start of the editor to the next.
    const vexel::testing::TemporaryFolder documents;
    const std::filesystem::path folder = documents / "Replaced.vexel";
    {
        AppHarness app;
        const std::filesystem::path media = app.root / "media";
        writeMovie(media / "good.mp4");
        vexel::testing::writeForeignMedia(media / "camera.mp4", camera);
        vexel::testing::writeTestMovie(media / "silent.mp4", {.frameCount = 30, .hasAudio = false});
        vexel::testing::writeForeignMedia(media / "tone.wav", soundOnly);
        Project film = filmOf(media, {"good.mp4", "camera.mp4", "silent.mp4"});
        Clip tone;
        tone.id = Uuid::random();
        tone.assetName = "tone.wav";
        tone.assetURL = media / "tone.wav";
        tone.trackType = TrackType::audio;
        tone.timeRange = {0, 3};
        Track& sound = film.tracks.at(1);
        ASSERT_EQ(sound.name, "Audio 1");
        sound.clips.push_back(tone);
        ProjectPersistenceService().save(film, folder);
        MainWindow& window = openInFront(app, folder);
        PreviewViewModel& preview = app.graph().previewViewModel();
        const ErrorBannerViewModel& errors = app.graph().errorBannerViewModel();
        EXPECT_TRUE(errors.errorHistory().empty());
        app.dialogs->answerPanel({app.root / "film.mov"});
        exportWithKeys(app);
        EXPECT_EQ(lastChatMessage(app), "Exported video to film.mov");
        EXPECT_TRUE(errors.errorHistory().empty());
        TimelineRuler& ruler = *window.findChild<TimelinePanel*>()->content()->ruler();
        Pointer pointer(ruler);
        const auto showAt = [&](double seconds) {
            pointer.click(
                QPoint(static_cast<int>(seconds / ruler.displayDuration() * ruler.width()),
                       ruler.height() / 2));
            awaitFrameNear(preview, seconds);
        };
        // Written beside the clip's file and renamed over it, as an editor
        // that saves leaves it.
        const auto replaceWith = [&](const std::string& name, const auto& write) {
            const std::filesystem::path aside = app.root / "aside";
            write(aside);
            std::filesystem::rename(aside, folder / "assets" / name);
        };
        const auto writing = [](const vexel::testing::ForeignMedia& content) {
            return [content](const std::filesystem::path& to) {
                vexel::testing::writeForeignMedia(to, content);
            };
        };
        const auto text = [](const std::filesystem::path& to) {
            writeFile(to, "minutes of the meeting");
        };
        enum class Way { seek, play };
        const struct {
            const char* what;
            std::string file;
            std::function<void(const std::filesystem::path&)> write;
            Way way;
            std::string named;
            vexel::testing::ForeignMedia original;
        } replacements[] = {
            {"sound alone", "camera.mp4", writing(soundOnly), Way::seek, noPicture, camera},
            {"a text for a movie", "camera.mp4", text, Way::play, noPicture, camera},
            {"a movie without sound", "tone.wav", writing(pictureOnly), Way::seek, noSound,
             soundOnly},
            {"a text for a tone", "tone.wav", text, Way::play, noSound, soundOnly},
        };
        std::size_t said = 0;
        for (const auto& replacement : replacements) {
            SCOPED_TRACE(replacement.what);
            const bool picture = replacement.file == "camera.mp4";
            showAt(1.5);
            ASSERT_GT(blueOnShow(preview), 200);
            replaceWith(replacement.file, replacement.write);
            std::optional<TaskHandle> before = preview.loadingTask();
            if (replacement.way == Way::seek) {
                pointer.click(
                    QPoint(static_cast<int>(1.4 / ruler.displayDuration() * ruler.width()),
                           ruler.height() / 2));
            } else {
                QTest::keyClick(&window, Qt::Key_Space);
            }
            ASSERT_TRUE(rebuiltSince(preview, before)) << "the preview was not rebuilt";
            ASSERT_TRUE(vexel::testing::runEventsUntil([&] {
                return errors.errorHistory().size() == said + 1;
            })) << "nothing named the clip";
            ++said;
            EXPECT_EQ(errors.currentError()->message, "The " + replacement.named);
            EXPECT_EQ(errors.currentError()->category, ErrorCategory::fileImport);
            if (replacement.way == Way::play) {
                // Rebuilt, it plays on, to the end of the project if not
                // paused: the Space pauses it once it plays, as the user sees
                // it play (before, it would play it again).
                ASSERT_TRUE(vexel::testing::runEventsUntil([&] {
                    return preview.isPlaying() || preview.player().timeControlStatus() ==
                                                      playback::TimeControlStatus::paused;
                })) << "it did not play on";
                if (preview.isPlaying()) {
                    QTest::keyClick(&window, Qt::Key_Space);
                }
                ASSERT_TRUE(vexel::testing::runEventsUntil([&] {
                    return preview.player().timeControlStatus() ==
                           playback::TimeControlStatus::paused;
                })) << "it did not pause";
                settle();
            }
            showAt(1.6);
            if (picture) {
                EXPECT_EQ(blueOnShow(preview), 0) << "a picture where the file has none";
            } else {
                EXPECT_GT(blueOnShow(preview), 200) << "the sound's file took the picture";
            }
            if (replacement.way == Way::seek && picture) {
                saveScreenshot(window, "preview-media-without-pictures-named.png");
            }

            exportWithKeys(app);
            EXPECT_EQ(lastChatMessage(app), "Export failed: the " + replacement.named);
            EXPECT_EQ(errors.errorHistory().size(), said) << "the export named it again";
            EXPECT_TRUE(!std::filesystem::exists(app.exportFolder()) ||
                        namesIn(app.exportFolder()).empty());

            // The file back: played again at the next seek, and named no more.
            replaceWith(replacement.file, writing(replacement.original));
            before = preview.loadingTask();
            showAt(1.5);
            ASSERT_TRUE(rebuiltSince(preview, before)) << "the preview was not rebuilt";
            showAt(1.6);
            EXPECT_GT(blueOnShow(preview), 200) << "black where the movie is back";
            EXPECT_EQ(errors.errorHistory().size(), said) << "the clip was named again";
        }
        EXPECT_FALSE(app.graph().mainViewModel().isDirty());
        replaceWith("camera.mp4", writing(soundOnly));
        replaceWith("tone.wav", text);
    }

    // The next start, with the sound still in the movie's place and a text
    // in the tone's.
    AppHarness app;
    openInFront(app, folder);
    const ErrorBannerViewModel& errors = app.graph().errorBannerViewModel();
    ASSERT_TRUE(vexel::testing::runEventsUntil([&] { return errors.errorHistory().size() == 1; }))
        << "nothing named the clips";
    EXPECT_EQ(errors.currentError()->message,
              "The media of 2 clips cannot be read: \u201Ccamera.mp4\u201D, \u201Ctone.wav\u201D");
    EXPECT_EQ(errors.currentError()->detail,
              "\u201Ccamera.mp4\u201D: no picture can be decoded from the file\n"
              "\u201Ctone.wav\u201D: no sound can be decoded from the file");
}

// A clip's file moved away while its project is open, whether the clip is the
// only one or follows another: the ruler clicked and dragged over it puts the
// playhead, and the time shown, where the pointer is, and they stay there as
// the preview is rebuilt without the clip, and after the next edit's rebuild.
TEST(ProjectFolderMediaTest, ThePlayheadGoesWhereTheRulerIsClickedOverMediaMovedAway) {
    struct Case {
        std::string name;
        // A readable clip before the one that goes, over 0 ... lead; none
        // when 0.
        double lead;
        // Where the ruler is clicked, then dragged through, over the clip.
        double clicked;
        std::vector<double> dragged;
    };
    const std::vector<Case> cases{{"alone", 0, 5.5, {2.5, 6.5, 4.5}},
                                  {"after-another", 4, 7.5, {5.5, 9.5, 8.5}}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        AppHarness app;
        const std::filesystem::path media = app.root / "media";
        std::filesystem::create_directories(media);
        Project project = Project::makeNew();
        Track video{Uuid::random(), TrackType::video, "Video 1", {}};
        const auto addClip = [&](const std::string& name, TimeRange range) {
            vexel::testing::writeTestMovie(media / name,
                                           {.frameCount = static_cast<int>(range.duration * 30)});
            Clip clip;
            clip.id = Uuid::random();
            clip.assetName = name;
            clip.assetURL = media / name;
            clip.trackType = TrackType::video;
            clip.timeRange = range;
            video.clips.push_back(clip);
        };
        if (row.lead > 0) {
            addClip("lead.mp4", {0, row.lead});
        }
        addClip("moved.mp4", {row.lead, 6});
        project.tracks.insert(project.tracks.begin(), video);
        const std::filesystem::path folder = app.root / "Moved.vexel";
        ProjectPersistenceService().save(project, folder);
        MainWindow& window = openInFront(app, folder);
        PreviewViewModel& preview = app.graph().previewViewModel();
        ASSERT_TRUE(preview.hasContent());
        const ErrorBannerViewModel& errors = app.graph().errorBannerViewModel();
        ASSERT_TRUE(errors.errorHistory().empty());
        TimelinePanel& panel = *window.findChild<TimelinePanel*>();
        TimelineRuler& ruler = *panel.content()->ruler();
        const TimelinePlayhead& playhead = *panel.content()->lanes()->playhead();
        const TransportBar& transport = *window.findChild<TransportBar*>();
        const auto onRuler = [&](double seconds) {
            return QPoint(static_cast<int>(seconds / ruler.displayDuration() * ruler.width()),
                          ruler.height() / 2);
        };
        const auto expectAt = [&](double seconds, const std::string& when) {
            EXPECT_NEAR(preview.currentTime(), seconds, 0.05) << when;
            EXPECT_NEAR(playhead.currentTime(), seconds, 0.05) << when;
            EXPECT_EQ(transport.timeText().toStdString(), TimeFormatting::standard(seconds))
                << when;
        };

        // Moved away, and the ruler clicked over it: named, and rebuilt
        // without it, the preview keeps the playhead where it was put.
        std::filesystem::rename(folder / "assets" / "moved.mp4", app.root / "moved.mp4");
        std::optional<TaskHandle> before = preview.loadingTask();
        Pointer pointer(ruler);
        pointer.click(onRuler(row.clicked));
        ASSERT_TRUE(vexel::testing::runEventsUntil([&] {
            return errors.errorHistory().size() == 1;
        })) << "nothing said the media went";
        EXPECT_EQ(errors.currentError()->message, "The media of \u201Cmoved.mp4\u201D is missing");
        ASSERT_TRUE(rebuiltSince(preview, before)) << "the preview was not rebuilt without it";
        settle();
        expectAt(row.clicked, "rebuilt after the click");
        if (row.lead > 0) {
            // The preview runs on through the project, black where the clip
            // was, not held on the last picture before it.
            ASSERT_TRUE(vexel::testing::runEventsUntil([&] {
                const auto& frame = preview.player().currentVideoFrame();
                return frame && std::abs(frame->time.seconds() - row.clicked) < 0.05;
            })) << "no picture at the click";
            EXPECT_EQ(blueOnShow(preview), 0);
        }
        saveScreenshot(window,
                       QString::fromStdString("playhead-over-moved-media-" + row.name + ".png"));

        // Clicked and dragged over it again, the rebuilt preview holding
        // less than the project.
        pointer.click(onRuler(row.lead + 1.5));
        settle();
        expectAt(row.lead + 1.5, "clicked");
        pointer.press(onRuler(row.clicked));
        settle();
        expectAt(row.clicked, "pressed");
        for (const double seconds : row.dragged) {
            pointer.moveTo(onRuler(seconds));
            settle();
            expectAt(seconds, "dragged");
        }
        pointer.release(onRuler(row.dragged.back()));
        settle();
        expectAt(row.dragged.back(), "released");

        // An edit elsewhere rebuilds the preview, and leaves the playhead.
        app.edit(addTitle(0));
        app.awaitPreview();
        expectAt(row.dragged.back(), "rebuilt after an edit");
    }
}

// Photos of a folder that give no picture, one cut inside its header and one
// of noise after a JPEG's start marker, as a failing disk or another program
// leaves them: the preview names them once, as it names missing media, and
// an export refuses, naming them, rather than writing black in their place.
// A photo changed so while the project is open is named at the next look;
// one whose data is cut short shows what it holds and is no fault.
TEST(ProjectFolderMediaTest, PhotosThatGiveNoPictureAreNamedOnceAndFailTheExport) {
    AppHarness app;
    const std::filesystem::path media = app.root / "media";
    writeMovie(media / "good.mp4");
    vexel::testing::writeSample(media, vexel::testing::ForeignSample::cutShortJpeg);
    vexel::testing::writeSample(media, vexel::testing::BrokenSample::jpegCutInHeader);
    vexel::testing::writeSample(media, vexel::testing::BrokenSample::jpegNoise);
    Project film = filmOf(media, {"good.mp4"});
    film.tracks.insert(
        film.tracks.begin(),
        filmOf(media, {"cut-short.jpg", "cut.jpg", "noise.jpg"}, TrackType::image).tracks.front());
    const std::filesystem::path folder = app.root / "Photos.vexel";
    ProjectPersistenceService().save(film, folder);

    MainWindow& window = openInFront(app, folder);
    const ErrorBannerViewModel& errors = app.graph().errorBannerViewModel();
    ErrorBannerView& banner = *window.findChild<ErrorBannerView*>();
    ASSERT_EQ(errors.errorHistory().size(), 1u);
    EXPECT_EQ(banner.messageText().toStdString(),
              "The media of 2 clips gives no picture that can be decoded: \u201Ccut.jpg\u201D, "
              "\u201Cnoise.jpg\u201D");
    EXPECT_EQ(errors.currentError()->category, ErrorCategory::fileImport);
    EXPECT_TRUE(app.graph().previewViewModel().hasContent());
    saveScreenshot(window, "preview-photos-without-picture-named.png");

    // The ruler clicked over them: nothing came back, nothing is rebuilt.
    PreviewViewModel& preview = app.graph().previewViewModel();
    const std::optional<TaskHandle> loaded = preview.loadingTask();
    TimelineRuler& ruler = *window.findChild<TimelinePanel*>()->content()->ruler();
    Pointer(ruler).click(QPoint(static_cast<int>(1.5 / ruler.displayDuration() * ruler.width()),
                                ruler.height() / 2));
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    settle();
    EXPECT_EQ(preview.loadingTask(), loaded) << "the preview was built again";

    // Rebuilt after an edit, the preview names them no more; the export
    // names them in the chat, and the banner, which said so, says nothing new.
    app.edit(addTitle(3));
    app.awaitPreview();
    EXPECT_EQ(errors.errorHistory().size(), 1u) << "a rebuild named the photos again";
    exportWithKeys(app);
    EXPECT_EQ(lastChatMessage(app),
              "Export failed: the media of 2 clips gives no picture that can be decoded: "
              "\u201Ccut.jpg\u201D, \u201Cnoise.jpg\u201D");
    EXPECT_EQ(errors.errorHistory().size(), 1u);
    EXPECT_TRUE(!std::filesystem::exists(app.exportFolder()) ||
                namesIn(app.exportFolder()).empty());

    // The photo that showed, overwritten with noise while the project is open.
    const Clip shown = app.graph().timelineViewModel().project().imageClips().front();
    ASSERT_EQ(shown.assetURL, folder / "assets" / "cut-short.jpg");
    std::filesystem::copy_file(media / "noise.jpg", *shown.assetURL,
                               std::filesystem::copy_options::overwrite_existing);
    app.edit(addTitle(6));
    app.awaitPreview();
    ASSERT_EQ(errors.errorHistory().size(), 2u);
    EXPECT_EQ(errors.currentError()->message,
              "The media of \u201Ccut-short.jpg\u201D gives no picture that can be decoded");
    exportWithKeys(app);
    EXPECT_EQ(lastChatMessage(app),
              "Export failed: the media of 3 clips gives no picture that can be decoded: "
              "\u201Ccut-short.jpg\u201D, \u201Ccut.jpg\u201D, \u201Cnoise.jpg\u201D");
    EXPECT_EQ(errors.errorHistory().size(), 2u);
    EXPECT_EQ(app.graph().timelineViewModel().project().imageClips().size(), 3u);
}

// The number painted in the picture the preview shows at `seconds` of the
// timeline, once it shows there; -1 without one.
int pictureShownAt(MainWindow& window, PreviewViewModel& preview, double seconds) {
    TimelineRuler& ruler = *window.findChild<TimelinePanel*>()->content()->ruler();
    Pointer(ruler).click(QPoint(static_cast<int>(seconds / ruler.displayDuration() * ruler.width()),
                                ruler.height() / 2));
    const bool shown = vexel::testing::runEventsUntil([&] {
        const auto& frame = preview.player().currentVideoFrame();
        return frame && std::abs(frame->time.seconds() - seconds) < 0.05;
    });
    settle();
    return shown ? vexel::testing::paintedFrameNumber(preview.player().currentVideoFrame()->buffer)
                 : -1;
}

// Pieces of clips that lie where their files have sound but no picture, as
// the user's split leaves them and as a written project holds them: a piece
// before the first picture, and one after the last. The preview shows the
// picture held there, and the export is written with them and the rest.
TEST(ProjectFolderMediaTest, PiecesWhereTheFileHasSoundButNoPictureShowAndExportWithTheRest) {
    AppHarness app;
    const std::filesystem::path media = app.root / "media";
    std::filesystem::create_directories(media);
    std::map<std::string, vexel::testing::OffsetSound> files;
    for (vexel::testing::OffsetSound& file : vexel::testing::offsetSoundFiles()) {
        if (file.name == "sound-first.mkv" || file.name == "sound-last.mp4") {
            vexel::testing::writeForeignMedia(media / file.name, file.media);
            files.emplace(file.name, std::move(file));
        }
    }
    ASSERT_EQ(files.size(), 2u);

    // Added, and split where the sound plays before the first picture.
    app.launch();
    app.graph().tutorialState().setCurrentStep(std::nullopt);
    MainWindow& window = app.app->window();
    app.dialogs->answerPanel({media / "sound-first.mkv"});
    window.commands().action(WindowCommand::openFilePicker).trigger();
    settle();
    awaitTask(window.commands().lastTask()->finished());
    app.awaitPreview();
    TimelineViewModel& timeline = app.graph().timelineViewModel();
    PreviewViewModel& preview = app.graph().previewViewModel();
    ASSERT_EQ(timeline.project().videoClips().size(), 1u);
    TimelinePanel& panel = *window.findChild<TimelinePanel*>();
    for (DraggableClipBar* bar : panel.findChildren<DraggableClipBar*>()) {
        if (bar->isVisible()) {
            Pointer(*bar).click(bar->rect().center());
        }
    }
    ASSERT_EQ(pictureShownAt(window, preview, 0.2), 0);
    press(app, Qt::Key_B, Qt::ControlModifier);
    ASSERT_EQ(timeline.project().videoClips().size(), 2u);
    app.awaitPreview();
    ASSERT_TRUE(preview.hasContent());
    EXPECT_EQ(pictureShownAt(window, preview, 0.1), 0);
    // The picture 0.48 s in, give or take the sound's priming and the
    // preview's nearest frame.
    EXPECT_NEAR(pictureShownAt(window, preview, 1.0), 12, 2);
    saveScreenshot(window, "piece-before-first-picture.png");
    app.dialogs->answerPanel({app.root / "split.mov"});
    exportWithKeys(app);
    EXPECT_EQ(lastChatMessage(app), "Exported video to split.mov");
    ASSERT_TRUE(std::filesystem::exists(app.root / "split.mov"));
    EXPECT_EQ(
        vexel::testing::paintedFrameNumber(vexel::testing::frameAt(app.root / "split.mov", 0.1)),
        0);
    EXPECT_NEAR(
        vexel::testing::paintedFrameNumber(vexel::testing::frameAt(app.root / "split.mov", 1.0)),
        12, 1);

    // Written so in a project: a piece of the file whose sound outlasts its
    // picture from 0.5 s after its last picture, one of the first wholly
    // before its first picture, and a clip of another file after them.
    writeMovie(media / "own.mp4");
    Project written = filmOf(media, {"sound-last.mp4", "sound-first.mkv", "own.mp4"});
    std::vector<Clip>& clips = written.tracks.front().clips;
    clips[0].timeRange = {0, 1.5};
    clips[0].sourceOffset = files.at("sound-last.mp4").pictureEnd() + 0.5;
    clips[1].timeRange = {1.5, 0.3};
    clips[2].timeRange = {1.8, 1};
    const std::filesystem::path folder = app.root / "Pieces.vexel";
    ProjectPersistenceService().save(written, folder);
    app.dialogs->answerAlert("Don't Save");
    app.dialogs->answerPanel({folder});
    press(app, Qt::Key_O, Qt::ControlModifier);
    app.awaitPreview();
    ASSERT_EQ(app.graph().mainViewModel().currentProjectURL(), folder);
    ASSERT_TRUE(preview.hasContent()) << "one piece took the preview away";
    EXPECT_EQ(pictureShownAt(window, preview, 1.0), 49);
    EXPECT_EQ(pictureShownAt(window, preview, 1.6), 0);
    saveScreenshot(window, "piece-after-last-picture.png");
    app.dialogs->answerPanel({app.root / "pieces.mov"});
    exportWithKeys(app);
    EXPECT_EQ(lastChatMessage(app), "Exported video to pieces.mov");
    ASSERT_TRUE(std::filesystem::exists(app.root / "pieces.mov"));
    EXPECT_NEAR(media::Asset::load(app.root / "pieces.mov").duration.seconds(), 2.8, 0.05);
    EXPECT_EQ(
        vexel::testing::paintedFrameNumber(vexel::testing::frameAt(app.root / "pieces.mov", 1.0)),
        49);
    EXPECT_EQ(
        vexel::testing::paintedFrameNumber(vexel::testing::frameAt(app.root / "pieces.mov", 1.6)),
        0);
    EXPECT_TRUE(app.graph().errorBannerViewModel().errorHistory().empty());
}

// Photos added with the window's file panel join the timeline at once,
// undecoded; the preview's look then decodes each once and names the one
// that gives no picture. Saved elsewhere (Save As copies them into the
// folder), reopened, and exported, they are not decoded again: what was
// found of each photo holds for its copy. The export still refuses the
// photo that gives no picture, naming it.
TEST(ProjectFolderMediaTest, PhotosJoinAtOnceAndAreDecodedOnceThroughSaveAsReopenAndExport) {
    AppHarness app;
    app.launch();
    app.graph().tutorialState().setCurrentStep(std::nullopt);
    const std::filesystem::path media = app.root / "media";
    std::filesystem::create_directories(media);
    const media::PixelBuffer pixels = media::PixelBuffer::create(64, 48);
    vexel::testing::writeImageFile(media / "beach.jpg", pixels,
                                   vexel::testing::ImageFileFormat::jpeg);
    vexel::testing::writeImageFile(media / "dunes.heic", pixels,
                                   vexel::testing::ImageFileFormat::heic);
    const std::filesystem::path scratched =
        vexel::testing::writeSample(media, vexel::testing::BrokenSample::pngScratched);
    const PictureVerdicts& verdicts = app.graph().previewViewModel().pictureVerdicts();
    const ErrorBannerViewModel& errors = app.graph().errorBannerViewModel();

    app.dialogs->answerPanel({media / "beach.jpg", media / "dunes.heic", scratched});
    app.app->window().commands().action(WindowCommand::openFilePicker).trigger();
    settle();
    awaitTask(app.app->window().commands().lastTask()->finished());
    settle();
    EXPECT_EQ(app.graph().timelineViewModel().project().imageClips().size(), 3u);
    EXPECT_EQ(verdicts.decodeCount(), 0u) << "the import decoded photos";
    EXPECT_TRUE(errors.errorHistory().empty());

    app.awaitPreview();
    EXPECT_EQ(verdicts.decodeCount(), 3u);
    ASSERT_EQ(errors.errorHistory().size(), 1u);
    EXPECT_EQ(errors.currentError()->message,
              "The media of \u201Cscratched.png\u201D gives no picture that can be decoded");

    const std::filesystem::path folder = app.root / "Shore.vexel";
    app.dialogs->answerPanel({folder});
    press(app, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    app.awaitPreview();
    const std::vector<Clip> photos = app.graph().timelineViewModel().project().imageClips();
    ASSERT_EQ(photos.size(), 3u);
    for (const Clip& photo : photos) {
        EXPECT_EQ(photo.assetURL->parent_path(), folder / "assets") << photo.assetName;
    }
    EXPECT_EQ(verdicts.decodeCount(), 3u) << "the saved copies were decoded again";

    exportWithKeys(app);
    EXPECT_EQ(lastChatMessage(app),
              "Export failed: the media of \u201Cscratched.png\u201D gives no picture that can "
              "be decoded");
    EXPECT_TRUE(!std::filesystem::exists(app.exportFolder()) ||
                namesIn(app.exportFolder()).empty());

    app.dialogs->answerPanel({folder});
    press(app, Qt::Key_O, Qt::ControlModifier);
    app.awaitPreview();
    EXPECT_EQ(app.graph().mainViewModel().currentProjectURL(), folder);
    EXPECT_EQ(app.graph().timelineViewModel().project().imageClips().size(), 3u);
    EXPECT_EQ(verdicts.decodeCount(), 3u) << "the reopened photos were decoded again";
    EXPECT_EQ(errors.currentError()->message,
              "The media of \u201Cscratched.png\u201D gives no picture that can be decoded");
}

// Photos chosen in the window's file panel, more than the preview's look
// decodes at once, and the look held at its decodes while the document is
// saved: Save As while the look is under way, the look ending after it; then
// Save of more photos while another look is under way, which the preview,
// rebuilt on the copies, stops with some decodes begun and others not. No
// photo is decoded twice, and each that gives no picture is named once; the
// export's check decodes nothing either.
TEST(ProjectFolderMediaTest, PhotosSavedWhileTheLookDecodesThemAreNotDecodedAgain) {
    AppHarness app;
    app.launch();
    app.graph().tutorialState().setCurrentStep(std::nullopt);
    MainWindow& window = app.app->window();
    PreviewViewModel& preview = app.graph().previewViewModel();
    PictureVerdicts& verdicts = preview.pictureVerdicts();
    const ErrorBannerViewModel& errors = app.graph().errorBannerViewModel();
    const std::filesystem::path folder = app.root / "Shore.vexel";
    // The decodes are held on other threads, which wake nothing here.
    QTimer polling;
    polling.start(5);

    std::size_t photoCount = 0;
    for (const bool saveAs : {true, false}) {
        SCOPED_TRACE(saveAs ? "Save As" : "Save");
        const std::vector<std::filesystem::path> photos = vexel::testing::writeMorePhotosThanCores(
            app.root / (saveAs ? "beach" : "dunes"), saveAs ? "scratched.png" : "torn.png");
        photoCount += photos.size();
        vexel::testing::DecodeGate gate(verdicts);
        app.dialogs->answerPanel(photos);
        window.commands().action(WindowCommand::openFilePicker).trigger();
        settle();
        awaitTask(window.commands().lastTask()->finished());
        settle();
        app.time->advance(std::chrono::seconds(1));
        const std::optional<TaskHandle> looking = preview.loadingTask();
        ASSERT_TRUE(looking);
        ASSERT_TRUE(vexel::testing::runEventsUntil([&] { return gate.held() > 0; }))
            << "the look decoded nothing";

        if (saveAs) {
            app.dialogs->answerPanel({folder});
        }
        press(app, Qt::Key_S,
              saveAs ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
        const std::vector<Clip> clips = app.graph().timelineViewModel().project().imageClips();
        ASSERT_EQ(clips.size(), photoCount);
        for (const Clip& clip : clips) {
            ASSERT_EQ(clip.assetURL->parent_path(), folder / "assets") << clip.assetName;
        }
        EXPECT_FALSE(looking->isFinished()) << "the look ended before the save";
        if (saveAs) {
            // The look ends before the preview is rebuilt on the copies.
            gate.open();
            awaitTask(looking->finished());
        } else {
            settle();
            app.time->advance(std::chrono::seconds(1));
            ASSERT_NE(preview.loadingTask(), looking) << "the preview was not rebuilt";
            gate.open();
        }
        app.awaitPreview();
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(30000));
        settle();
        EXPECT_EQ(verdicts.decodeCount(), photoCount) << "photos were decoded again";
        ASSERT_TRUE(errors.currentError());
        EXPECT_EQ(errors.currentError()->message,
                  "The media of \u201C" + photos.back().filename().string() +
                      "\u201D gives no picture that can be decoded");
    }
    EXPECT_EQ(errors.errorHistory().size(), 2u);
    // The first photo drawn once its overlay is made.
    window.grab();
    OverlayImageCache& overlays = preview.overlayImageCache();
    EXPECT_TRUE(vexel::testing::runEventsUntil([&] { return overlays.count() > 0; }));
    settle();
    saveScreenshot(window, "photos-saved-during-look-named.png");

    exportWithKeys(app);
    EXPECT_EQ(lastChatMessage(app),
              "Export failed: the media of 2 clips gives no picture that can be decoded: "
              "\u201Cscratched.png\u201D, \u201Ctorn.png\u201D");
    EXPECT_EQ(verdicts.decodeCount(), photoCount) << "the export decoded photos again";
}

} // namespace
