/*
 * Tests `CompositionReader`, which reads a `Composition`'s video through a `VideoComposition` and
 * its audio mix, optionally on several threads. Each suite writes one test movie and loads it as a
 * shared `Asset`. Each test builds a `MutableComposition`, copies it, adds outputs and calls
 * `startReading`, then pulls frames until none is returned and checks `status` and `error`.
 * `RecordingCompositor` logs, for each request, whether a source frame was present and how many
 * requests ran at once, and can fail at one chosen time. `level` samples one pixel so a frame can
 * be matched to a clip frame through `testFrameLevel`.
 */
#include "platform/media/CompositionReader.h"
#include "platform/media/LayerVideoCompositionInstruction.h"
#include "platform/media/MutableComposition.h"
#include "support/media/MovieMaker.h"
#include "support/media/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

using namespace vexel::media;
using vexel::testing::TemporaryFolder;
using vexel::testing::testFrameLevel;
using vexel::testing::writeTestMovie;

namespace {

MediaTime seconds(double s) {
    return MediaTime::fromSeconds(s);
}

// A custom compositor that draws the first source frame unchanged, records
// what each request saw, and fails at one time when asked.
class RecordingCompositor : public VideoCompositor {
public:
    // One `Log` is shared by every compositor a reader creates. `mutex` guards `sawSource`, which
    // is keyed by composition time; the two counters are atomics updated without the lock.
    struct Log {
        std::mutex mutex;
        std::map<MediaTime, bool> sawSource;
        std::atomic<int> running{0};
        std::atomic<int> mostAtOnce{0};
    };

    RecordingCompositor(std::shared_ptr<Log> log, std::optional<MediaTime> failAt)
        : log_(std::move(log))
        , failAt_(failAt) {}

    void startRequest(VideoCompositionRequest& request) override {
        int now = ++log_->running;
        int most = log_->mostAtOnce.load();
        // Raises `mostAtOnce` to `now`. A failed exchange reloads `most`, and the loop stops once
        // a stored value is already at least `now`.
        while (now > most && !log_->mostAtOnce.compare_exchange_weak(most, now)) {
        }
        std::vector<int> ids = request.instruction().requiredSourceTrackIDs();
        // Takes the first required track, so the instruction must list at least one.
        std::optional<PixelBuffer> source = request.sourceFrame(ids.front());
        {
            std::lock_guard lock(log_->mutex);
            log_->sawSource[request.compositionTime()] = source.has_value();
        }
        --log_->running;
        // At the chosen time the request finishes with this domain, code and message, which the
        // failure test expects back from the reader.
        if (failAt_ && request.compositionTime() == *failAt_) {
            request.finish(VideoCompositionError{"TestCompositor", 7, "Cannot draw"});
            return;
        }
        // With no source frame, a fresh buffer from `newPixelBuffer` is drawn instead.
        request.finish(source ? *source : *request.newPixelBuffer());
    }

private:
    std::shared_ptr<Log> log_;
    std::optional<MediaTime> failAt_;
};

class CompositionReaderTest : public ::testing::Test {
protected:
    // The folder and clip are created once and shared by every test in the suite; teardown
    // releases the clip before deleting the folder that holds its file.
    static void SetUpTestSuite() {
        folder_ = new TemporaryFolder();
        writeTestMovie(*folder_ / "clip.mp4");
        clip_ = std::make_shared<const Asset>(Asset::load(*folder_ / "clip.mp4"));
    }
    static void TearDownTestSuite() {
        clip_.reset();
        delete folder_;
    }

    static std::shared_ptr<const Asset> clip() { return clip_; }
    static int videoTrack() { return clip_->firstTrack(MediaType::video)->trackID; }
    static int audioTrack() { return clip_->firstTrack(MediaType::audio)->trackID; }

    // A 320 × 240 composition with one instruction covering the whole duration, showing the single
    // track given.
    static VideoComposition layerForm(const Composition& composition, int trackID) {
        VideoComposition video;
        video.renderSize = {320, 240};
        VideoCompositionLayerInstruction layer;
        layer.trackID = trackID;
        video.instructions = {std::make_shared<LayerVideoCompositionInstruction>(
            MediaTimeRange{MediaTime::zero(), composition.duration()},
            std::vector<VideoCompositionLayerInstruction>{layer})};
        return video;
    }

