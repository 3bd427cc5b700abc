#include "data/composition/CompositionBuilder.h"
#include "data/composition/ColorAdjustInstruction.h"
#include "data/composition/CompositionBuilderError.h"
#include "data/composition/TestProjects.h"
#include "data/media/StagingFolder.h"
#include "foundation/CancellationError.h"
#include "foundation/FileDescriptor.h"
#include "platform/media/AudioMixer.h"
#include "support/Fifo.h"
#include "support/FileContents.h"
#include "support/RecordingLogger.h"
#include "support/media/MovieMaker.h"
#include "support/media/TemporaryFolder.h"
#include "support/media/WavWriter.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <thread>
#include <tuple>

using namespace vexel;
using media::MediaTime;
using media::MediaTimeRange;
using media::MediaType;
using vexel::test::namesIn;
using vexel::test::writeFile;
using vexel::testing::clipOf;
using vexel::testing::projectOf;
using vexel::testing::ScopedEnvironment;
using vexel::testing::splitAtEach;
using vexel::testing::TemporaryFolder;
using vexel::testing::trackOf;

namespace {

MediaTime s(double seconds) {
    return MediaTime::fromSeconds(seconds);
}

// Files written with the project's own writer when a test first asks for
// them (each test runs in a process of its own).
class TestMedia {
public:
    TemporaryFolder folder;
    ScopedEnvironment cacheHome{"XDG_CACHE_HOME", folder.path().string()};

    // 10 s of picture and sound.
    std::filesystem::path movie() {
        return made("movie.mp4", [](const auto& path) {
            vexel::testing::writeTestMovie(
                path, {.width = 64, .height = 48, .frameRate = 5, .frameCount = 50});
        });
    }
    // 10 s of sound only.
    std::filesystem::path tone() {
        return made("tone.m4a", [](const auto& path) {
            vexel::testing::writeTestMovie(path,
                                           {.frameRate = 10, .frameCount = 100, .hasVideo = false});
        });
    }
    // The same tone for 2.0011 s, a length off the composition's grid, at
    // 48 kHz as a recorder writes it.
    std::filesystem::path oddTone() {
        return made("odd-tone.wav", [](const auto& path) {
            constexpr int rate = 48000;
            vexel::testing::WavWriter wav(path, rate, 2);
            std::vector<std::int16_t> samples;
            for (int i = 0; i < 96053; ++i) {
                const double phase = 2 * std::numbers::pi * 440 * i / rate;
                const auto value = static_cast<std::int16_t>(std::lround(12000 * std::sin(phase)));
                samples.insert(samples.end(), {value, value});
            }
            wav.append(samples);
            wav.finish();
        });
    }
    // 2 s of picture without sound.
    std::filesystem::path silentMovie() {
        return made("silent.mp4", [](const auto& path) {
            vexel::testing::writeTestMovie(
                path,
                {.width = 64, .height = 48, .frameRate = 5, .frameCount = 10, .hasAudio = false});
        });
    }
    // 6 s of picture with 1 s of sound.
    std::filesystem::path shortSound() {
        return made("short-sound.mp4", [](const auto& path) {
            vexel::testing::writeTestMovie(path, {.width = 64,
                                                  .height = 48,
                                                  .frameRate = 5,
                                                  .frameCount = 30,
                                                  .soundFrameCount = 5});
        });
    }

private:
    template <typename Write>
    std::filesystem::path made(const std::string& name, const Write& write) {
        std::filesystem::path path = folder / name;
        if (!std::filesystem::exists(path)) {
            write(path);
        }
        return path;
    }
};

std::shared_ptr<const ColorAdjustInstruction> instructionOf(const media::VideoComposition& video) {
    EXPECT_TRUE(video.customCompositor);
    EXPECT_EQ(video.instructions.size(), 1u);
    auto instruction = std::dynamic_pointer_cast<const ColorAdjustInstruction>(
        video.instructions.empty() ? nullptr : video.instructions[0]);
    if (!instruction) {
        throw std::runtime_error("not drawn by the frame compositor");
    }
    return instruction;
}

// Times a click on the ruler leaves, at every zoom: off the composition's
// 1/600 s grid, on a half step of it (2.6075 s), a thousandth off one.
constexpr double rulerClicks[] = {0.7694, 1.9236, 2.6075, 3.3769, 4.1234,
                                  5.0011, 6.6667, 7.3019, 8.1005};

// The media a composition track lays down, its one run of a source.
const media::CompositionTrackSegment& mediaOf(media::MutableComposition& composition,
                                              std::int32_t trackID) {
    for (const auto& segment : composition.track(trackID)->segments()) {
        if (!segment.isEmpty()) {
            return segment;
        }
    }
    throw std::runtime_error("track " + std::to_string(trackID) + " holds no media");
}

// The left channel of a composition's mixed sound, full scale 1.
std::vector<float> mixedSound(const media::Composition& composition,
                              const std::optional<media::AudioMix>& mix) {
    media::AudioMixer mixer(composition, mix);
    std::vector<float> left;
    while (std::optional<media::FloatAudioSamples> run = mixer.next(4096)) {
        for (std::size_t i = 0; i < run->samples.size(); i += 2) {
            left.push_back(run->samples[i]);
        }
    }
    return left;
}

double rms(const std::vector<float>& sound, std::size_t from, std::size_t count) {
    double sum = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        sum += double(sound[i]) * sound[i];
    }
    return std::sqrt(sum / double(count));
}

