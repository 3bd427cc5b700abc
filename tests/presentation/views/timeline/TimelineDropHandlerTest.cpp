/*
 * Drives the timeline panel the way a desktop drag does, sending drag-enter and drop events with
 * file URLs to a panel that uses a TimelineDropHandler. The handler works with the real FFmpeg
 * loader, a file stager and its own thread pool. DropTarget points the runtime and cache folders
 * into a temporary folder and records each value the importing count takes. It also writes test
 * files and reads back banner messages, clip names and log lines. The tests check which drops
 * become clips, which errors are shown for the rest, and in what steps the count falls. The last
 * test calls the two static helpers directly.
 */
#include "presentation/viewmodels/TimelineDropHandler.h"

#include "data/media/FFmpegMediaLoader.h"
#include "data/media/FileStager.h"
#include "presentation/support/TimelinePanelHarness.h"
#include "support/ClipPlayback.h"
#include "support/ForeignSampleKinds.h"
#include "support/ForeignSamples.h"
#include "support/media/MovieMaker.h"
#include "support/media/TemporaryFolder.h"
#include "support/media/WavWriter.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace vexel;
using vexel::testing::BrokenSample;
using vexel::testing::ScopedEnvironment;
using vexel::testing::showsItsPicture;
using vexel::testing::soundsAloud;
using vexel::testing::TemporaryFolder;

namespace {

// The panel over the real engine, probing with FFmpeg and staging into a
// folder of the test's own, with the handler the window gives it.
struct DropTarget {
    // The harness builds a fresh project on a 900×320 panel. The handler is attached here, so
    // every drop below goes through it until a test detaches it.
    DropTarget()
        : screen(Project::makeNew(), true, QSize(900, 320), std::make_shared<FFmpegMediaLoader>()) {
        // XDG_RUNTIME_DIR already names this folder through the runtime member, but the folder
        // only exists from here on; create_directory makes no parents, so it relies on the
        // temporary folder being there.
        std::filesystem::create_directory(runtimeFolder);
        screen.panel->setDropHandler(&handler);
        // Each change of the importing count is appended, so counts holds its whole history, such
        // as {5, 1, 0} in the first test; the lambda captures this.
        QObject::connect(&screen.timeline(), &TimelineViewModel::importingCountChanged,
                         [this] { counts.push_back(screen.timeline().importingCount()); });
    }

