// Files as phones, cameras, screen recorders and the web write them, made by
// FFmpeg's own muxers and encoders, added through the real loader and shown
// by the preview as the application builds it: the real composition builder
// and player, on a clock the test moves.

#include "data/composition/TestProjects.h"
#include "data/media/FFmpegMediaLoader.h"
#include "domain/usecases/SplitClipUseCase.h"
#include "presentation/support/PreviewHarness.h"
#include "support/ForeignMedia.h"
#include "support/media/FieldPictures.h"
#include "support/media/ForeignClips.h"
#include "support/media/FrameAt.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace vexel;
using media::MediaTime;
using vexel::testing::FieldOrder;
using vexel::testing::ForeignAudio;
using vexel::testing::ForeignMedia;
using vexel::testing::foreignPicture;
using vexel::testing::ForeignVideo;
using vexel::testing::paintedGreyLevel;
using vexel::testing::quickX264;

namespace {

// A foreign file to write under `name`, what goes into it, and the size the preview must report.
// That size can differ from the coded one: pal.mp4 is coded 720x576 with a sample aspect of 64:45,
// so it must show 720 * 64 / 45 = 1024 wide and 576 high.
struct Source {
    std::string name;
    ForeignMedia media;
    media::Size shown;
};

// Pictures at 25 a second, long enough for frame 45 (1.8 s).
std::vector<Source> sources() {
    // The one source whose shown width is not its coded width, so it gets the aspect fields that
    // the designated initialisers below cannot reach inside `foreignPicture`'s result.
    ForeignVideo pal = foreignPicture("libx264", 50, 720, 576, quickX264());
    pal.aspectNumerator = 64;
    pal.aspectDenominator = 45;
    // Each entry differs in container, video encoder or sound. silent.mkv has no audio stream, and
    // camera.mts sets `startSeconds`, so its timestamps do not begin at zero.
    return {
        {"phone.webm",
         {.container = "webm",
          .video = foreignPicture("libvpx-vp9", 50, 320, 240,
                                  {{"deadline", "realtime"}, {"cpu-used", "8"}}),
          .audio = ForeignAudio{.encoder = "libopus", .seconds = 2.0}},
         {320, 240}},
        {"screen.mkv",
         {.container = "matroska",
          .video = foreignPicture("libaom-av1", 50, 160, 120,
                                  {{"cpu-used", "8"}, {"usage", "realtime"}}),
          .audio = ForeignAudio{.encoder = "libopus", .seconds = 2.0}},
         {160, 120}},
        {"camera.mkv",
         {.container = "matroska",
          .video = foreignPicture("libx264", 50, 320, 240, quickX264()),
          .audio = ForeignAudio{.seconds = 2.0}},
         {320, 240}},
        {"silent.mkv",
         {.container = "matroska", .video = foreignPicture("libx264", 50, 320, 240, quickX264())},
         {320, 240}},
        {"camera.mts",
         {.container = "mpegts",
          .video = foreignPicture("libx264", 50, 320, 240, quickX264()),
          .audio = ForeignAudio{.encoder = "ac3", .seconds = 2.0},
          .startSeconds = 1.48},
         {320, 240}},
        {"pal.mp4", {.container = "mp4", .video = pal}, {1024, 576}},
    };
}

// The frames the player hands over while the clock moves on in steps of
// 10 ms, by their index on the preview's 30 a second, until frame `last`.
std::map<std::int64_t, media::PixelBuffer>
playUntil(test::PreviewHarness& harness, std::int64_t last,
          const std::shared_ptr<vexel::testing::RecordedSound>& sound = nullptr) {
    // Keyed by preview frame index. A later frame that converts to the same index overwrites the
    // earlier one, so each index holds the last frame handed over for it.
    std::map<std::int64_t, media::PixelBuffer> frames;
    // Declared after `frames` so it is destroyed first. That cuts the connection, whose lambda
    // holds `frames` by reference, before the map is returned.
    QObject context;
    QObject::connect(&harness.preview.player(), &playback::Player::videoFrameChanged, &context,
                     [&](const media::VideoFrame& frame) {
                         // For example, a frame stamped 43/30 s is stored under 43. File frames at
                         // 25 a second land on the nearest 30ths the conversion gives.
                         frames[frame.time.convertScale(30).value()] = frame.buffer;
                     });
    // Has no slot. Started only with `sound`: it keeps the event loop waking every millisecond, so
    // the condition below is checked again while the sound is being written.
    QTimer looks;
    if (sound) {
        looks.start(std::chrono::milliseconds(1));
    }
    // Playback must have really started before the clock is moved, or the first steps of time pass
    // with nothing playing.
    harness.preview.togglePlayback();
    EXPECT_TRUE(vexel::testing::runEventsUntil([&] { return harness.preview.isPlaying(); }));
    // At most 300 steps, that is 3 s of the manual clock. The loop ends early once frame `last`
    // has arrived. From preview frame 31 to 43, about 40 steps are needed.
    for (int step = 0; step < 300 && !frames.contains(last); ++step) {
        // Time moves only here. Between steps, the player can catch up on its own schedule.
        harness.clock->advanceBy(std::chrono::milliseconds(10));
        // With `sound`, also until the sound of that moment is heard: the
        // clock moves on whatever the sound's writer does, whose writing
        // the timer looks at, as no event tells of it.
        vexel::testing::runEventsUntil([&] {
            // A step is done when the frame shown is less than one preview frame behind the
            // player's time. With `sound`, the samples written must also cover that time: at 0.5
            // s, that is 22050 frames at 44100 a second.
            const auto& shown = harness.preview.player().currentVideoFrame();
            const MediaTime now = harness.preview.player().currentTime();
            return shown && now - shown->time < MediaTime(1, 30) &&
                   (!sound || MediaTime(static_cast<std::int64_t>(sound->frames()), 44100) >= now);
        });
    }
    // The second toggle pauses, so the caller's next seek or the harness's end does not meet a
    // running player.
    harness.preview.togglePlayback();
    return frames;
}

} // namespace