    static VideoComposition customForm(const Composition& composition, int trackID,
                                       std::shared_ptr<RecordingCompositor::Log> log,
                                       std::optional<MediaTime> failAt = std::nullopt) {
        VideoComposition video = layerForm(composition, trackID);
        // The factory makes a new `RecordingCompositor` each time it is called; all of them write
        // to the same `log`.
        video.customCompositor = [log, failAt] {
            return std::make_unique<RecordingCompositor>(log, failAt);
        };
        return video;
    }

private:
    static inline TemporaryFolder* folder_ = nullptr;
    static inline std::shared_ptr<const Asset> clip_;
};

// The grey level of a composed frame's left half.
int level(const PixelBuffer& frame) {
    // Reads the byte at offset 1 of pixel 80 on row 120, with four bytes per pixel.
    return frame.row(120)[4 * 80 + 1];
}

} // namespace

// One second of composition gives 30 video frames at 1/30 s each and 44,100 audio frames. A time
// range limits reading to the frames whose times fall inside it.
TEST_F(CompositionReaderTest, OneSecondReadsAsThirtyFramesAndItsMixAtOnce) {
    MutableComposition mutableComposition;
    CompositionTrack* video = mutableComposition.addTrack(MediaType::video);
    CompositionTrack* audio = mutableComposition.addTrack(MediaType::audio);
    // Source 0.5 s to 1.5 s at twice the speed: 0.5 s, frames 15, 17, 19...
    video->insertTimeRange({seconds(0.5), seconds(1)}, clip(), videoTrack(), seconds(0));
    // After scaling, source 0.5–1.5 s fills composition 0–0.5 s. The next insert pushes it aside
    // and puts source 0–0.5 s at composition 0.5 s.
    video->scaleTimeRange({seconds(0), seconds(1)}, seconds(0.5));
    video->insertTimeRange({seconds(0), seconds(0.5)}, clip(), videoTrack(), seconds(0.5));
    audio->insertTimeRange({seconds(0), seconds(1)}, clip(), audioTrack(), seconds(0));
    Composition composition = mutableComposition.copy();
    ASSERT_EQ(composition.duration(), seconds(1));

    CompositionReader reader(composition, {.threads = 4});
    reader.addVideoOutput(layerForm(composition, video->trackID()));
    reader.addAudioOutput(std::nullopt);
    ASSERT_TRUE(reader.startReading());

    std::size_t audioFrames = 0;
    // Audio is drained on its own thread while this thread drains video.
    std::thread audioPump([&] {
        while (auto run = reader.copyNextAudioSamples()) {
            audioFrames += run->frameCount();
        }
    });
    std::vector<VideoFrame> frames;
    while (auto frame = reader.copyNextVideoFrame()) {
        frames.push_back(*frame);
    }
    audioPump.join();

    EXPECT_EQ(reader.status(), CompositionReader::Status::completed);
    EXPECT_EQ(audioFrames, 44100u);
    ASSERT_EQ(frames.size(), 30u);
    for (int n = 0; n < 30; ++n) {
        EXPECT_EQ(frames[n].time, MediaTime(n, 30)) << n;
        EXPECT_EQ(frames[n].duration, MediaTime(1, 30)) << n;
        ASSERT_EQ(frames[n].buffer.width(), 320);
        // For example, frame 3 shows clip frame 21 and frame 20 shows clip frame 5.
        int shown = n < 15 ? 15 + 2 * n : n - 15;
        EXPECT_NEAR(level(frames[n].buffer), testFrameLevel(shown), 6) << n;
    }

    // A later part alone: frames from the first frame time in it.
    CompositionReader part(composition, {.timeRange = MediaTimeRange{seconds(0.51), seconds(0.2)}});
    part.addVideoOutput(layerForm(composition, video->trackID()));
    ASSERT_TRUE(part.startReading());
    std::vector<MediaTime> times;
    while (auto frame = part.copyNextVideoFrame()) {
        times.push_back(frame->time);
        // Composition frame n >= 15 shows source frame n - 15.
        EXPECT_NEAR(level(frame->buffer), testFrameLevel(static_cast<int>(times.size())), 6);
    }
    ASSERT_EQ(times.size(), 6u);
    EXPECT_EQ(times.front(), MediaTime(16, 30));
}