// The quietest and loudest of a sound's windows of `window` samples, a
// quarter window apart and the last one ending with it.
struct Levels {
    double lowest = 0;
    std::size_t lowestAt = 0;
    double highest = 0;
    std::size_t highestAt = 0;
};

Levels levelsOf(const std::vector<float>& sound, std::size_t window) {
    Levels levels{rms(sound, 0, window), 0, rms(sound, 0, window), 0};
    auto look = [&](std::size_t at) {
        const double level = rms(sound, at, window);
        if (level < levels.lowest) {
            levels.lowest = level;
            levels.lowestAt = at;
        }
        if (level > levels.highest) {
            levels.highest = level;
            levels.highestAt = at;
        }
    };
    for (std::size_t at = 0; at + window <= sound.size(); at += window / 4) {
        look(at);
    }
    look(sound.size() - window);
    return levels;
}

class CompositionBuilderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { media = new TestMedia(); }
    static void TearDownTestSuite() {
        delete media;
        media = nullptr;
    }

    static TestMedia* media;
    std::shared_ptr<test::RecordingLogger> logger = std::make_shared<test::RecordingLogger>();
    CompositionBuilder builder{logger};

    CompositionBuilderError::Kind failureOf(const Project& project) {
        try {
            builder.buildComposition(project);
        } catch (const CompositionBuilderError& error) {
            return error.kind();
        }
        ADD_FAILURE() << "no error";
        return {};
    }
};

TestMedia* CompositionBuilderTest::media = nullptr;

} // namespace

TEST_F(CompositionBuilderTest, OnlyCrossDissolvesMoveLaterClipsOfTheirTrackEarlier) {
    struct Case {
        TransitionType out;
        std::vector<double> compositionStarts;
    };
    const Case cases[] = {{TransitionType::crossDissolve(), {0, 4, 9}},
                          {TransitionType::fade(), {0, 5, 10}},
                          {TransitionType::push(Direction::left), {0, 5, 10}}};
    for (const Case& c : cases) {
        Clip a = clipOf(TrackType::video, 0, 5, media->movie());
        a.transitionOut = TransitionEffect{1, c.out, EasingCurve::linear};
        Clip b = clipOf(TrackType::video, 5, 5, media->movie());
        Clip later = clipOf(TrackType::video, 10, 5, media->movie());
        // Stored out of order: placement goes by start time. The offset
        // starts again on the next track.
        Clip other = clipOf(TrackType::video, 5, 2, media->movie());
        auto result = builder.buildComposition(projectOf(
            {trackOf(TrackType::video, {later, a, b}), trackOf(TrackType::video, {other})}));

        ASSERT_EQ(result.videoEntries.size(), 4u);
        ASSERT_EQ(result.audioEntries.size(), 4u);
        for (std::size_t i = 0; i < 3; ++i) {
            const VideoTrackEntry& entry = result.videoEntries[i];
            EXPECT_EQ(entry.clipStartTime, s(5.0 * static_cast<double>(i)));
            EXPECT_EQ(entry.clipEndTime, s(5.0 * static_cast<double>(i) + 5));
            EXPECT_EQ(entry.compositionStartTime, s(c.compositionStarts[i]));
            EXPECT_EQ(entry.compositionEndTime, s(c.compositionStarts[i] + 5));
            EXPECT_EQ(mediaOf(*result.composition, entry.trackID).target.start,
                      s(c.compositionStarts[i]));
            // The clip's own sound goes in at the same place.
            EXPECT_EQ(mediaOf(*result.composition, result.audioEntries[i].trackID).target.start,
                      s(c.compositionStarts[i]));
        }
        EXPECT_EQ(result.videoEntries[3].compositionStartTime, s(5));
        EXPECT_EQ(result.videoEntries[0].naturalSize, (media::Size{64, 48}));
        EXPECT_EQ(result.contentDuration, s(c.compositionStarts[2] + 5));
    }
}

