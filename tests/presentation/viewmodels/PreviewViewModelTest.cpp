/*
 * Tests PreviewViewModel against a generated 3 s movie, a manual clock and a display link whose
 * refresh callback the test calls by hand. One TestMedia is written per suite, and each test
 * builds projects from (start, length, offset) placements of that movie. BuildGate stands in for
 * the item build, so a test decides when and in which order concurrent loads finish. The tests
 * cover clamping of seeks, a play state that follows the player's status, the latest load winning
 * over earlier ones, and reloads keeping the playhead. They also cover failed builds emptying the
 * preview and tearDown cutting the view model off from the link, the player status and any pending
 * load.
 */
#include "presentation/viewmodels/PreviewViewModel.h"

#include "data/composition/CompositionBuilder.h"
#include "data/composition/TestProjects.h"
#include "platform/playback/ManualClock.h"
#include "platform/playback/SilentAudioSink.h"
#include "presentation/support/EventLoop.h"
#include "presentation/viewmodels/PreviewItemBuilder.h"
#include "support/RecordingLogger.h"
#include "support/RunEventsUntil.h"
#include "support/media/MovieMaker.h"
#include "support/media/TemporaryFolder.h"

#include <QImage>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>

using namespace vexel;
using media::MediaTime;
using playback::TimeControlStatus;
using vexel::testing::clipOf;
using vexel::testing::ManualClock;
using vexel::testing::projectOf;
using vexel::testing::runEventsUntil;
using vexel::testing::ScopedEnvironment;
using vexel::testing::TemporaryFolder;
using vexel::testing::trackOf;

namespace {

// 3 s of 320 x 240 at 30 fps with a key frame every second, and a tone.
class TestMedia {
public:
    // Members initialise in declaration order, so the folder exists before cacheHome and clip take
    // its path.
    TemporaryFolder folder;
    // Points XDG_CACHE_HOME into the temporary folder, so anything cached under it lands beside
    // the test movie.
    ScopedEnvironment cacheHome{"XDG_CACHE_HOME", folder.path().string()};
    std::filesystem::path clip = folder / "clip.mp4";

    TestMedia() {
        // With key frames at 0, 30 and 60, frame 45 (shown at 1.5 s) is not a key frame, so an
        // exact seek there must decode forward from frame 30.
        vexel::testing::writeTestMovie(clip, {.frameCount = 90, .maxKeyFrameInterval = 30});
    }
};

// A project of one video track of the file's clips, each on [start, start +
// length) s of the timeline from `offset` s into the file.
Project videoProjectOf(std::vector<std::tuple<double, double, double>> placements,
                       const std::filesystem::path& file) {
    std::vector<Clip> clips;
    // clipOf takes no source offset, so it is set afterwards; {1, 2, 1} places the clip on
    // timeline [1, 3) reading the file from 1 s, so frame n still shows at n / 30.
    for (auto [start, length, offset] : placements) {
        clips.push_back(clipOf(TrackType::video, start, length, file));
        clips.back().sourceOffset = offset;
    }
    return projectOf({trackOf(TrackType::video, std::move(clips))});
}

// Holds builds until the test lets the build of a project of that length
// through; a build let through ignores its cancellation, as a build that was
// too far along to stop.
class BuildGate {
public:
    explicit BuildGate(std::shared_ptr<const PreviewItemBuilder> builder)
        : builder_(std::move(builder)) {}

    PreviewItem build(const Project& project) {
        // Builds are told apart only by their first clip's length, so a test whose builds run at
        // the same time must give them different lengths, such as 1 and 2.
        double length = project.tracks.front().clips.front().timeRange.duration;
        {
            std::unique_lock lock(mutex_);
            // Waits with no timeout; the lock is released before building, so open() for other
            // lengths and other waiting builds can proceed.
            opened_.wait(lock, [&] { return open_.contains(length); });
        }
        // The stop token is not passed on, which is why a build let through finishes even after
        // its load was cancelled.
        return builder_->build(project);
    }
    void open(double length) {
        std::lock_guard lock(mutex_);
        open_.insert(length);
        // Several builds may wait for different lengths; notify_all wakes each so it rechecks its
        // own length against open_.
        opened_.notify_all();
    }

private:
    std::shared_ptr<const PreviewItemBuilder> builder_;
    std::mutex mutex_;
    std::condition_variable opened_;
    std::set<double> open_;
};

class PreviewViewModelTest : public ::testing::Test {
protected:
    // The movie is written once for the whole suite and freed in TearDownTestSuite; each test only
    // builds projects over it.
    static void SetUpTestSuite() { media_ = new TestMedia(); }
    static void TearDownTestSuite() {
        delete media_;
        media_ = nullptr;
    }