// Composition 0–1 s is an empty gap, 1–2 s shows clip 1–2 s, and 2–3 s holds the clip's last
// picture. That gives 90 frames, and with four threads only requests before 1 s see no source
// frame.
TEST_F(CompositionReaderTest, RequestsInParallelSeeNoSourceFrameInAGap) {
    MutableComposition mutableComposition;
    CompositionTrack* video = mutableComposition.addTrack(MediaType::video);
    video->insertTimeRange({seconds(0), seconds(1)}, clip(), videoTrack(), seconds(1));
    // Past the media's end: the last half second holds its last picture.
    video->insertTimeRange({seconds(1.5), seconds(1)}, clip(), videoTrack(), seconds(2));
    Composition composition = mutableComposition.copy();

    auto log = std::make_shared<RecordingCompositor::Log>();
    CompositionReader reader(composition, {.threads = 4});
    reader.addVideoOutput(customForm(composition, video->trackID(), log));
    ASSERT_TRUE(reader.startReading());
    int count = 0;
    while (auto frame = reader.copyNextVideoFrame()) {
        EXPECT_EQ(frame->time, MediaTime(count++, 30));
    }
    EXPECT_EQ(reader.status(), CompositionReader::Status::completed);
    ASSERT_EQ(count, 90);
    ASSERT_EQ(log->sawSource.size(), 90u);
    for (const auto& [time, saw] : log->sawSource) {
        EXPECT_EQ(saw, time >= seconds(1)) << time;
    }
}

// A compositor error at frame 10 fails the reader with the compositor's domain, code and message,
// after which `startReading` returns false. Cancelling twice, from another thread and from this
// one, leaves the reader cancelled with no error and refusing new outputs.
TEST_F(CompositionReaderTest, CompositorErrorFailsTheReaderAndCancelStopsIt) {
    MutableComposition mutableComposition;
    CompositionTrack* video = mutableComposition.addTrack(MediaType::video);
    video->insertTimeRange({seconds(0), seconds(2)}, clip(), videoTrack(), seconds(0));
    Composition composition = mutableComposition.copy();

    auto log = std::make_shared<RecordingCompositor::Log>();
    CompositionReader failing(composition, {.threads = 3});
    failing.addVideoOutput(customForm(composition, video->trackID(), log, MediaTime(10, 30)));
    ASSERT_TRUE(failing.startReading());
    int delivered = 0;
    while (failing.copyNextVideoFrame()) {
        ++delivered;
    }
    // Frames from the failing time on are never delivered, so at most frames 0–9 are.
    EXPECT_LE(delivered, 10);
    EXPECT_EQ(failing.status(), CompositionReader::Status::failed);
    ASSERT_TRUE(failing.error().has_value());
    EXPECT_EQ(failing.error()->kind(), MediaError::Kind::compositionFailed);
    EXPECT_EQ(failing.error()->domain(), "TestCompositor");
    EXPECT_EQ(failing.error()->code(), 7);
    EXPECT_EQ(failing.error()->message(), "Cannot draw");
    EXPECT_FALSE(failing.startReading());

    // Cancelling from another thread while frames are being read.
    CompositionReader cancelled(composition);
    cancelled.addVideoOutput(layerForm(composition, video->trackID()));
    cancelled.addAudioOutput(std::nullopt);
    ASSERT_TRUE(cancelled.startReading());
    ASSERT_TRUE(cancelled.copyNextVideoFrame().has_value());
    std::thread([&] { cancelled.cancelReading(); }).join();
    cancelled.cancelReading();
    EXPECT_FALSE(cancelled.copyNextVideoFrame().has_value());
    EXPECT_FALSE(cancelled.copyNextAudioSamples().has_value());
    EXPECT_EQ(cancelled.status(), CompositionReader::Status::cancelled);
    EXPECT_FALSE(cancelled.error().has_value());
    EXPECT_THROW(cancelled.addAudioOutput(std::nullopt), MediaError);
}