TEST_F(CompositionBuilderTest, ClipsArePlacedAtTheirSpeedAndNeverBeforeZero) {
    Clip fast = clipOf(TrackType::video, 0, 4, media->movie());
    fast.rate = 2.0;
    fast.sourceOffset = 1;
    fast.volume = 0.5;
    fast.opacity = 0.25;
    fast.colorAdjust = ColorAdjust{0.1, 1, 1};
    fast.transitionOut = TransitionEffect{2, TransitionType::crossDissolve(), EasingCurve::linear};
    // 3 s - 2 s of dissolve: still at 1 s. Then 1.5 s - 4 s: at 0, not before.
    Clip next = clipOf(TrackType::video, 3, 1, media->movie());
    next.transitionOut = fast.transitionOut;
    Clip early = clipOf(TrackType::video, 3.5, 1, media->movie());
    // Shorter than a composition tick: nothing to place, and no offset.
    Clip invisible = clipOf(TrackType::video, 3.6, 0.0005, media->movie());
    invisible.transitionOut = fast.transitionOut;
    auto result = builder.buildComposition(
        projectOf({trackOf(TrackType::video, {fast, next, early, invisible})}));

    ASSERT_EQ(result.videoEntries.size(), 3u);
    const VideoTrackEntry& entry = result.videoEntries[0];
    EXPECT_EQ(entry.opacity, 0.25f);
    EXPECT_EQ(entry.colorAdjust, fast.colorAdjust);
    EXPECT_EQ(entry.transitionOut, fast.transitionOut);
    for (std::int32_t trackID : {entry.trackID, result.audioEntries[0].trackID}) {
        const auto& segments = result.composition->track(trackID)->segments();
        ASSERT_EQ(segments.size(), 1u);
        EXPECT_EQ(segments[0].source, (MediaTimeRange{s(1), s(8)}));
        EXPECT_EQ(segments[0].target, (MediaTimeRange{s(0), s(4)}));
    }
    EXPECT_EQ(result.audioEntries[0].volume, 0.5f);
    EXPECT_EQ(result.videoEntries[1].compositionStartTime, s(1));
    EXPECT_EQ(result.videoEntries[2].compositionStartTime, s(0));
    EXPECT_EQ(result.videoEntries[2].clipStartTime, s(3.5));
}

TEST_F(CompositionBuilderTest, OverlaysBeyondTheVideoRideOnABlackCarrier) {
    auto text = [](double start, double duration) {
        return clipOf(TrackType::text, start, duration);
    };
    auto video = [&](double duration) {
        return clipOf(TrackType::video, 0, duration, media->movie());
    };

    // Only text: one carrier from zero as long as the text, and nothing to
    // mix.
    ExportComposition onlyText =
        builder.buildForExport(projectOf({trackOf(TrackType::text, {text(0, 6)})}));
    ASSERT_TRUE(onlyText.videoComposition);
    EXPECT_EQ(onlyText.videoComposition->renderSize, (media::Size{1920, 1080}));
    auto drawn = instructionOf(*onlyText.videoComposition);
    ASSERT_EQ(drawn->entries().size(), 1u);
    const ColorAdjustInstruction::Entry& carrier = drawn->entries()[0];
    EXPECT_TRUE(carrier.transform.isIdentity());
    EXPECT_EQ(carrier.fadeTiming, (FadeTimingInfo{1.0f, s(0), s(6), {}, {}, {}, {}}));
    EXPECT_FALSE(carrier.colorAdjust || carrier.cropRect || carrier.transitionType ||
                 carrier.transitionOutType || carrier.filter);
    EXPECT_EQ(drawn->timeRange(), (MediaTimeRange{s(0), MediaTime(3600, 600)}));
    ASSERT_EQ(drawn->textOverlays().size(), 1u);
    EXPECT_EQ(drawn->textOverlays()[0].text, "Hello");
    EXPECT_EQ(onlyText.composition.duration(), s(6));
    EXPECT_FALSE(onlyText.audioMix);

    // Text ending 5 ms after the video: within the slack, no carrier.
    auto slightlyLonger = builder.buildComposition(projectOf(
        {trackOf(TrackType::video, {video(10)}), trackOf(TrackType::text, {text(2, 8.005)})}));
    EXPECT_EQ(slightlyLonger.videoEntries.size(), 1u);
    EXPECT_EQ(slightlyLonger.contentDuration, MediaTime(6003, 600));

    // Text ending 2 s after the video: a 2 s carrier from the video's end,
    // last among the entries.
    auto longer = builder.buildComposition(projectOf(
        {trackOf(TrackType::text, {text(0, 12)}), trackOf(TrackType::video, {video(10)})}));
    ASSERT_EQ(longer.videoEntries.size(), 2u);
    EXPECT_EQ(longer.videoEntries[1].compositionStartTime, s(10));
    EXPECT_EQ(longer.videoEntries[1].compositionEndTime, s(12));
    EXPECT_EQ(longer.videoEntries[1].naturalSize, (media::Size{1920, 1080}));
    EXPECT_EQ(longer.contentDuration, s(12));
    EXPECT_EQ(longer.composition->duration(), s(12));

    // Images count whether or not their files exist; audio longer than the
    // images sets the carrier's length.
    auto images = builder.buildComposition(projectOf(
        {trackOf(TrackType::image, {clipOf(TrackType::image, 0, 3, media->folder / "a.png"),
                                    clipOf(TrackType::image, 2, 5, media->folder / "none.png")}),
         trackOf(TrackType::audio, {clipOf(TrackType::audio, 0, 9, media->tone())})}));
    ASSERT_EQ(images.videoEntries.size(), 1u);
    EXPECT_EQ(images.videoEntries[0].compositionEndTime, s(9));
    EXPECT_EQ(images.contentDuration, s(9));

    // Sound only: no carrier, the composition's length.
    auto sound = builder.buildComposition(
        projectOf({trackOf(TrackType::audio, {clipOf(TrackType::audio, 1, 2.5, media->tone())})}));
    EXPECT_TRUE(sound.videoEntries.empty());
    EXPECT_EQ(sound.contentDuration, s(3.5));
}