// Each source is written, loaded through the real loader for its duration, and put on a timeline
// as one whole-file clip. The preview is then sought, scrubbed and played over it.
TEST(ForeignMediaPreview, EachFileShowsItsFramesAtItsShapeSoughtScrubbedAndPlayed) {
    for (const Source& source : sources()) {
        SCOPED_TRACE(source.name);
        test::PreviewHarness harness;
        // Points XDG_CACHE_HOME at this iteration's folder for as long as `cache` lives, so what
        // the preview caches for one file stays out of another's way.
        vexel::testing::ScopedEnvironment cache{"XDG_CACHE_HOME", harness.folder.path().string()};
        const std::filesystem::path file = harness.folder / source.name;
        vexel::testing::writeForeignMedia(file, source.media);
        const MediaAsset asset = FFmpegMediaLoader().loadAsset(file);
        harness.load(vexel::testing::projectOfWholeFile(file, asset.duration));

        ASSERT_TRUE(harness.preview.hasContent());
        // This is the shown size, not the coded one: 1024x576 for pal.mp4.
        EXPECT_EQ(harness.preview.videoSize(), source.shown);
        // Preview frame n (at n / 30 s) shows the file's frame painted for its
        // time, whether its picture starts a little late or its clock late.
        auto expectShows = [&](const media::PixelBuffer& frame, int n) {
            EXPECT_EQ(frame.width(), source.shown.width);
            EXPECT_EQ(frame.height(), source.shown.height);
            // Integer division maps preview frame n to the file's frame at 25 a second. 31 gives
            // 775 / 30 = 25, 55 gives 45 and 43 gives 35. A grey level within 2.5 counts as that
            // frame.
            EXPECT_NEAR(paintedGreyLevel(frame), vexel::testing::foreignFrameLevel(n * 25 / 30),
                        2.5)
                << "preview frame " << n;
        };
        // Seeking and scrubbing are both checked, each landing on an exact preview frame time that
        // `waitForFrame` waits for.
        harness.preview.seek(31.0 / 30);
        ASSERT_TRUE(harness.waitForFrame(MediaTime(31, 30)));
        expectShows(harness.preview.player().currentVideoFrame()->buffer, 31);
        harness.preview.scrub(55.0 / 30);
        ASSERT_TRUE(harness.waitForFrame(MediaTime(55, 30)));
        expectShows(harness.preview.player().currentVideoFrame()->buffer, 55);

        // Played from frame 31 back to 43, so about 0.4 s of playback is checked after a seek, not
        // only after a still.
        harness.preview.seek(31.0 / 30);
        ASSERT_TRUE(harness.waitForFrame(MediaTime(31, 30)));
        const auto played = playUntil(harness, 43);
        // The failure message names the highest index reached, which shows how far playback got.
        ASSERT_TRUE(played.contains(43)) << "playing stopped at frame " << played.rbegin()->first;
        expectShows(played.at(43), 43);
    }
}