    // A on [0, 1) from the clip's start, B on [1, 3) from its second 1: the
    // composition shows the clip's own frame n at n / 30.
    static Project twoClips() { return videoProjectOf({{0, 1, 0}, {1, 2, 1}}, media_->clip); }
    // One clip of `length` seconds.
    static Project oneClip(double length) { return videoProjectOf({{0, length, 0}}, media_->clip); }

    // The default build passes the stop token on, so a cancelled load can stop its build.
    std::unique_ptr<PreviewViewModel> makeViewModel(double maxDuration = 3600) {
        return makeViewModel(
            maxDuration, [builder = itemBuilder_](const Project& project, std::stop_token stop) {
                return builder->build(project, stop);
            });
    }
    std::unique_ptr<PreviewViewModel> makeViewModel(double maxDuration,
                                                    PreviewViewModel::ItemBuild build) {
        // Stores the callback the view model hands over, so tick() stands in for a screen refresh;
        // the TestLink reports its lifetime through linkAlive_.
        auto links = [this](std::function<void()> callback) -> std::unique_ptr<DisplayLink> {
            tick_ = std::move(callback);
            return std::make_unique<TestLink>(linkAlive_);
        };
        return std::make_unique<PreviewViewModel>(
            maxDuration, std::move(build), links, logger_,
            std::make_unique<playback::Player>(
                clock_, std::make_unique<playback::SilentAudioSink>(clock_)));
    }

    // Waits for the load task to finish, so the assertions after it see the new item, or its
    // absence.
    static void load(PreviewViewModel& preview, Project project) {
        test::awaitTask(preview.loadProject(std::move(project)).finished());
    }

    // One refresh of the screen.
    void tick() { tick_(); }

    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    std::shared_ptr<test::RecordingLogger> logger_ = std::make_shared<test::RecordingLogger>();
    std::shared_ptr<const PreviewItemBuilder> itemBuilder_ =
        std::make_shared<PreviewItemBuilder>(std::make_shared<CompositionBuilder>(logger_));
    // True from the TestLink's construction until its destruction, letting tests check that
    // tearDown released the link.
    bool linkAlive_ = false;

private:
    class TestLink final : public DisplayLink {
    public:
        explicit TestLink(bool& alive)
            : alive_(alive) {
            alive_ = true;
        }
        ~TestLink() override { alive_ = false; }

    private:
        bool& alive_;
    };

    static inline TestMedia* media_ = nullptr;
    std::function<void()> tick_;
};

// The grey level of a frame's left half, which tells the source frame.
int level(const media::VideoFrame& frame) {
    // Row 120 is the middle of the 240 rows, and offset 4 * 80 + 1 reads byte 1 of pixel 80 at
    // four bytes a pixel, which lies in the left half of the 320-pixel width.
    return frame.buffer.row(120)[4 * 80 + 1];
}

} // namespace