TEST_F(CompositionBuilderTest, ACarrierBegunIsFinishedAndOneShortCarrierServesAnyLength) {
    TemporaryFolder cache;
    ScopedEnvironment cacheHome{"XDG_CACHE_HOME", cache.path().string()};
    CompositionBuilder fresh{logger};
    auto texts = [](double length) {
        return projectOf({trackOf(TrackType::text, {clipOf(TrackType::text, 0, length)})});
    };

    // Edits come faster than a carrier is written: the build is cancelled
    // while it writes the carrier, which is still finished and kept. The
    // writing has begun once its file appears in the staging folder.
    const FileDescriptor watch(::inotify_init1(IN_CLOEXEC));
    ASSERT_GE(::inotify_add_watch(watch.get(), ensureStagingFolder().c_str(), IN_CREATE), 0);
    const FileDescriptor buildEnded(::eventfd(0, EFD_CLOEXEC));
    std::stop_source edited;
    std::jthread editor([&] {
        pollfd woken[] = {{watch.get(), POLLIN, 0}, {buildEnded.get(), POLLIN, 0}};
        ::poll(woken, 2, -1);
        edited.request_stop();
    });
    EXPECT_THROW(fresh.build(texts(300), edited.get_token()), CancellationError);
    const std::uint64_t one = 1;
    ASSERT_EQ(::write(buildEnded.get(), &one, sizeof one), ssize_t(sizeof one));
    editor.join();
    const std::vector<std::string> carrier{"carrier_1920x1080_1fps_10s.mp4"};
    ASSERT_EQ(namesIn(stagingFolderPath()), carrier);
    const auto written = std::filesystem::last_write_time(stagingFolderPath() / carrier[0]);

    // The next build, five minutes of text long, lays that carrier down one
    // piece after another, and writes nothing.
    auto built = fresh.buildComposition(texts(300.5));
    ASSERT_EQ(built.videoEntries.size(), 1u);
    EXPECT_EQ(built.videoEntries[0].compositionEndTime, s(300.5));
    EXPECT_EQ(built.contentDuration, s(300.5));
    const auto& pieces = built.composition->track(built.videoEntries[0].trackID)->segments();
    EXPECT_EQ(pieces.size(), 28u); // 27 of 11 s, the time its last frame shows included
    MediaTime laid = MediaTime::zero();
    for (const auto& piece : pieces) {
        ASSERT_FALSE(piece.isEmpty());
        EXPECT_EQ(piece.asset->path, stagingFolderPath() / carrier[0]);
        EXPECT_EQ(piece.source.start, MediaTime::zero());
        EXPECT_EQ(piece.target.start, laid);
        EXPECT_LE(piece.source.end(), piece.sourceTrack()->timeRange.end());
        laid = piece.target.end();
    }
    EXPECT_EQ(laid, s(300.5));
    EXPECT_EQ(namesIn(stagingFolderPath()), carrier);
    EXPECT_EQ(std::filesystem::last_write_time(stagingFolderPath() / carrier[0]), written);
}