// Both field orders are written. Each picture is painted by `movingEdgeFields`, whose edge is in a
// different place in each field, so a picture built wrongly from its two fields shows combing.
TEST(ForeignMediaPreview, InterlacedPicturesShowWholeSoughtAndPlayed) {
    for (FieldOrder order : {FieldOrder::topFieldFirst, FieldOrder::bottomFieldFirst}) {
        SCOPED_TRACE(order == FieldOrder::topFieldFirst ? "top field first" : "bottom first");
        test::PreviewHarness harness;
        vexel::testing::ScopedEnvironment cache{"XDG_CACHE_HOME", harness.folder.path().string()};
        const std::filesystem::path file = harness.folder / "camera.mp4";
        ForeignVideo video = foreignPicture("libx264", 40, 320, 240, quickX264());
        video.fields = order;
        // With `paint` set here, `showsEdgeOfFrame` can tell which file frame is shown, and
        // `combing` can tell whether its fields were joined into one whole picture.
        video.paint = vexel::testing::movingEdgeFields(order);
        vexel::testing::writeForeignMedia(file, {.container = "mp4", .video = video});
        const MediaAsset asset = FFmpegMediaLoader().loadAsset(file);
        harness.load(vexel::testing::projectOfWholeFile(file, asset.duration));

        // Preview frame 31 shows the file's frame 25, frame 43 its frame 35.
        harness.preview.seek(31.0 / 30);
        ASSERT_TRUE(harness.waitForFrame(MediaTime(31, 30)));
        const media::PixelBuffer& sought = harness.preview.player().currentVideoFrame()->buffer;
        EXPECT_TRUE(vexel::testing::showsEdgeOfFrame(sought, 25));
        // A combing measure under 0.15 counts as a whole picture. The same bound is used after
        // playing.
        EXPECT_LT(vexel::testing::combing(sought, 25), 0.15) << "sought";
        const auto played = playUntil(harness, 43);
        ASSERT_TRUE(played.contains(43));
        EXPECT_TRUE(vexel::testing::showsEdgeOfFrame(played.at(43), 35));
        EXPECT_LT(vexel::testing::combing(played.at(43), 35), 0.15) << "played";
    }
}