TEST_F(PreviewViewModelTest, ShowsTheFrameOfAnExactSeekAndClampsSeeks) {
    auto preview = makeViewModel();
    std::vector<media::VideoFrame> frames;
    QObject::connect(&preview->player(), &playback::Player::videoFrameChanged, preview.get(),
                     [&](const media::VideoFrame& frame) { frames.push_back(frame); });
    EXPECT_FALSE(preview->hasContent());
    EXPECT_EQ(preview->videoSize(), (media::Size{}));

    load(*preview, twoClips());
    EXPECT_TRUE(preview->hasContent());
    EXPECT_EQ(preview->videoSize(), (media::Size{320, 240}));
    EXPECT_EQ(preview->currentTime(), 0);

    preview->seek(1.5);
    EXPECT_EQ(preview->currentTime(), 1.5);
    EXPECT_EQ(preview->player().currentTime(), MediaTime(3, 2));
    ASSERT_TRUE(
        runEventsUntil([&] { return !frames.empty() && frames.back().time > MediaTime::zero(); }));
    EXPECT_EQ(frames.back().time, MediaTime(45, 30));
    // A tolerance of 2 grey levels allows for compression in the encoded movie.
    EXPECT_NEAR(level(frames.back()), vexel::testing::testFrameLevel(45), 2);

    struct Case {
        double seekTo;
        double shown;
        MediaTime playerTime;
    };
    const Case cases[] = {
        {-5, 0, MediaTime::zero()},
        {4000, 3600, MediaTime(3, 1)}, // the player keeps within its item
        {std::numeric_limits<double>::quiet_NaN(), 0, MediaTime::zero()},
        {1.0 / 3, 1.0 / 3, MediaTime(200, 600)}, // at timescale 600
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seekTo);
        // Seeking to 2 first means no case can pass by simply leaving the previous result in
        // place.
        preview->seek(2);
        preview->seek(c.seekTo);
        EXPECT_EQ(preview->currentTime(), c.shown);
        EXPECT_EQ(preview->player().currentTime(), c.playerTime);
    }
}

TEST_F(PreviewViewModelTest, PlayStateFollowsThePlayerAndThePlayheadMovesOnlyWhilePlaying) {
    auto preview = makeViewModel();
    QSignalSpy playing(preview.get(), &PreviewViewModel::isPlayingChanged);
    QSignalSpy moved(preview.get(), &PreviewViewModel::currentTimeChanged);
    EXPECT_TRUE(preview->hasDisplayLink());
    EXPECT_TRUE(preview->isObservingStatus());

    // Nothing to play: nothing happens.
    preview->togglePlayback();
    EXPECT_EQ(preview->player().timeControlStatus(), TimeControlStatus::paused);
    load(*preview, twoClips());
    moved.clear();

    preview->togglePlayback();
    // Set by the player's status alone, once it plays.
    EXPECT_FALSE(preview->isPlaying());
    ASSERT_TRUE(runEventsUntil([&] { return preview->isPlaying(); }));
    // Trace: the first tick fixes the start; after 5 ms a tick reports no move; after 10 ms in all
    // the playhead shows 0.01 s with exactly one change signal.
    tick();
    clock_->advanceBy(std::chrono::milliseconds(5));
    tick();
    EXPECT_EQ(moved.count(), 0);
    clock_->advanceBy(std::chrono::milliseconds(5));
    tick();
    EXPECT_DOUBLE_EQ(preview->currentTime(), 0.01);
    EXPECT_EQ(moved.count(), 1);

    // Pausing clears isPlaying at once, unlike starting, which waits for the player's status, so
    // the two signals counted are one for play and one for pause.
    preview->togglePlayback();
    EXPECT_FALSE(preview->isPlaying());
    EXPECT_EQ(playing.count(), 2);
    clock_->advanceBy(std::chrono::milliseconds(500));
    tick();
    EXPECT_DOUBLE_EQ(preview->currentTime(), 0.01);

    // A player time beyond the maximum shows as the maximum.
    auto capped = makeViewModel(1.0);
    load(*capped, twoClips());
    capped->player().seek(MediaTime(3, 2));
    capped->togglePlayback();
    ASSERT_TRUE(runEventsUntil([&] { return capped->isPlaying(); }));
    tick();
    EXPECT_EQ(capped->currentTime(), 1.0);
}

TEST_F(PreviewViewModelTest, OnlyTheLatestLoadReachesThePlayerWhicheverBuildEndsFirst) {
    for (bool latestEndsFirst : {true, false}) {
        SCOPED_TRACE(latestEndsFirst);
        auto gate = std::make_shared<BuildGate>(itemBuilder_);
        auto preview = makeViewModel(
            3600, [gate](const Project& project, std::stop_token) { return gate->build(project); });
        // The second load cancels the first at once and becomes the loading task, before either
        // build has run.
        TaskHandle first = preview->loadProject(oneClip(1));
        TaskHandle second = preview->loadProject(oneClip(2));
        EXPECT_TRUE(first.isCancelled());
        EXPECT_EQ(preview->loadingTask(), second);
        for (double length : latestEndsFirst ? std::vector{2.0, 1.0} : std::vector{1.0, 2.0}) {
            gate->open(length);
            test::awaitTask((length == 2 ? second : first).finished());
        }
        ASSERT_NE(preview->player().currentItem(), nullptr);
        // The 2 s duration shows the second load's item stayed in place, even when the 1 s build
        // finished after it.
        EXPECT_EQ(preview->player().currentItem()->duration(), MediaTime(2, 1));
        EXPECT_TRUE(preview->hasContent());
    }
}