TEST_F(CompositionBuilderTest, UnplayableProjectsAndMediaThatCannotBePlacedFailTheBuild) {
    EXPECT_EQ(failureOf(projectOf({})), CompositionBuilderError::Kind::noPlayableClips);
    EXPECT_EQ(failureOf(projectOf({trackOf(TrackType::audio, {clipOf(TrackType::audio, 0, 2)})})),
              CompositionBuilderError::Kind::noPlayableClips);
    // Files that cannot be opened or lack a track of their kind are left out,
    // and listed: where nothing else plays, the list still comes back, over
    // black as long as the clips, so that whoever reads it names them rather
    // than finding nothing to play.
    writeFile(media->folder / "words.m4a", "words, not sound");
    const Clip soundInPicturesPlace = clipOf(TrackType::video, 0, 2, media->tone());
    const Clip gone = clipOf(TrackType::video, 2, 2, media->folder / "x");
    const Clip textInTonesPlace = clipOf(TrackType::audio, 3, 2, media->folder / "words.m4a");
    using Reason = UnavailableMedia::Reason;
    for (const auto& [tracks, listed, length] :
         std::vector<std::tuple<std::vector<Track>, std::vector<UnavailableMedia>, double>>{
             {{trackOf(TrackType::video, {soundInPicturesPlace, gone}),
               trackOf(TrackType::audio, {clipOf(TrackType::audio, 0, 2)})},
              {{soundInPicturesPlace.id, soundInPicturesPlace.assetName, Reason::undecodable},
               {gone.id, gone.assetName, Reason::undecodable}},
              4},
             {{trackOf(TrackType::audio, {textInTonesPlace})},
              {{textInTonesPlace.id, textInTonesPlace.assetName, Reason::undecodableSound}},
              5}}) {
        const ExportComposition alone = builder.buildForExport(projectOf(tracks));
        EXPECT_EQ(alone.unplacedMedia, listed);
        EXPECT_EQ(alone.composition.duration(), s(length));
    }

    Clip pastTheEnd = clipOf(TrackType::video, 0, 2, media->movie());
    pastTheEnd.sourceOffset = 12;
    try {
        builder.buildComposition(projectOf({trackOf(TrackType::video, {pastTheEnd})}));
        ADD_FAILURE() << "no error";
    } catch (const CompositionBuilderError& error) {
        EXPECT_EQ(error.kind(), CompositionBuilderError::Kind::cannotInsertTimeRange);
        EXPECT_EQ(error.assetName(), "movie.mp4");
        EXPECT_STREQ(error.what(), "cannotInsertTimeRange(\"movie.mp4\")");
        EXPECT_EQ(error.clipId(), pastTheEnd.id);
    }
    EXPECT_TRUE(logger->messages().empty());
    // The preview leaves such a clip out, black and silent where it stands,
    // and plays the rest of the project to its end; a clip whose file ends
    // within its part plays what the file holds, its last picture held. Both
    // are listed, by the export's form too, which leaves the refusal to the
    // export. A clip that outlasts its file by less than a frame is not. A
    // video clip whose file gives no picture (a sound, a text in the movie's
    // place) is left out, black, and listed too, unless too short to show;
    // so is an audio clip whose file gives no sound (a movie without sound,
    // a text in the tone's place). A video clip without sound is a silent
    // video, not listed.
    pastTheEnd.timeRange = {1, 2};
    const Clip before = clipOf(TrackType::video, 0, 1, media->movie());
    Clip cutShort = clipOf(TrackType::video, 3, 4, media->movie());
    cutShort.sourceOffset = 7;
    Clip roundedShort = clipOf(TrackType::audio, 0, 4, media->tone());
    roundedShort.sourceOffset = 6.02;
    const Clip soundOnly = clipOf(TrackType::video, 2, 1, media->tone());
    const Clip notMedia = clipOf(TrackType::video, 4, 1, media->folder / "notes.mp4");
    writeFile(media->folder / "notes.mp4", "words, not frames");
    const Clip tooBrief = clipOf(TrackType::video, 6, 0.0001, media->tone());
    const Clip silentVideo = clipOf(TrackType::video, 5, 1, media->silentMovie());
    const Clip pictureOnly = clipOf(TrackType::audio, 4, 1, media->silentMovie());
    const Clip notSound = clipOf(TrackType::audio, 5, 1, media->folder / "notes.m4a");
    writeFile(media->folder / "notes.m4a", "words, not sound");
    const Clip tooBriefSound = clipOf(TrackType::audio, 6, 0.0001, media->silentMovie());
    const Project shortened = projectOf(
        {trackOf(TrackType::video, {before, pastTheEnd, cutShort}),
         trackOf(TrackType::video, {notMedia, tooBrief, soundOnly, silentVideo}),
         trackOf(TrackType::audio, {roundedShort, notSound, tooBriefSound, pictureOnly})});
    const PreviewComposition preview = builder.build(shortened);
    EXPECT_EQ(preview.composition.tracksWithMediaType(MediaType::video).size(), 3u);
    EXPECT_EQ(preview.composition.duration(), s(7));
    ASSERT_TRUE(preview.videoComposition);
    EXPECT_EQ(
        preview.unplacedMedia,
        (std::vector<UnavailableMedia>{
            {pastTheEnd.id, pastTheEnd.assetName, UnavailableMedia::Reason::tooShort},
            {cutShort.id, cutShort.assetName, UnavailableMedia::Reason::tooShort},
            {soundOnly.id, soundOnly.assetName, UnavailableMedia::Reason::undecodable},
            {notMedia.id, notMedia.assetName, UnavailableMedia::Reason::undecodable},
            {pictureOnly.id, pictureOnly.assetName, UnavailableMedia::Reason::undecodableSound},
            {notSound.id, notSound.assetName, UnavailableMedia::Reason::undecodableSound}}));
    EXPECT_EQ(builder.buildForExport(shortened).unplacedMedia, preview.unplacedMedia);

    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(
        builder.build(projectOf({trackOf(TrackType::text, {clipOf(TrackType::text, 0, 1)})}),
                      stop.get_token()),
        CancellationError);
}