    // Drops `urls` on the panel as the window system would; whether the
    // panel took them.
    bool drop(const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        // The enter event goes first, as in a real drag; whether it was accepted is not looked at
        // here.
        QDragEnterEvent enter(QPoint(300, 200), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(screen.panel, &enter);
        QDropEvent event(QPointF(300, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Cleared so that the returned value reports only what the panel decided about the drop.
        event.setAccepted(false);
        QApplication::sendEvent(screen.panel, &event);
        return event.isAccepted();
    }

    // Runs the event loop so that results delivered back to the main thread get handled, stopping
    // once no import is counted; the result feeds ASSERT_TRUE in every test.
    bool awaitImports() {
        return vexel::testing::runEventsUntil(
            [&] { return screen.timeline().importingCount() == 0; });
    }

    // Builds a local file URL for a name in the test's folder; the file need not exist, as
    // gone.wav shows.
    QUrl file(const std::string& name) const {
        return QUrl::fromLocalFile(QString::fromStdString((folder / name).string()));
    }
    // Plain text under any name, used both as unsupported notes and, named broken.mp3, as a file
    // whose extension passes but whose content does not.
    void writeText(const std::string& name) const { std::ofstream(folder / name) << "notes"; }
    void writeSound(const std::string& name) const {
        // 4410 mono samples at 44100 Hz make a tenth of a second held at a level of 1000.
        const std::vector<std::int16_t> tone(4410, 1000);
        vexel::testing::writeWav(folder / name, 44100, 1, tone);
    }

    // Banner errors in the order they were raised. Each one must be a file-import error; one of
    // another category fails the test but is still returned.
    std::vector<std::string> messages() {
        std::vector<std::string> result;
        for (const AppError& error : screen.banner().errorHistory()) {
            EXPECT_EQ(error.category, ErrorCategory::fileImport) << error.message;
            result.push_back(error.message);
        }
        return result;
    }

    // Asset names of all clips, track by track in project order, so a test can compare what the
    // drops added.
    std::vector<std::string> clipNames() {
        std::vector<std::string> names;
        for (const Track& track : screen.timeline().project().tracks) {
            for (const Clip& clip : track.clips) {
                names.push_back(clip.assetName);
            }
        }
        return names;
    }

    // Declaration order matters. The folder comes first so the paths and variables can use it, and
    // both variables are set before the harness and handler are built. The pool is declared before
    // the handler, so it is destroyed after it.
    TemporaryFolder folder;
    std::filesystem::path runtimeFolder = folder / "runtime";
    ScopedEnvironment runtime{"XDG_RUNTIME_DIR", runtimeFolder.string()};
    // Staged copies go to the cache folder: the test's own, never the user's.
    ScopedEnvironment cache{"XDG_CACHE_HOME", (folder / "cache").string()};
    test::TimelinePanelHarness screen;
    // A pool of the handler's own, so its work is kept apart from the global pool's.
    QThreadPool pool;
    // The handler shares the harness's timeline, logger and clock, so its results land where the
    // tests read them.
    TimelineDropHandler handler{std::make_shared<FileStager>(),
                                std::make_shared<FFmpegMediaLoader>(),
                                screen.timeline(),
                                screen.conversation.logger,
                                &pool,
                                screen.conversation.time};
    std::vector<int> counts;
};

TEST(TimelineDropHandlerTest, AddsTheMediaAndNamesWhatItCouldNotUseOnce) {
    DropTarget target;
    vexel::testing::writeTestMovie(target.folder / "movie.mp4", {.frameCount = 10});
    QList<QUrl> urls{target.file("movie.mp4")};
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) {
        target.writeText(name);
        urls.push_back(target.file(name));
    }
    // The notes' names tell nothing: they are counted while their content
    // is looked at, then the movie alone is imported.
    ASSERT_TRUE(target.drop(urls));
    // All five notes are counted at once, right after the drop, before the movie is counted.
    EXPECT_EQ(target.screen.timeline().importingCount(), 5);
    ASSERT_TRUE(target.awaitImports());
    // With five names the message lists the first three and counts the other two as "and 2 more".
    EXPECT_EQ(target.messages(),
              std::vector<std::string>{"Unsupported format: a.txt, b.txt, c.txt and 2 more. "
                                       "Supported: mp4, mov, mp3, wav, jpg, png, etc."});
    EXPECT_EQ(target.clipNames(), std::vector<std::string>{"movie.mp4"});
    EXPECT_EQ(target.screen.timeline().project().videoClips().size(), 1u);
    // Five while the notes are looked at, one while only the movie imports, then zero.
    EXPECT_EQ(target.counts, (std::vector<int>{5, 1, 0}));

    // Nothing usable: one message alone, nothing imported.
    target.screen.banner().clearHistory();
    target.counts.clear();
    ASSERT_TRUE(target.drop({target.file("a.txt"), target.file("b.txt")}));
    ASSERT_TRUE(target.awaitImports());
    EXPECT_EQ(target.messages(), std::vector<std::string>{"No supported file types in drop"});
    // Only the two notes are counted, and the count drops straight to zero.
    EXPECT_EQ(target.counts, (std::vector<int>{2, 0}));

    // Only drags that carry addresses are taken, and only with a handler.
    QMimeData words;
    words.setText(QStringLiteral("hello"));
    QMimeData files;
    files.setUrls({target.file("movie.mp4")});
    // Each pair holds a drag's data and whether its enter event must be accepted: text alone is
    // refused, a URL list is taken.
    for (const auto& [data, taken] : {std::pair(&words, false), std::pair(&files, true)}) {
        QDragEnterEvent enter(QPoint(300, 200), Qt::CopyAction, data, Qt::LeftButton,
                              Qt::NoModifier);
        // Cleared so that acceptance can only come from the panel.
        enter.setAccepted(false);
        QApplication::sendEvent(target.screen.panel, &enter);
        EXPECT_EQ(enter.isAccepted(), taken);
    }
    // With no handler, the panel refuses even a valid movie.
    target.screen.panel->setDropHandler(nullptr);
    EXPECT_FALSE(target.drop({target.file("movie.mp4")}));
}

TEST(TimelineDropHandlerTest, EachFileThatFailsIsNamedAndEndsItsImport) {
    DropTarget target;
    // 76 letters plus ".wav" make an 80-character name; it still imports, and its clip keeps the
    // full name.
    const std::string longName = std::string(76, 'n') + ".wav";
    const std::string longNotes = std::string(76, 'm') + ".txt";
    target.writeSound(longName);
    target.writeSound("voice.wav");
    target.writeText(longNotes);
    ASSERT_TRUE(target.drop({target.file(longName), target.file("gone.wav"),
                             QUrl(QStringLiteral("https://example.com/media/clip.mp4")),
                             target.file(longNotes), target.file("voice.wav")}));
    // The notes first, while their content is looked at.
    EXPECT_EQ(target.screen.timeline().importingCount(), 1);
    ASSERT_TRUE(target.awaitImports());

    std::vector<std::string> messages = target.messages();
    // The unsupported-format message is expected first; the other two may arrive in any order, so
    // only they are sorted. The expected long name is cut to its first 50 characters, with no
    // extension.
    std::sort(messages.begin() + 1, messages.end());
    EXPECT_EQ(messages,
              (std::vector<std::string>{"Unsupported format: " + std::string(50, 'm') +
                                            ". Supported: mp4, mov, mp3, wav, jpg, png, etc.",
                                        "Failed to add gone.wav: the file is missing",
                                        "Failed to load clip.mp4"}));
    std::vector<std::string> names = target.clipNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{longName, "voice.wav"}));
    // The notes counted while looked at, then the four imports, each ended.
    EXPECT_EQ(target.counts.front(), 1);
    EXPECT_EQ(target.counts[1], 4);
    EXPECT_EQ(target.counts.back(), 0);
    // Six values in all: 1, then 4, then one step down per import until 0.
    EXPECT_EQ(target.counts.size(), 6u);
    const auto& logger = *target.screen.conversation.logger;
    // One staging failure and one representation failure are logged, matching the two failure
    // messages; no addClip failure happens in this drop.
    EXPECT_EQ(logger.countStartingWith("[Drop] staging failed"), 1u);
    EXPECT_EQ(logger.countStartingWith("[Drop] loadFileRepresentation failed"), 1u);
    EXPECT_EQ(logger.countStartingWith("[Drop] addClip failed"), 0u);