TEST_F(PreviewViewModelTest, AReloadShowsTheFrameAtTheTimeThePlayerStoodAtWithinTheNewContent) {
    // Each case leaves the preview at a time, with or without content, then
    // loads a project of `length` s; the composition shows the file's frame n
    // at n / 30 throughout.
    struct Case {
        const char* name;
        std::optional<double> before; // the length loaded first; none: empty
        double seekTo;
        double length;
        MediaTime kept;
    };
    const Case cases[] = {
        {"the playhead stays", 3, 1.5, 2, MediaTime(3, 2)},
        {"within shorter content", 3, 2.5, 1, MediaTime(1, 1)},
        {"at the end", 2, 2, 3, MediaTime(2, 1)},
        {"before there was content", std::nullopt, 1.2, 3, MediaTime(6, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto preview = makeViewModel();
        std::vector<media::VideoFrame> frames;
        QObject::connect(&preview->player(), &playback::Player::videoFrameChanged, preview.get(),
                         [&](const media::VideoFrame& frame) { frames.push_back(frame); });
        if (c.before) {
            // Without content the seek still sets the playhead, which the "before there was
            // content" case then expects to survive the load as 6/5 s.
            load(*preview, oneClip(*c.before));
        }
        preview->seek(c.seekTo);
        load(*preview, oneClip(c.length));
        EXPECT_EQ(preview->currentTime(), c.kept.seconds());
        EXPECT_EQ(preview->player().currentTime(), c.kept);
        EXPECT_FALSE(preview->isPlaying());
        // The frame that shows at that time, never one from the start first.
        const MediaTime frameTime =
            std::min(MediaTime(static_cast<std::int64_t>(c.kept.seconds() * 30), 30),
                     MediaTime(static_cast<std::int64_t>(c.length * 30 - 1), 30));
        // Frames from before the reload finished are dropped, so the first one received after it
        // must already be the kept time's frame.
        frames.clear();
        ASSERT_TRUE(runEventsUntil([&] { return !frames.empty(); }));
        EXPECT_EQ(frames.front().time, frameTime);
        // frameTime has timescale 30, so this gives its frame index; for 45/30 it is 45.
        const int index = static_cast<int>(frameTime.value() * 30 / frameTime.timescale());
        EXPECT_NEAR(level(frames.front()), vexel::testing::testFrameLevel(index), 2);
    }

    // A playhead put between two ticks of the player's clock stays as shown.
    auto between = makeViewModel();
    load(*between, oneClip(3));
    // 1.2345 s lies on neither a 1/30 nor a 1/600 grid, so this checks the reload keeps the exact
    // seconds rather than a rounded player time.
    between->seek(1.2345);
    load(*between, oneClip(3));
    EXPECT_EQ(between->currentTime(), 1.2345);
    EXPECT_EQ(between->player().currentTime(), MediaTime::fromSeconds(1.2345));

    // A reload while playing pauses where the player was.
    auto playing = makeViewModel();
    load(*playing, oneClip(3));
    playing->togglePlayback();
    ASSERT_TRUE(runEventsUntil([&] { return playing->isPlaying(); }));
    clock_->advanceBy(std::chrono::milliseconds(700));
    const MediaTime stoodAt = playing->player().currentTime();
    EXPECT_GT(stoodAt, MediaTime(1, 2));
    load(*playing, oneClip(3));
    EXPECT_FALSE(playing->isPlaying());
    EXPECT_EQ(playing->player().timeControlStatus(), TimeControlStatus::paused);
    // The shown time may differ from the player's time by up to one unit at timescale 600.
    EXPECT_NEAR(playing->currentTime(), stoodAt.seconds(), 1.0 / 600);
    EXPECT_EQ(playing->player().currentTime(), MediaTime::fromSeconds(stoodAt.seconds()));

    // A seek made while the project builds is the time kept.
    auto gate = std::make_shared<BuildGate>(itemBuilder_);
    auto gated = makeViewModel(
        3600, [gate](const Project& project, std::stop_token) { return gate->build(project); });
    gate->open(3);
    load(*gated, oneClip(3));
    gated->seek(2);
    TaskHandle rebuild = gated->loadProject(oneClip(2.5));
    // The seek to 0.5 s comes while the 2.5 s build is held, so it replaces the 2 s set earlier as
    // the time kept.
    gated->seek(0.5);
    gate->open(2.5);
    test::awaitTask(rebuild.finished());
    EXPECT_EQ(gated->currentTime(), 0.5);
    EXPECT_EQ(gated->player().currentTime(), MediaTime(1, 2));
}

TEST_F(PreviewViewModelTest, AFailedBuildEmptiesThePreviewWithoutAnError) {
    auto preview = makeViewModel();
    load(*preview, twoClips());
    // A load also forgets the decoded overlay images.
    TemporaryFolder folder;
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString((folder.path() / "a.png").string())));
    // Decoding a.png puts it in the cache, so the count of 1 is known before the next load clears
    // it.
    ASSERT_TRUE(preview->imageCache().image(folder.path() / "a.png"));
    EXPECT_EQ(preview->imageCache().count(), 1u);
    preview->seek(1);
    // A track with no clips builds no item: the preview empties, returns to time 0 despite the
    // seek to 1 and logs nothing.
    load(*preview, videoProjectOf({}, folder.path()));
    EXPECT_EQ(preview->imageCache().count(), 0u);
    EXPECT_EQ(preview->player().currentItem(), nullptr);
    EXPECT_FALSE(preview->hasContent());
    EXPECT_EQ(preview->videoSize(), (media::Size{}));
    EXPECT_EQ(preview->currentTime(), 0);
    EXPECT_TRUE(logger_->messages().empty());

    // Playing without content (the player was given an item behind the view
    // model's back), toggling still pauses.
    preview->player().replaceCurrentItem(itemBuilder_->build(twoClips()).player);
    preview->player().play();
    ASSERT_TRUE(runEventsUntil([&] { return preview->isPlaying(); }));
    preview->togglePlayback();
    EXPECT_FALSE(preview->isPlaying());
}