TEST_F(CompositionBuilderTest, MediaThatIsNotARegularFileIsLeftOutWithoutBeingOpened) {
    // A pipe in a project folder once held a preview build (and the process
    // at quit) for ever; a device would be read without end.
    TemporaryFolder folder;
    vexel::test::Fifo picture(folder / "pipe.mp4");
    vexel::test::Fifo sound(folder / "pipe.m4a");
    std::filesystem::create_symlink("/dev/zero", folder / "zero.mov");
    const Project project =
        projectOf({trackOf(TrackType::video, {clipOf(TrackType::video, 0, 2, media->movie()),
                                              clipOf(TrackType::video, 2, 2, picture.path()),
                                              clipOf(TrackType::video, 4, 2, folder / "zero.mov")}),
                   trackOf(TrackType::audio, {clipOf(TrackType::audio, 0, 2, sound.path())})});
    const auto result = builder.buildComposition(project);
    EXPECT_EQ(result.audioEntries.size(), 1u); // the movie's own sound
    EXPECT_FALSE(picture.openedToRead());
    EXPECT_FALSE(sound.openedToRead());
    // The clips left out show black where they stand: the project plays to
    // its end.
    ASSERT_EQ(result.videoEntries.size(), 2u);
    EXPECT_EQ(result.videoEntries[1].compositionStartTime, s(2));
    EXPECT_EQ(result.videoEntries[1].compositionEndTime, s(6));
    EXPECT_EQ(result.contentDuration, s(6));
}

TEST_F(CompositionBuilderTest, SoundThatCannotBePlacedIsLoggedOnceAndLeavesTheClipSilent) {
    // The file's sound ends at 1 s: from 2 s on there is none to insert.
    Clip silentPart = clipOf(TrackType::video, 0, 3, media->shortSound());
    silentPart.sourceOffset = 2;
    Clip soundPart = clipOf(TrackType::video, 3, 3, media->shortSound());
    auto result =
        builder.buildComposition(projectOf({trackOf(TrackType::video, {silentPart, soundPart})}));

    ASSERT_EQ(result.videoEntries.size(), 2u);
    ASSERT_EQ(result.audioEntries.size(), 1u);
    EXPECT_EQ(mediaOf(*result.composition, result.audioEntries[0].trackID).target.start, s(3));
    EXPECT_EQ(result.composition->tracks().size(), 3u);
    EXPECT_EQ(logger->messages(),
              std::vector<std::string>{
                  "[Builder] Failed to insert embedded audio (clipId=" + silentPart.id.string() +
                  "): cannotInsertTimeRange(\"short-sound.mp4\")"});
    EXPECT_EQ(logger->entries()[0].first, LogLevel::error);
}