// Two transport streams are written once: one named for key frames 10 s apart, one a camera
// stream. Each timeline `transportStreamTimelines` builds from them is checked in turn, with a
// fresh harness.
TEST(ForeignMediaPreview, TransportStreamsShowEachFrameWhateverTheirKeyFramesSoughtAndPlayed) {
    vexel::testing::TemporaryFolder media;
    const std::filesystem::path stream = media / "gop10s.ts";
    const std::filesystem::path camera = media / "one.MTS";
    vexel::testing::writeForeignMedia(stream, vexel::testing::tenSecondKeyFrameStream());
    vexel::testing::writeForeignMedia(camera, vexel::testing::oneIntervalCameraStream());
    for (const std::vector<Clip>& clips :
         vexel::testing::transportStreamTimelines(stream, camera)) {
        SCOPED_TRACE(std::to_string(clips.size()) + " clips");
        test::PreviewHarness harness;
        vexel::testing::ScopedEnvironment cache{"XDG_CACHE_HOME", harness.folder.path().string()};
        harness.load(vexel::testing::projectOf({vexel::testing::trackOf(TrackType::video, clips)}));
        ASSERT_TRUE(harness.preview.hasContent());
        auto shown = [&] {
            return vexel::testing::paintedFrameNumber(
                harness.preview.player().currentVideoFrame()->buffer);
        };
        // Sought in turn, and scrubbed to, as a drag of the playhead does.
        const std::vector<std::int64_t> frames = vexel::testing::framesAcross(clips);
        // Even positions seek and odd ones scrub, so both paths meet every kind of frame in the
        // list.
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const std::int64_t n = frames[i];
            if (i % 2 == 0) {
                harness.preview.seek(n / 30.0);
            } else {
                harness.preview.scrub(n / 30.0);
            }
            ASSERT_TRUE(harness.waitForFrame(MediaTime(n, 30))) << "frame " << n;
            // `sourceFrameShown` gives the source frame number the timeline should show at preview
            // frame n. The painted number on the picture must match it.
            EXPECT_EQ(shown(), vexel::testing::sourceFrameShown(clips, n)) << "frame " << n;
        }
        // Played from the first clip into the second.
        const std::int64_t cut = frames[4];
        harness.preview.seek((cut - 3) / 30.0);
        ASSERT_TRUE(harness.waitForFrame(MediaTime(cut - 3, 30)));
        const auto played = playUntil(harness, cut + 6);
        ASSERT_TRUE(played.contains(cut + 6)) << "playing stopped at " << played.rbegin()->first;
        // Every frame handed over during play is checked, not only the last one, so a wrong frame
        // at the cut is caught.
        for (const auto& [n, frame] : played) {
            EXPECT_EQ(vexel::testing::paintedFrameNumber(frame),
                      vexel::testing::sourceFrameShown(clips, n))
                << "played frame " << n;
        }
    }
}