TEST_F(PreviewViewModelTest, TearDownEndsTheLinkTheObservationAndTheLoad) {
    auto gate = std::make_shared<BuildGate>(itemBuilder_);
    auto preview = makeViewModel(
        3600, [gate](const Project& project, std::stop_token) { return gate->build(project); });
    TaskHandle load = preview->loadProject(oneClip(2));
    // tearDown cancels the pending load, clears loadingTask, destroys the link and stops observing
    // the player's status.
    preview->tearDown();
    EXPECT_FALSE(preview->loadingTask().has_value());
    EXPECT_TRUE(load.isCancelled());
    EXPECT_FALSE(preview->hasDisplayLink());
    EXPECT_FALSE(linkAlive_);
    EXPECT_FALSE(preview->isObservingStatus());

    // The held build completes after tearDown, but its item never reaches the player.
    gate->open(2);
    test::awaitTask(load.finished());
    EXPECT_FALSE(preview->hasContent());
    EXPECT_EQ(preview->player().currentItem(), nullptr);

    // The play state no longer follows the player; seeks still move the
    // playhead.
    preview->player().replaceCurrentItem(itemBuilder_->build(oneClip(2)).player);
    preview->player().play();
    ASSERT_TRUE(runEventsUntil(
        [&] { return preview->player().timeControlStatus() == TimeControlStatus::playing; }));
    // The player plays but isPlaying stays false, because the status is no longer observed.
    EXPECT_FALSE(preview->isPlaying());
    preview->seek(1.25);
    EXPECT_EQ(preview->currentTime(), 1.25);

    // Without a screen there is no link at all.
    PreviewViewModel screenless(3600, {}, timerDisplayLinks(std::nullopt), logger_,
                                std::make_unique<playback::Player>(
                                    clock_, std::make_unique<playback::SilentAudioSink>(clock_)));
    EXPECT_FALSE(screenless.hasDisplayLink());
}