    // A file the engine cannot read fails at its addition.
    target.screen.banner().clearHistory();
    // Text named .mp3 passes the extension check and fails only when added, which the addClip
    // count rising from 0 to 1 shows.
    target.writeText("broken.mp3");
    ASSERT_TRUE(target.drop({target.file("broken.mp3")}));
    ASSERT_TRUE(target.awaitImports());
    EXPECT_EQ(target.messages(),
              std::vector<std::string>{"Failed to add broken.mp3: it is not a media file"});
    EXPECT_EQ(logger.countStartingWith("[Drop] addClip failed"), 1u);
}

TEST(TimelineDropHandlerTest, FilesOfOtherProgramsBecomeClipsOfWhatTheyHoldAndBrokenOnesSayWhy) {
    DropTarget target;
    const auto& samples = vexel::testing::foreignSampleKinds();
    QList<QUrl> urls;
    for (const auto& [sample, type] : samples) {
        // Each sample is written to the folder and dropped by its file name.
        urls.push_back(target.file(writeSample(target.folder.path(), sample).filename().string()));
    }
    // Five broken files ride in the same drop; each must give its own reason while the good
    // samples still import.
    for (const BrokenSample broken :
         {BrokenSample::truncatedMp4, BrokenSample::empty, BrokenSample::textAsMp4,
          BrokenSample::jpegCutInHeader, BrokenSample::jpegNoise}) {
        urls.push_back(target.file(writeSample(target.folder.path(), broken).filename().string()));
    }
    ASSERT_TRUE(target.drop(urls));
    ASSERT_TRUE(target.awaitImports());

    std::vector<std::string> messages = target.messages();
    // Sorted because failures may come back in any order.
    std::sort(messages.begin(), messages.end());
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "Failed to add broken.mp4: the file is damaged or unreadable",
                            "Failed to add cut.jpg: the file is damaged or unreadable",
                            "Failed to add empty.mp4: the file is empty",
                            "Failed to add noise.jpg: the file is damaged or unreadable",
                            "Failed to add notes.mp4: it is not a media file"}));
    const Project project = target.screen.timeline().project();
    std::map<std::string, Clip> clips;
    for (const Track& track : project.tracks) {
        for (const Clip& clip : track.clips) {
            EXPECT_EQ(clip.trackType, track.type) << clip.assetName;
            clips.emplace(clip.assetName, clip);
        }
    }
    // A map as large as the sample list, with each sample name in it, shows that no broken file
    // left a clip.
    ASSERT_EQ(clips.size(), samples.size());
    for (const auto& [sample, type] : samples) {
        const std::string name = vexel::testing::sampleName(sample);
        SCOPED_TRACE(name);
        ASSERT_EQ(clips.count(name), 1u);
        const Clip& clip = clips.at(name);
        EXPECT_EQ(clip.trackType, type);
        // Every sample holds a second: Matroska names no stream's length, a
        // transport stream begins late, and neither may change the clip's.
        if (type != TrackType::image) {
            EXPECT_NEAR(clip.timeRange.duration, 1.0, 0.05);
        }
        // Audio clips are checked for sound; all others are checked for their picture.
        if (type == TrackType::audio) {
            EXPECT_TRUE(soundsAloud(project, clip));
        } else {
            EXPECT_TRUE(showsItsPicture(project, clip));
        }
    }
}