// Files whose sound starts before or after their picture are played whole and split. The heard
// sound is used to find where the file's time zero lands, and both sound and picture must agree
// with that place.
TEST(ForeignMediaPreview, SoundBeforeOrAfterThePictureKeepsItsPlaceInEveryPiecePlayedAndSought) {
    using vexel::testing::offsetPictureAt;
    for (const vexel::testing::OffsetSound& source : vexel::testing::offsetSoundFiles()) {
        SCOPED_TRACE(source.name);
        vexel::testing::TemporaryFolder media;
        const std::filesystem::path file = media / source.name;
        vexel::testing::writeForeignMedia(file, source.media);
        const MediaAsset asset = FFmpegMediaLoader().loadAsset(file);
        // The whole clip, and the clip split where the file has sound but no
        // picture, as the user splits it.
        const Project whole = vexel::testing::projectOfWholeFile(file, asset.duration);
        // Each split cuts the last piece at the next point, so the points fall inside it only if
        // they come in rising order.
        Project split = whole;
        for (const double at : vexel::testing::offsetSoundSplits(source)) {
            split = SplitClipUseCase().applyTo(split, split.tracks[0].clips.back().id, at);
        }
        for (const Project& project : {whole, split}) {
            SCOPED_TRACE(std::to_string(project.tracks[0].clips.size()) + " pieces");
            auto sound = std::make_shared<vexel::testing::RecordedSound>();
            test::PreviewHarness harness(3600, sound);
            harness.load(project);
            ASSERT_TRUE(harness.preview.hasContent());

            // Played from the start past the tone's step and the cuts: the
            // sound heard places the file's zero where the export does.
            ASSERT_TRUE(harness.waitForFrame(MediaTime::zero()));
            // Play stops 0.05 s short of the end, and at frame 75 at most. For example, a 2.0 s
            // file gives floor(1.95 * 30) = 58, and a 3.0 s file gives 75.
            const std::int64_t last =
                std::min<std::int64_t>(75, std::llround(std::floor((asset.duration - 0.05) * 30)));
            const auto played = playUntil(harness, last, sound);
            ASSERT_TRUE(played.contains(last)) << "playing stopped at " << played.rbegin()->first;
            // The recorded sound must reach the last frame's time. For frame 58, that is 58 *
            // 44100 / 30 = 85260 frames.
            ASSERT_GE(sound->frames(), last * 44100 / 30);
            std::vector<double> left;
            // Samples are interleaved stereo, so even indices are the left channel.
            const std::vector<float> heard = sound->taken();
            for (std::size_t i = 0; i < heard.size(); i += 2) {
                left.push_back(heard[i]);
            }
            const std::optional<double> step = vexel::testing::toneStepIn(left, 44100, 0);
            ASSERT_TRUE(step.has_value());
            // `origin` is where the file's zero lies in the heard sound: the step's time less the
            // tone's start in the file and the step's offset inside the tone.
            const double origin = *step - source.toneStart - vexel::testing::kOffsetToneStep;
            EXPECT_GT(origin, -0.006);
            // The accepted origin runs from -6 ms to 1024/48000 s (about 21.3 ms) plus 6 ms.
            EXPECT_LT(origin, 1024.0 / 48000 + 0.006);
            // Silence until the tone, then the tone without a gap, at its two
            // levels (peaks of 0.4 and 0.1): 10 ms at a time, away from
            // changes.
            const double toneAt = origin + source.toneStart;
            const double toneEnd = origin + source.toneEnd();
            // Windows of 441 samples, 10 ms at 44100 a second. A window that would run past the
            // end is dropped.
            for (std::size_t at = 0; at + 441 <= left.size(); at += 441) {
                const double from = at / 44100.0;
                const double peak = std::abs(*std::max_element(
                    left.begin() + static_cast<std::ptrdiff_t>(at),
                    left.begin() + static_cast<std::ptrdiff_t>(at + 441),
                    [](double a, double b) { return std::abs(a) < std::abs(b); }));
                // Margins of 20 ms to 30 ms keep windows near the tone's start, step or end
                // unchecked. Before the tone, the peak must stay under 0.01. Before the step, it
                // must be above 0.3, and after the step, above 0.075.
                if (from + 0.02 < toneAt) {
                    EXPECT_LT(peak, 0.01) << "at " << from << " s";
                } else if (from > toneAt + 0.03 && from + 0.02 < *step) {
                    EXPECT_GT(peak, 0.3) << "at " << from << " s";
                } else if (from > *step + 0.02 && from + 0.03 < toneEnd) {
                    EXPECT_GT(peak, 0.075) << "at " << from << " s";
                }
            }
            for (const auto& [n, frame] : played) {
                // Frames close to a picture change are skipped, since a small sound offset could
                // rightly show either picture.
                if (!vexel::testing::nearPictureChange(source, origin, n / 30.0)) {
                    EXPECT_EQ(vexel::testing::paintedFrameNumber(frame),
                              offsetPictureAt(source, origin, n / 30.0))
                        << "played frame " << n;
                }
            }
            // Sought and scrubbed: the picture of that moment, the first one
            // before the picture begins, the last one after it ends.
            for (const std::int64_t n : {3, 17, 40, 69, 73, 90, 117}) {
                // Frames within 0.05 s of the end or near a picture change are skipped. For
                // example, 117/30 = 3.9 s is left out for any file of 3.95 s or less.
                if (vexel::testing::nearPictureChange(source, origin, n / 30.0) ||
                    n / 30.0 >= asset.duration - 0.05) {
                    continue;
                }
                if (n % 2 == 0) {
                    harness.preview.seek(n / 30.0);
                } else {
                    harness.preview.scrub(n / 30.0);
                }
                ASSERT_TRUE(harness.waitForFrame(MediaTime(n, 30))) << "frame " << n;
                EXPECT_EQ(vexel::testing::paintedFrameNumber(
                              harness.preview.player().currentVideoFrame()->buffer),
                          offsetPictureAt(source, origin, n / 30.0))
                    << "sought frame " << n;
            }
        }
    }
}