TEST_F(CompositionBuilderTest, TheFormsCopyTheCompositionAndMixVolumesWithFades) {
    Clip faded = clipOf(TrackType::audio, 3, 5, media->tone());
    faded.volume = 0.5;
    faded.fadeRange = TimeRange{1, 2};
    Clip steady = clipOf(TrackType::audio, 0, 2, media->tone());
    steady.volume = 0.3;
    Clip stepped = clipOf(TrackType::audio, 3, 2, media->tone());
    stepped.volume = 0.2;
    stepped.fadeRange = TimeRange{1, 0};
    Clip picture = clipOf(TrackType::video, 0, 2, media->movie());
    Clip title = clipOf(TrackType::text, 0, 1);
    Clip logo = clipOf(TrackType::image, 0, 1, media->folder / "logo.png");
    Project project = projectOf(
        {trackOf(TrackType::video, {picture}), trackOf(TrackType::text, {title}),
         trackOf(TrackType::image, {logo}), trackOf(TrackType::audio, {faded, steady, stepped})});

    ExportComposition exported = builder.buildForExport(project);
    ASSERT_TRUE(exported.audioMix);
    // The video's own sound first, then the audio track in start order.
    ASSERT_EQ(exported.audioMix->inputParameters.size(), 4u);
    const auto& fade = exported.audioMix->inputParameters[2];
    const std::pair<double, float> volumes[] = {{0, 1}, {4, 1}, {5, 0.75f}, {6, 0.5f}, {7.5, 0.5f}};
    for (const auto& [time, volume] : volumes) {
        EXPECT_NEAR(fade.volume(s(time)), volume, 1e-6) << time;
    }
    const auto& constant = exported.audioMix->inputParameters[1];
    EXPECT_EQ(constant.volumeTimeline().constantValue(), 0.3f);
    const auto& step = exported.audioMix->inputParameters[3];
    EXPECT_EQ(step.volume(s(3.99)), 1.0f);
    EXPECT_EQ(step.volume(s(4)), 0.2f);

    ASSERT_TRUE(exported.videoComposition);
    auto drawn = instructionOf(*exported.videoComposition);
    EXPECT_EQ(drawn->entries().size(), 1u);
    EXPECT_EQ(drawn->timeRange(), (MediaTimeRange{s(0), s(8)}));
    ASSERT_EQ(drawn->textOverlays().size(), 1u);
    EXPECT_EQ(drawn->textOverlays()[0].text, title.assetName);
    ASSERT_EQ(drawn->imageOverlays().size(), 1u);
    EXPECT_EQ(drawn->imageOverlays()[0].imageURL, logo.assetURL);
    EXPECT_EQ(exported.composition.tracksWithMediaType(MediaType::audio).size(), 4u);

    // The preview draws its overlays over the player: its plain clip needs
    // no compositor.
    PreviewComposition preview = builder.build(project);
    ASSERT_TRUE(preview.videoComposition);
    EXPECT_FALSE(preview.videoComposition->customCompositor);
    EXPECT_EQ(preview.audioMix, exported.audioMix);
    EXPECT_EQ(preview.composition.duration(), s(8));

    // Sound only: no video composition at all.
    PreviewComposition sound = builder.build(projectOf({trackOf(TrackType::audio, {steady})}));
    EXPECT_FALSE(sound.videoComposition);
    EXPECT_TRUE(sound.audioMix);
}