// Bottom track: clip 0–1 s, then a cut to clip 1.2–1.6 s at 1 s. Top track: clip 1–2 s at 0.5 s,
// then clip 0.2–0.7 s at 1.8 s. The duration is 2.3 s, or 69 frames.
TEST_F(CompositionReaderTest, TracksComingInLaterAndCutsShowTheirOwnFramesInOrder) {
    MutableComposition mutableComposition;
    CompositionTrack* bottom = mutableComposition.addTrack(MediaType::video);
    CompositionTrack* top = mutableComposition.addTrack(MediaType::video);
    // A cut forward within the clip, then nothing.
    bottom->insertTimeRange({seconds(0), seconds(1)}, clip(), videoTrack(), seconds(0));
    bottom->insertTimeRange({seconds(1.2), seconds(0.4)}, clip(), videoTrack(), seconds(1));
    // Coming in at 0.5 s on top, a gap, a cut back to earlier in the clip.
    top->insertTimeRange({seconds(1), seconds(1)}, clip(), videoTrack(), seconds(0.5));
    top->insertTimeRange({seconds(0.2), seconds(0.5)}, clip(), videoTrack(), seconds(1.8));
    Composition composition = mutableComposition.copy();
    ASSERT_EQ(composition.duration(), seconds(2.3));

    VideoComposition video;
    video.renderSize = {320, 240};
    VideoCompositionLayerInstruction topLayer;
    topLayer.trackID = top->trackID();
    VideoCompositionLayerInstruction bottomLayer;
    bottomLayer.trackID = bottom->trackID();
    video.instructions = {std::make_shared<LayerVideoCompositionInstruction>(
        MediaTimeRange{MediaTime::zero(), composition.duration()},
        std::vector<VideoCompositionLayerInstruction>{topLayer, bottomLayer})};

    // The clip frame each composition frame shows; none on black.
    auto shown = [](int n) -> std::optional<int> {
        // While the top track has media it wins, so frame 15 shows clip frame 30 and frame 54
        // shows clip frame 6. Elsewhere the bottom track shows through: frame 30 shows clip frame
        // 36, and frames 42–53 are black.
        if (n >= 15 && n < 45) {
            return n + 15;
        }
        if (n >= 54) {
            return n - 48;
        }
        if (n < 30) {
            return n;
        }
        if (n < 42) {
            return n + 6;
        }
        return std::nullopt;
    };
    // The same frames must come out in order both single-threaded and with four threads.
    for (int threads : {1, 4}) {
        CompositionReader reader(composition, {.threads = threads});
        reader.addVideoOutput(video);
        ASSERT_TRUE(reader.startReading());
        int n = 0;
        while (auto frame = reader.copyNextVideoFrame()) {
            ASSERT_EQ(frame->time, MediaTime(n, 30));
            // A neighbouring frame would be 4 levels away.
            int expected = shown(n) ? testFrameLevel(*shown(n)) : 0;
            EXPECT_NEAR(level(frame->buffer), expected, 1) << n << " with " << threads;
            bool opaque = true;
            for (int y = 0; y < frame->buffer.height(); ++y) {
                for (int x = 0; x < frame->buffer.width(); ++x) {
                    // The byte at offset 3 of every pixel must be 255, black frames included.
                    opaque = opaque && frame->buffer.row(y)[4 * x + 3] == 255;
                }
            }
            EXPECT_TRUE(opaque) << n;
            ++n;
        }
        EXPECT_EQ(n, 69);
        EXPECT_EQ(reader.status(), CompositionReader::Status::completed);
    }
}

// A source file removed after the composition was built fails the reader with `cannotOpen`, and
// the error message names the file.
TEST_F(CompositionReaderTest, ASourceThatCannotBeReadFailsTheReaderWithItsError) {
    TemporaryFolder folder;
    std::filesystem::copy_file(clip()->path, folder / "gone.mp4");
    auto gone = std::make_shared<const Asset>(Asset::load(folder / "gone.mp4"));
    MutableComposition mutableComposition;
    CompositionTrack* video = mutableComposition.addTrack(MediaType::video);
    video->insertTimeRange({seconds(0), seconds(1)}, clip(), videoTrack(), seconds(0));
    // Opened ahead of its first frame, while the first clip still shows.
    video->insertTimeRange({seconds(0), seconds(1)}, gone, videoTrack(), seconds(1));
    Composition composition = mutableComposition.copy();
    std::filesystem::remove(folder / "gone.mp4");

    CompositionReader reader(composition, {.threads = 2});
    reader.addVideoOutput(layerForm(composition, video->trackID()));
    ASSERT_TRUE(reader.startReading());
    int delivered = 0;
    while (reader.copyNextVideoFrame()) {
        ++delivered;
    }
    // The missing source starts at 1 s, so only the 30 frames before it can be delivered.
    EXPECT_LE(delivered, 30);
    EXPECT_EQ(reader.status(), CompositionReader::Status::failed);
    ASSERT_TRUE(reader.error().has_value());
    EXPECT_EQ(reader.error()->kind(), MediaError::Kind::cannotOpen);
    EXPECT_NE(reader.error()->message().find("gone.mp4"), std::string::npos);
}