TEST(TimelineDropHandlerTest, KindsComeFromTheExtensionThenTheMediaTypeOfTheName) {
    struct Case {
        const char* url;
        std::optional<TrackType> type;
    };
    const std::vector<Case> cases{
        {"file:///m/Clip.MOV", TrackType::video},        {"file:///m/song.m4a", TrackType::audio},
        {"file:///m/photo.jpeg", TrackType::image},      {"file:///m/film.webm", TrackType::video},
        {"file:///m/song.flac", TrackType::audio},       {"file:///m/logo.bmp", TrackType::image},
        {"file:///m/notes.txt", std::nullopt},           {"file:///m/README", std::nullopt},
        {"https://example.com/a.mp4", TrackType::video},
    };
    // Extensions match regardless of case, a remote address is typed by its extension too, and an
    // unknown extension or no extension gives no type.
    for (const Case& c : cases) {
        EXPECT_EQ(TimelineDropHandler::detectTrackType(QUrl(QString::fromUtf8(c.url))), c.type)
            << c.url;
    }
    // An empty list gives no message; three names are all listed, with no "more" count.
    EXPECT_EQ(TimelineDropHandler::skippedFilesMessage({}), std::nullopt);
    EXPECT_EQ(TimelineDropHandler::skippedFilesMessage({"a", "b", "c"}),
              "Unsupported format: a, b, c. Supported: mp4, mov, mp3, wav, jpg, png, etc.");
}

} // namespace