TEST_F(CompositionBuilderTest, PiecesThatTouchOnTheTimelineTouchInTheCompositionWhereverTheCut) {
    struct Case {
        double start;
        double sourceOffset;
        double rate;
    };
    const Case cases[] = {{0, 0, 1},           {0.3337, 1.2345, 1}, {2.6075, 0, 1},
                          {0.1, 0.0417, 0.25}, {1.9236, 0.5, 0.5},  {0.5, 0.3, 1.5},
                          {0.0012, 0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE("start " + std::to_string(c.start) + ", rate " + std::to_string(c.rate));
        Clip whole = clipOf(TrackType::video, c.start, 0, media->movie());
        whole.sourceOffset = c.sourceOffset;
        whole.rate = c.rate;
        whole.timeRange.duration = (9.5 - c.sourceOffset) / c.rate;
        std::vector<double> cuts;
        for (const double click : rulerClicks) {
            cuts.push_back(c.start + click / 10 * whole.timeRange.duration);
        }
        const Project project = projectOf({trackOf(TrackType::video, {whole})});
        const auto one = builder.buildComposition(project);
        const auto pieces = builder.buildComposition(splitAtEach(project, cuts));
        ASSERT_EQ(pieces.videoEntries.size(), cuts.size() + 1);
        ASSERT_EQ(pieces.audioEntries.size(), cuts.size() + 1);
        const auto& wholePicture = mediaOf(*one.composition, one.videoEntries[0].trackID);
        EXPECT_EQ(pieces.contentDuration, one.contentDuration);
        for (std::size_t i = 0; i + 1 < pieces.videoEntries.size(); ++i) {
            SCOPED_TRACE("cut " + std::to_string(i));
            const VideoTrackEntry& before = pieces.videoEntries[i];
            const VideoTrackEntry& after = pieces.videoEntries[i + 1];
            EXPECT_EQ(before.clipEndTime, after.clipStartTime);
            EXPECT_EQ(before.compositionEndTime, after.compositionStartTime);
            // Picture and sound alike: each piece's source goes on where the
            // one before left it, where the whole clip has it then.
            for (const auto& [first, next] :
                 {std::pair{before.trackID, after.trackID},
                  std::pair{pieces.audioEntries[i].trackID, pieces.audioEntries[i + 1].trackID}}) {
                const auto& left = mediaOf(*pieces.composition, first);
                const auto& right = mediaOf(*pieces.composition, next);
                EXPECT_EQ(left.target.end(), right.target.start);
                EXPECT_EQ(left.source.end(), right.source.start);
                const MediaTime wholeThere = wholePicture.sourceTime(right.target.start);
                if (c.rate == 1) {
                    EXPECT_EQ(right.source.start, wholeThere);
                } else {
                    EXPECT_LE(
                        std::abs(right.source.start.value() - wholeThere.convertScale(600).value()),
                        1);
                }
            }
        }
    }

    // Clips of other files written end to end at whole milliseconds: no
    // tick between them, and none over the last one's end.
    const Clip first = clipOf(TrackType::video, 0, 4.502, media->movie());
    const Clip second = clipOf(TrackType::video, 4.502, 3.999, media->shortSound());
    Clip third = clipOf(TrackType::video, 8.501, 1.2345, media->movie());
    third.sourceOffset = 0.1005;
    const auto placed =
        builder.buildComposition(projectOf({trackOf(TrackType::video, {first, second, third})}));
    ASSERT_EQ(placed.videoEntries.size(), 3u);
    EXPECT_EQ(placed.videoEntries[0].compositionEndTime,
              placed.videoEntries[1].compositionStartTime);
    EXPECT_EQ(placed.videoEntries[1].compositionEndTime,
              placed.videoEntries[2].compositionStartTime);
    EXPECT_EQ(placed.contentDuration, s(8.501 + 1.2345));
}

TEST_F(CompositionBuilderTest, SoundAtAnySpeedFillsEveryPieceToItsEnd) {
    // The files' tone: 440 Hz at 12000 of full scale, to their ends. Its
    // level over two of its periods, some 4.5 ms.
    constexpr std::size_t window = 200;
    const double toneRms = 12000.0 / 32768 / std::sqrt(2.0);
    // Any quarter of its period peaks at 0.7 of its amplitude or more.
    constexpr std::size_t quarterPeriod = 25;
    const double amplitude = 12000.0 / 32768;
    for (const double rate : {1.0, 0.25, 0.3, 0.5, 0.75, 1.5, 1.9, 2.0, 3.0, 4.0}) {
        for (const std::filesystem::path& file : {media->tone(), media->oddTone()}) {
            const double fileLength = media::Asset::load(file).duration.seconds();
            Clip clip = clipOf(TrackType::audio, 0, fileLength / rate, file);
            clip.rate = rate;
            const double length = clip.timeRange.duration;
            const Project whole = projectOf({trackOf(TrackType::audio, {clip})});
            struct Cuts {
                std::string name;
                std::vector<double> at;
            };
            std::vector<Cuts> cases{{"whole", {}}, {"cut at ruler clicks", {}}};
            for (const double click : {rulerClicks[0], rulerClicks[2], rulerClicks[5]}) {
                cases[1].at.push_back(click / 10 * fileLength / rate);
            }
            // Pieces of a few milliseconds, as a click beside a cut leaves them:
            // the first within the file's first sound frame, one in the middle
            // and the next after it, the last up to the file's end.
            for (const double piece : {0.003, 0.011}) {
                const std::string ms = std::to_string(std::lround(piece * 1000)) + " ms ";
                cases.push_back({ms + "first", {piece}});
                cases.push_back({ms + "in the middle", {length / 2 - piece, length / 2}});
                cases.push_back({ms + "last", {length - piece}});
            }
            for (const Cuts& cut : cases) {
                SCOPED_TRACE(file.filename().string() + " at " + std::to_string(rate) + ", " +
                             cut.name);
                const Project project = splitAtEach(whole, cut.at);
                ASSERT_EQ(project.tracks[0].clips.size(), cut.at.size() + 1);
                const PreviewComposition built = builder.build(project);
                const std::vector<float> sound = mixedSound(built.composition, built.audioMix);
                // Every sample that starts within the composition.
                const MediaTime duration = built.composition.duration();
                ASSERT_EQ(sound.size(),
                          std::size_t((duration.value() * 44100 + duration.timescale() - 1) /
                                      duration.timescale()));
                // Every millisecond, to the last: the tone, neither dropped,
                // faded in nor doubled at any piece's start or end.
                const Levels levels = levelsOf(sound, window);
                EXPECT_GT(levels.lowest, 0.75 * toneRms)
                    << "at " << double(levels.lowestAt) / 44100 << " s";
                EXPECT_LT(levels.highest, 1.2 * toneRms)
                    << "at " << double(levels.highestAt) / 44100 << " s";
                // A sped or slowed clip sounds to its last sample, also where
                // the file's sound ends a sliver before the grid puts the end
                // of the clip's source. (At its own speed that sliver, under
                // a millisecond, holds nothing of the file.)
                float lastPeak = 0;
                for (std::size_t i = sound.size() - quarterPeriod; i < sound.size(); ++i) {
                    lastPeak = std::max(lastPeak, std::abs(sound[i]));
                }
                if (rate != 1) {
                    EXPECT_GT(lastPeak, 0.5 * amplitude);
                }
                // At its own pitch, whatever the speed.
                int rising = 0;
                for (std::size_t i = 1; i < sound.size(); ++i) {
                    rising += sound[i - 1] < 0 && sound[i] >= 0;
                }
                EXPECT_NEAR(rising / (double(sound.size()) / 44100), 440, 4);
            }
        }
    }
}
