// Files as phones, cameras, screen recorders and the web write them, made by
// FFmpeg's own muxers and encoders: each is added through the real loader,
// placed by the real composition builder, exported through the composition
// reader and the movie writer, and the movie read back.

#include "data/composition/CompositionBuilder.h"
#include "data/composition/TestProjects.h"
#include "data/export/FFmpegExportService.h"
#include "data/media/FFmpegMediaLoader.h"
#include "domain/entities/ExportError.h"
#include "domain/usecases/SplitClipUseCase.h"
#include "platform/media/Asset.h"
#include "platform/media/AssetReader.h"
#include "platform/media/CompositionFrameSeeker.h"
#include "support/ForeignMedia.h"
#include "support/ForeignSamples.h"
#include "support/media/FieldPictures.h"
#include "support/media/ForeignClips.h"
#include "support/media/FrameAt.h"
#include "support/media/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

using namespace vexel;
using media::MediaTime;
using media::MediaType;
using vexel::testing::ForeignAudio;
using vexel::testing::ForeignMedia;
using vexel::testing::foreignPicture;
using vexel::testing::ForeignVideo;
using vexel::testing::paintedGreyLevel;
using vexel::testing::quickX264;

namespace {

// The picture of every source is painted at 25 frames per second.
constexpr int kSourceRate = 25;
// The writers' tone: a sine of 0.4 of full scale.
constexpr double kToneRms = 0.4 / std::numbers::sqrt2;

struct Source {
    std::string name;
    ForeignMedia media;
    TrackType type;
    // What the file holds, and how closely its length is known beforehand:
    // audio encoders end on whole frames of their own.
    double length;
    double tolerance;
    // The picture as it is meant to be seen; none for sound only.
    std::optional<media::Size> shown{};
    // Where on the file's timeline the tone and the first picture begin.
    double start = 0;
};

vexel::testing::Options encoderOptionsFor(const std::string& encoder) {
    return encoder == "libx264" ? quickX264() : vexel::testing::Options{};
}

std::vector<Source> sources() {
    ForeignVideo pal = foreignPicture("libx264", 30, 720, 576, quickX264());
    pal.aspectNumerator = 64;
    pal.aspectDenominator = 45;
    ForeignVideo hdv = foreignPicture("libx264", 30, 1440, 1080, quickX264());
    hdv.aspectNumerator = 4;
    hdv.aspectDenominator = 3;
    return {
        {"phone.webm",
         {.container = "webm",
          .video = foreignPicture("libvpx-vp9", 100, 320, 240,
                                  {{"deadline", "realtime"}, {"cpu-used", "8"}}),
          .audio = ForeignAudio{.encoder = "libopus", .seconds = 4.0}},
         TrackType::video,
         4.0,
         0.02,
         media::Size{320, 240}},
        {"screen.mkv",
         {.container = "matroska",
          .video = foreignPicture("libaom-av1", 30, 160, 120,
                                  {{"cpu-used", "8"}, {"usage", "realtime"}}),
          .audio = ForeignAudio{.encoder = "libopus", .seconds = 1.2}},
         TrackType::video,
         1.2,
         0.02,
         media::Size{160, 120}},
        {"camera.mkv",
         {.container = "matroska",
          .video = foreignPicture("libx264", 100, 320, 240, quickX264()),
          .audio = ForeignAudio{.seconds = 4.0}},
         // AAC keeps its encoder's priming in Matroska, which has no field
         // for it: 1024 samples before the tone and the first picture.
         TrackType::video,
         4.0,
         0.03,
         media::Size{320, 240},
         1024.0 / 48000},
        {"silent.mkv",
         {.container = "matroska", .video = foreignPicture("libx264", 50, 320, 240, quickX264())},
         TrackType::video,
         2.0,
         0.001,
         media::Size{320, 240}},
        // A camera's transport stream, whose clock stood at 1.48 s.
        {"camera.mts",
         {.container = "mpegts",
          .video = foreignPicture("libx264", 125, 320, 240, quickX264()),
          .audio = ForeignAudio{.encoder = "ac3", .seconds = 5.0},
          .startSeconds = 1.48},
         TrackType::video,
         5.0,
         0.033,
         media::Size{320, 240}},
        {"song.mp3",
         {.container = "mp3",
          .audio = ForeignAudio{.encoder = "libmp3lame", .sampleRate = 44100, .seconds = 6.0}},
         TrackType::audio,
         6.0,
         0.0005},
        {"pal.mp4",
         {.container = "mp4", .video = pal},
         TrackType::video,
         1.2,
         0.001,
         media::Size{1024, 576}},
        {"hdv.mts",
         {.container = "mpegts", .video = hdv},
         TrackType::video,
         1.2,
         0.001,
         media::Size{1920, 1080}},
    };
}

// The root mean square of the movie's sound over [start, start + length) s,
// as a share of full scale.
double soundLevel(const std::filesystem::path& movie, double start, double length) {
    const media::Asset asset = media::Asset::load(movie);
    media::AssetReader reader(
        asset, *asset.firstTrack(MediaType::audio),
        {.timeRange = media::MediaTimeRange{MediaTime::fromSeconds(start, 44100),
                                            MediaTime::fromSeconds(length, 44100)}});
    EXPECT_TRUE(reader.startReading());
    double sum = 0;
    std::size_t count = 0;
    while (std::optional<media::AudioSamples> run = reader.copyNextAudioSamples()) {
        for (std::int16_t sample : run->samples) {
            sum += double(sample) * sample;
        }
        count += run->samples.size();
    }
    return count ? std::sqrt(sum / double(count)) / 32768 : 0;
}

// The left channel of a movie's sound, full scale 1.
struct Sound {
    std::vector<double> left;
    // The time of the first sample.
    double start = 0;
    int rate = 44100;

    // The root mean square over [from, from + length) s.
    double level(double from, double length) const {
        const auto first = static_cast<std::ptrdiff_t>(std::max(0.0, (from - start) * rate));
        const auto end = std::min(static_cast<std::ptrdiff_t>(left.size()),
                                  static_cast<std::ptrdiff_t>((from + length - start) * rate));
        double sum = 0;
        for (std::ptrdiff_t i = first; i < end; ++i) {
            sum += left[static_cast<std::size_t>(i)] * left[static_cast<std::size_t>(i)];
        }
        return end > first ? std::sqrt(sum / double(end - first)) : 0;
    }
};

Sound soundOf(const std::filesystem::path& movie) {
    const media::Asset asset = media::Asset::load(movie);
    media::AssetReader reader(asset, *asset.firstTrack(MediaType::audio));
    EXPECT_TRUE(reader.startReading());
    Sound sound;
    std::optional<double> start;
    while (std::optional<media::AudioSamples> run = reader.copyNextAudioSamples()) {
        start = start.value_or(run->time.seconds());
        sound.rate = run->sampleRate;
        for (std::size_t i = 0; i < run->frameCount(); ++i) {
            sound.left.push_back(run->samples[i * run->channelCount] / 32768.0);
        }
    }
    sound.start = start.value_or(0);
    return sound;
}

// The painted number of every frame of the movie, in order.
std::vector<int> frameNumbers(const std::filesystem::path& movie) {
    const media::Asset asset = media::Asset::load(movie);
    media::AssetReader reader(asset, *asset.firstTrack(MediaType::video));
    EXPECT_TRUE(reader.startReading());
    std::vector<int> numbers;
    while (std::optional<media::VideoFrame> frame = reader.copyNextVideoFrame()) {
        numbers.push_back(vexel::testing::paintedFrameNumber(frame->buffer));
    }
    return numbers;
}

} // namespace

TEST(ForeignMediaExport, CutsAnywhereExportAsTheWholeClipAndClipsEndToEndLeaveNoGap) {
    vexel::testing::TemporaryFolder folder;
    vexel::testing::ScopedEnvironment cache{"XDG_CACHE_HOME", folder.path().string()};
    auto logger = std::make_shared<NullLogger>();
    // Lossless, so that a frame composed alike is exported alike.
    FFmpegExportService exporter(CompositionBuilder(logger), logger, std::chrono::system_clock::now,
                                 {.preset = "ultrafast", .quality = 0});
    ForeignVideo picture = foreignPicture("libx264", 250, 160, 96, quickX264());
    picture.paint = vexel::testing::paintFrameNumber;
    const ForeignMedia phone{.container = "mp4",
                             .video = picture,
                             .audio = ForeignAudio{.sampleRate = 44100, .seconds = 10.0}};
    const std::filesystem::path file = folder / "phone.mp4";
    vexel::testing::writeForeignMedia(file, phone);
    // Matroska and WebM time their sound to the millisecond, coarser than
    // its samples; their sound is resampled from 48 kHz.
    ForeignVideo vp9 =
        foreignPicture("libvpx-vp9", 250, 160, 96, {{"deadline", "realtime"}, {"cpu-used", "8"}});
    vp9.paint = vexel::testing::paintFrameNumber;
    const std::vector<std::pair<std::filesystem::path, ForeignMedia>> files{
        {file, phone},
        {folder / "camera.mkv",
         {.container = "matroska", .video = picture, .audio = ForeignAudio{.seconds = 10.0}}},
        {folder / "screen.webm",
         {.container = "webm",
          .video = vp9,
          .audio = ForeignAudio{.encoder = "libopus", .seconds = 10.0}}},
    };
    for (const auto& [path, media] : files) {
        SCOPED_TRACE(path.filename());
        if (path != file) {
            vexel::testing::writeForeignMedia(path, media);
        }
        const MediaAsset asset = FFmpegMediaLoader().loadAsset(path);

        // Cut where clicks on the ruler put the playhead: off the
        // composition's 1/600 s grid, on half a step of it (2.6075 s), and
        // so that a piece's length and start, rounded each alone, would miss
        // the frame at 8.1 s.
        const Project whole = vexel::testing::projectOfWholeFile(path, asset.duration);
        const Project split = vexel::testing::splitAtEach(
            whole, {0.7694, 1.9236, 2.6075, 3.3769, 5.0005, 6.6667, 8.101, 9.2507});
        ASSERT_EQ(split.tracks[0].clips.size(), 9u);
        const std::filesystem::path wholeMovie =
            exporter.exportProject(whole, ExportFormat::mp4, {}, {});
        const std::filesystem::path splitMovie =
            exporter.exportProject(split, ExportFormat::mp4, {}, {});

        // Ten seconds, and a frame more where the sound outlasts the picture.
        const std::vector<int> frames = frameNumbers(wholeMovie);
        ASSERT_GE(frames.size(), 300u);
        ASSERT_LE(frames.size(), 301u);
        EXPECT_EQ(std::count(frames.begin(), frames.end(), -1), 0);
        EXPECT_EQ(frameNumbers(splitMovie), frames);
        // Sample by sample the sound of the whole clip: at a cut, the tone
        // placed a sample apart at most, never silence or the tone twice.
        const Sound wholeSound = soundOf(wholeMovie);
        const Sound splitSound = soundOf(splitMovie);
        ASSERT_EQ(splitSound.left.size(), wholeSound.left.size());
        double worst = 0;
        std::size_t worstAt = 0;
        for (std::size_t i = 0; i < wholeSound.left.size(); ++i) {
            const double difference = std::abs(splitSound.left[i] - wholeSound.left[i]);
            if (difference > worst) {
                worst = difference;
                worstAt = i;
            }
        }
        EXPECT_LT(worst, 0.03) << "at " << double(worstAt) / wholeSound.rate << " s";
    }

    // Two files end to end at whole milliseconds, the second trimmed: a
    // picture of one or the other in every frame to the last, the tone
    // throughout.
    const std::filesystem::path other = folder / "other.mov";
    ForeignMedia camera = phone;
    camera.container = "mov";
    vexel::testing::writeForeignMedia(other, camera);
    Clip trimmed = vexel::testing::clipOf(TrackType::video, 4.502, 3.999, other);
    trimmed.sourceOffset = 1.2345;
    const Project joined = vexel::testing::projectOf({vexel::testing::trackOf(
        TrackType::video, {vexel::testing::clipOf(TrackType::video, 0, 4.502, file), trimmed})});
    const std::filesystem::path joinedMovie =
        exporter.exportProject(joined, ExportFormat::mp4, {}, {});
    const std::vector<int> joinedFrames = frameNumbers(joinedMovie);
    ASSERT_EQ(joinedFrames.size(), 256u);
    EXPECT_EQ(std::count(joinedFrames.begin(), joinedFrames.end(), -1), 0);
    const Sound joinedSound = soundOf(joinedMovie);
    for (double at = 4.40; at < 4.60; at += 0.0025) {
        EXPECT_GT(joinedSound.level(at, 0.005), 0.75 * kToneRms) << "at " << at << " s";
        EXPECT_LT(joinedSound.level(at, 0.005), 1.25 * kToneRms) << "at " << at << " s";
    }
}

TEST(ForeignMediaExport, EachFileBecomesAClipOfItsLengthAndShapeAndExportsInStep) {
    vexel::testing::TemporaryFolder folder;
    vexel::testing::ScopedEnvironment cache{"XDG_CACHE_HOME", folder.path().string()};
    auto logger = std::make_shared<NullLogger>();
    FFmpegExportService exporter(CompositionBuilder(logger), logger, std::chrono::system_clock::now,
                                 {.preset = "ultrafast", .quality = std::nullopt});

    for (const Source& source : sources()) {
        SCOPED_TRACE(source.name);
        const std::filesystem::path file = folder / source.name;
        vexel::testing::writeForeignMedia(file, source.media);

        const MediaAsset asset = FFmpegMediaLoader().loadAsset(file);
        EXPECT_EQ(asset.trackType, source.type);
        EXPECT_NEAR(asset.duration, source.length, source.tolerance);

        const Project project = vexel::testing::projectOf({vexel::testing::trackOf(
            source.type, {vexel::testing::clipOf(source.type, 0, asset.duration, file)})});
        const std::filesystem::path movie =
            exporter.exportProject(project, ExportFormat::mp4, {}, {});

        const media::Asset exported = media::Asset::load(movie);
        // The video ends on a whole frame of the export's 30 a second, the
        // sound on a whole AAC frame.
        EXPECT_NEAR(exported.duration.seconds(), asset.duration, 1.0 / 30 + 0.025);
        const std::optional<media::AssetTrack> video = exported.firstTrack(MediaType::video);
        ASSERT_EQ(video.has_value(), source.shown.has_value());
        if (video) {
            EXPECT_EQ(video->naturalSize, *source.shown);
            EXPECT_EQ(video->pixelAspectNumerator, video->pixelAspectDenominator);
            // The clip shows the file's first frame at its start and, 31
            // frames of the export later, the frame painted for that time.
            EXPECT_NEAR(paintedGreyLevel(vexel::testing::frameAt(movie, 0)),
                        vexel::testing::foreignFrameLevel(0), 2.5);
            EXPECT_NEAR(paintedGreyLevel(vexel::testing::frameAt(movie, 31.0 / 30)),
                        vexel::testing::foreignFrameLevel(31 * kSourceRate / 30), 2.5);
        }
        if (source.media.audio) {
            // The sound begins with the clip, not after the encoder's delay
            // or the camera's start, and lasts to its end.
            EXPECT_GT(soundLevel(movie, source.start + 0.002, 0.03), 0.7 * kToneRms);
            EXPECT_GT(soundLevel(movie, asset.duration - 0.25, 0.2), 0.7 * kToneRms);
        }

        // Split, it plays on across the cut as it did whole: the sound after
        // it whole from its first moment (a decoder started there fades it in
        // or, for MP3, has nothing for a frame), the picture the same.
        constexpr double cut = 1.3;
        if (asset.duration < cut + 0.5) {
            continue;
        }
        const Clip& clip = project.tracks[0].clips[0];
        const std::filesystem::path split = exporter.exportProject(
            SplitClipUseCase().applyTo(project, clip.id, cut), ExportFormat::mp4, {}, {});
        if (source.media.audio) {
            const Sound sound = soundOf(split);
            for (double at = cut - 0.01; at < cut + 0.03; at += 0.0025) {
                EXPECT_GT(sound.level(at, 0.005), 0.6 * kToneRms) << "at " << at << " s";
            }
        }
        if (video) {
            for (const double at : {40.0 / 30, 45.0 / 30}) {
                EXPECT_NEAR(paintedGreyLevel(vexel::testing::frameAt(split, at)),
                            paintedGreyLevel(vexel::testing::frameAt(movie, at)), 1)
                    << "at " << at << " s";
            }
        }
    }
}

TEST(ForeignMediaExport, InterlacedPicturesExportWholeAndProgressiveOnesKeepEveryLine) {
    using vexel::testing::FieldOrder;
    vexel::testing::TemporaryFolder folder;
    vexel::testing::ScopedEnvironment cache{"XDG_CACHE_HOME", folder.path().string()};
    auto logger = std::make_shared<NullLogger>();
    // Lossless, so that what the export holds is what was composed.
    FFmpegExportService exporter(CompositionBuilder(logger), logger, std::chrono::system_clock::now,
                                 {.preset = "ultrafast", .quality = 0});
    auto fields = [](std::string encoder, FieldOrder order) {
        vexel::testing::Options options = encoderOptionsFor(encoder);
        ForeignVideo video = foreignPicture(std::move(encoder), 40, 320, 240, std::move(options));
        video.fields = order;
        video.paint = vexel::testing::movingEdgeFields(order);
        return video;
    };
    struct Case {
        std::string name;
        ForeignMedia media;
    };
    ForeignVideo stripes =
        foreignPicture("libx264", 40, 320, 240, {{"preset", "ultrafast"}, {"qp", "0"}});
    stripes.paint = vexel::testing::stripesChangingEveryFrame;
    const std::vector<Case> cases{
        {"camera.mp4", {.container = "mp4", .video = fields("libx264", FieldOrder::topFieldFirst)}},
        {"camera.mov",
         {.container = "mov", .video = fields("mpeg2video", FieldOrder::topFieldFirst)}},
        {"broadcast.mkv",
         {.container = "matroska", .video = fields("libx264", FieldOrder::bottomFieldFirst)}},
        {"stripes.mp4", {.container = "mp4", .video = stripes}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = folder / c.name;
        vexel::testing::writeForeignMedia(file, c.media);
        const MediaAsset asset = FFmpegMediaLoader().loadAsset(file);
        const Project project = vexel::testing::projectOfWholeFile(file, asset.duration);
        const std::filesystem::path movie =
            exporter.exportProject(project, ExportFormat::mp4, {}, {});

        // 31 frames of the export in: the source's frame 25.
        const media::PixelBuffer frame = vexel::testing::frameAt(movie, 31.0 / 30);
        if (c.media.video->fields != FieldOrder::progressive) {
            EXPECT_TRUE(vexel::testing::showsEdgeOfFrame(frame, 25));
            EXPECT_LT(vexel::testing::combing(frame, 25), 0.15);
        } else {
            // Frame 25's stripes, every line of them.
            EXPECT_GT(vexel::testing::lineToLineDifference(frame, 0, frame.width()), 0.9 * 255);
        }
    }
}

TEST(ForeignMediaExport, TransportStreamsShowEachFrameWhateverTheirKeyFramesOrFailNamingTheClip) {
    vexel::testing::TemporaryFolder folder;
    vexel::testing::ScopedEnvironment cache{"XDG_CACHE_HOME", folder.path().string()};
    auto logger = std::make_shared<NullLogger>();
    FFmpegExportService exporter(CompositionBuilder(logger), logger, std::chrono::system_clock::now,
                                 {.preset = "ultrafast", .quality = std::nullopt});
    const std::filesystem::path stream = folder / "gop10s.ts";
    const std::filesystem::path camera = folder / "one.MTS";
    vexel::testing::writeForeignMedia(stream, vexel::testing::tenSecondKeyFrameStream());
    vexel::testing::writeForeignMedia(camera, vexel::testing::oneIntervalCameraStream());

    for (const std::vector<Clip>& clips :
         vexel::testing::transportStreamTimelines(stream, camera)) {
        const std::filesystem::path movie = exporter.exportProject(
            vexel::testing::projectOf({vexel::testing::trackOf(TrackType::video, clips)}),
            ExportFormat::mp4, {}, {});
        for (const std::int64_t n : vexel::testing::framesAcross(clips)) {
            EXPECT_EQ(vexel::testing::paintedFrameNumber(vexel::testing::frameAt(movie, n / 30.0)),
                      vexel::testing::sourceFrameShown(clips, n))
                << "export frame " << n << " of " << clips.size() << " clips";
        }
    }

    // A stream cut between its key frames gives no picture at all, files
    // that became text since are no media, and JPEGs broken in their header
    // decode to nothing: the export fails naming the clip rather than writing
    // black (or nothing) in its place.
    const std::filesystem::path cut = folder / "cut.ts";
    ForeignMedia cutMedia = vexel::testing::tenSecondKeyFrameStream();
    cutMedia.video->frameCount = 50;
    cutMedia.video->options.emplace_back("g", "12");
    cutMedia.video->withoutKeyFrames = true;
    cutMedia.audio->seconds = 2;
    vexel::testing::writeForeignMedia(cut, cutMedia);
    const std::filesystem::path notes =
        vexel::testing::writeSample(folder.path(), vexel::testing::BrokenSample::textAsMp4);
    const std::filesystem::path logo = folder / "logo.png";
    std::filesystem::copy_file(notes, logo);
    // Photos found whole by an earlier look, broken since without a trace
    // (a failing disk): drawn, they fail the export all the same.
    auto pictures = std::make_shared<PictureVerdicts>();
    FFmpegExportService trusting(CompositionBuilder(logger), logger, std::chrono::system_clock::now,
                                 {.preset = "ultrafast", .quality = std::nullopt}, pictures);
    for (const auto& [file, type] :
         {std::pair{cut, TrackType::video}, std::pair{notes, TrackType::video},
          std::pair{logo, TrackType::image},
          std::pair{vexel::testing::writeSample(folder.path(),
                                                vexel::testing::BrokenSample::jpegCutInHeader),
                    TrackType::image},
          std::pair{
              vexel::testing::writeSample(folder.path(), vexel::testing::BrokenSample::jpegNoise),
              TrackType::image}}) {
        SCOPED_TRACE(file.filename());
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        pictures->remember(file, FileStamp::of(info), true);
        const Clip unreadable = vexel::testing::clipOf(type, 1, 1, file);
        const Project project = vexel::testing::projectOf(
            {vexel::testing::trackOf(TrackType::video,
                                     {vexel::testing::clipOf(TrackType::video, 0, 1.2, camera)}),
             vexel::testing::trackOf(type, {unreadable})});
        for (FFmpegExportService* service : {&exporter, &trusting}) {
            try {
                service->exportProject(project, ExportFormat::mp4, {}, {});
                ADD_FAILURE() << "expected mediaUnavailable";
            } catch (const ExportError& error) {
                EXPECT_EQ(error,
                          ExportError::mediaUnavailable({{unreadable.id, unreadable.assetName,
                                                          UnavailableMedia::Reason::undecodable}}))
                    << error.what();
            }
        }
    }
}

TEST(ForeignMediaExport, SoundBeforeOrAfterThePictureKeepsItsPlaceInEveryContainerAndPiece) {
    vexel::testing::TemporaryFolder folder;
    vexel::testing::ScopedEnvironment cache{"XDG_CACHE_HOME", folder.path().string()};
    auto logger = std::make_shared<NullLogger>();
    FFmpegExportService exporter(CompositionBuilder(logger), logger, std::chrono::system_clock::now,
                                 {.preset = "ultrafast", .quality = std::nullopt});
    for (const vexel::testing::OffsetSound& source : vexel::testing::offsetSoundFiles()) {
        SCOPED_TRACE(source.name);
        const std::filesystem::path file = folder / source.name;
        vexel::testing::writeForeignMedia(file, source.media);
        const MediaAsset asset = FFmpegMediaLoader().loadAsset(file);
        // It lasts as long as the file's sound and picture, and no longer:
        // an encoder's priming and padding more.
        EXPECT_GT(asset.duration, source.end() - 0.001);
        EXPECT_LT(asset.duration, source.end() + 0.05);

        // The whole clip, and the clip split where the file has sound but
        // no picture, as the user splits it: every piece shows what the
        // whole clip shows there.
        const Project whole = vexel::testing::projectOfWholeFile(file, asset.duration);
        Project split = whole;
        for (const double at : vexel::testing::offsetSoundSplits(source)) {
            const Clip& last = split.tracks[0].clips.back();
            split = SplitClipUseCase().applyTo(split, last.id, at);
        }
        for (const Project& project : {whole, split}) {
            SCOPED_TRACE(std::to_string(project.tracks[0].clips.size()) + " pieces");
            const std::filesystem::path movie =
                exporter.exportProject(project, ExportFormat::mp4, {}, {});

            // The clip begins with whichever of sound and picture the file
            // begins with, the tone perhaps after its encoder's priming (21
            // ms of AAC, which only QuickTime's containers skip): the file's
            // zero lies that far in.
            const Sound sound = soundOf(movie);
            const std::optional<double> step =
                vexel::testing::toneStepIn(sound.left, sound.rate, sound.start);
            ASSERT_TRUE(step.has_value());
            const double origin = *step - source.toneStart - vexel::testing::kOffsetToneStep;
            EXPECT_GT(origin, -0.006);
            EXPECT_LT(origin, 1024.0 / 48000 + 0.006);
            EXPECT_NEAR(media::Asset::load(movie).duration.seconds(), asset.duration,
                        1.0 / 30 + 0.025);

            // The tone sounds throughout, at both levels, without a gap at
            // a cut, and nothing before it.
            const double toneAt = origin + source.toneStart;
            const double toneEnd = origin + source.toneEnd();
            for (double at = toneAt + 0.03; at + 0.02 < toneEnd - 0.03; at += 0.01) {
                if (std::abs(at - *step) > 0.03) {
                    EXPECT_GT(sound.level(at, 0.01), 0.7 * kToneRms / (at < *step ? 1 : 4))
                        << "at " << at << " s";
                }
            }
            if (toneAt > 0.1) {
                EXPECT_LT(sound.level(0, toneAt - 0.05), 0.01);
            }
            // Each picture where the file has it beside the sound: the first
            // one until the picture begins, the last one after it ends.
            for (const double t : {0.0, 0.1, 0.2, 0.6, 1.3, 2.0, 2.3, 3.0, 3.9}) {
                const double at = std::floor(t * 30) / 30;
                if (at > asset.duration - 0.05 ||
                    vexel::testing::nearPictureChange(source, origin, at)) {
                    continue;
                }
                EXPECT_EQ(vexel::testing::paintedFrameNumber(vexel::testing::frameAt(movie, at)),
                          vexel::testing::offsetPictureAt(source, origin, at))
                    << "at " << at << " s";
            }
        }
    }
}

TEST(ForeignMediaExport, FramesOnAMillisecondClockShowAtTheirOwnTimesWholeSplitAndSped) {
    vexel::testing::TemporaryFolder folder;
    vexel::testing::ScopedEnvironment cache{"XDG_CACHE_HOME", folder.path().string()};
    auto logger = std::make_shared<NullLogger>();
    // Lossless, so that every frame's painted number reads back.
    FFmpegExportService exporter(CompositionBuilder(logger), logger, std::chrono::system_clock::now,
                                 {.preset = "ultrafast", .quality = 0});
    // Screen and game recorders, the web, streaming tools and cameras:
    // frames of 60, 30, 24 and 59.94 a second, which whole milliseconds do
    // not hold, with B-frames and the sound's priming shifting every time;
    // and recordings whose stamps keep that cadence but for a few: a
    // recorder's hiccup, pieces joined, a cadence that gives way to wander.
    struct Case {
        std::string name;
        std::string muxer;
        // Written on exact clocks; several are joined end to end.
        std::vector<ForeignMedia> pieces;
        // Where the joining list gives each piece's length.
        std::vector<double> seconds{};
    };
    const vexel::testing::Options x264{{"preset", "superfast"}};
    const vexel::testing::Options vp9{{"deadline", "realtime"}, {"cpu-used", "8"}};
    auto numbered = [](std::string encoder, int rate, vexel::testing::Options options,
                       int per = 1) {
        ForeignVideo video =
            foreignPicture(std::move(encoder), 2 * rate / per, 160, 96, std::move(options));
        video.rateNumerator = rate;
        video.rateDenominator = per;
        video.paint = vexel::testing::paintFrameNumber;
        return video;
    };
    // 30 a second, `frames` of them, frame `at` stamped `by` seconds after
    // the millisecond it would have had (and the one `then` after it, when
    // given).
    auto late = [&](std::string encoder, vexel::testing::Options options, double by, int at = 45,
                    int frames = 60, int then = 0) {
        ForeignVideo video = numbered(std::move(encoder), 30, std::move(options));
        video.frameCount = frames;
        video.secondsAt = [=](int i) {
            return i == at || (then > 0 && i == at + then) ? std::round(i * 1000 / 30.0) / 1000 + by
                                                           : i / 30.0;
        };
        return video;
    };
    // Three seconds at `rate` / `per` a second, numbered from `first`.
    auto threeSeconds = [&](int rate, int per, int first) {
        ForeignVideo video = numbered("libx264", rate, x264, per);
        video.frameCount = 3 * rate / per;
        video.paint = [first](int i, std::uint8_t* bgra, int stride, int width, int height) {
            vexel::testing::paintFrameNumber(first + i, bgra, stride, width, height);
        };
        return ForeignMedia{.container = "matroska", .video = video};
    };
    // 90 frames of 30 a second, then 30 taken when they came, with B-frames
    // that bring some of those before the 90th in the file.
    ForeignVideo wander =
        numbered("libx264", 30, {{"preset", "superfast"}, {"x264-params", "b-adapt=0"}});
    wander.frameCount = 120;
    wander.secondsAt = [](int i) {
        const int steps[] = {31, 39, 28, 37, 35, 30, 38, 33, 29, 36};
        int milliseconds = 2967;
        for (int k = 90; k <= i; ++k) {
            milliseconds += steps[(k - 90) % 10];
        }
        return i < 90 ? i / 30.0 : milliseconds / 1000.0;
    };
    // The same wander after 20 frames.
    ForeignVideo wanderSoon = wander;
    wanderSoon.frameCount = 60;
    wanderSoon.secondsAt = [](int i) {
        const int steps[] = {31, 39, 28, 37, 35, 30, 38, 33, 29, 36};
        int milliseconds = 633;
        for (int k = 20; k <= i; ++k) {
            milliseconds += steps[k % 10];
        }
        return i < 20 ? i / 30.0 : milliseconds / 1000.0;
    };
    // A recording in three pieces, each numbered on from the last, whose
    // sound outlasts its picture by 133 ms, then 102: the third piece's
    // cadence lies where a clip trimmed by 1/600 s asks for frames.
    std::vector<ForeignMedia> pieces;
    for (const double sound : {2.133, 2.102, 2.0}) {
        ForeignVideo piece = numbered("libx264", 30, x264);
        piece.paint = [first = 60 * int(pieces.size())](int i, std::uint8_t* bgra, int stride,
                                                        int width, int height) {
            vexel::testing::paintFrameNumber(first + i, bgra, stride, width, height);
        };
        pieces.push_back({.container = "matroska",
                          .video = piece,
                          .audio = ForeignAudio{.encoder = "pcm_s16le", .seconds = sound}});
    }
    // `count` frames at `rate` / `per` a second, numbered from `first`.
    auto framesAt = [&](int rate, int per, int count, int first) {
        ForeignMedia media = threeSeconds(rate, per, first);
        media.video->frameCount = count;
        return media;
    };
    // 30 a second, the first `steady` frames regular, each later one up to
    // 5 ms either side of its time.
    auto steadyThenWander = [&](int steady) {
        ForeignVideo video = numbered("libx264", 30, x264);
        video.frameCount = 90;
        video.secondsAt = [steady](int i) {
            // Those that wander are stored to the millisecond they came at.
            return i < steady ? i / 30.0 : (std::round(i * 1000 / 30.0) + (i * 37) % 11 - 5) / 1000;
        };
        return ForeignMedia{.container = "mp4", .video = video};
    };
    // 29.97 a second, the second frame 1 ms late.
    ForeignVideo ntscLate = numbered("libx264", 30000, x264, 1001);
    ntscLate.frameCount = 90;
    ntscLate.secondsAt = [](int i) { return i * 1001 / 30000.0 + (i == 1 ? 0.001 : 0.0); };
    const std::vector<Case> cases{
        // A short piece between two longer ones; a steady start before a
        // wander; one late stamp near a 29.97 file's start; near rates
        // joined early; and hiccups among a file's last three frames.
        {"short piece between.mkv",
         "matroska",
         {framesAt(30, 1, 60, 0), framesAt(24, 1, 7, 60), framesAt(30, 1, 60, 67)},
         {2, 0.291667, 2}},
        {"steady then wander.mkv", "matroska", {steadyThenWander(10)}},
        {"29.97 one late.mkv", "matroska", {{.container = "mp4", .video = ntscLate}}},
        {"30 then 29.97 early.mkv",
         "matroska",
         {framesAt(30, 1, 10, 0), framesAt(30000, 1001, 80, 10)},
         {1.0 / 3, 80 * 1001 / 30000.0}},
        {"late before the last.mkv",
         "matroska",
         {{.container = "mp4", .video = late("libx264", x264, 0.001, 178, 180)}}},
        {"late twice at the end.mkv",
         "matroska",
         {{.container = "mp4", .video = late("libx264", x264, 0.004, 175, 180, 3)}}},
        {"game.mkv",
         "matroska",
         {{.container = "mp4",
           .video = numbered("libx264", 60, x264),
           .audio = ForeignAudio{.seconds = 2.0}}}},
        {"screen.webm",
         "webm",
         {{.container = "mp4",
           .video = numbered("libvpx-vp9", 30, vp9),
           .audio = ForeignAudio{.encoder = "libopus", .seconds = 2.0}}}},
        {"stream.flv", "flv", {{.container = "mp4", .video = numbered("libx264", 24, x264)}}},
        {"camera.mkv",
         "matroska",
         {{.container = "mp4",
           .video = numbered("libx264", 60000, x264, 1001),
           .audio = ForeignAudio{.seconds = 2.0}}}},
        {"hiccup.mkv", "matroska", {{.container = "mp4", .video = late("libx264", x264, 0.004)}}},
        {"hiccup.webm",
         "webm",
         {{.container = "mp4",
           .video = late("libvpx-vp9", vp9, 0.0012),
           .audio = ForeignAudio{.encoder = "libopus", .seconds = 2.0}}}},
        {"wander.mkv", "matroska", {{.container = "mp4", .video = wander}}},
        {"joined.mkv", "matroska", pieces},
        // A hiccup among the last four frames, among the first four, and
        // two four frames apart.
        {"late at the end.mkv",
         "matroska",
         {{.container = "mp4", .video = late("libx264", x264, 0.001, 86, 90)}}},
        {"late at the start.mkv",
         "matroska",
         {{.container = "mp4", .video = late("libx264", x264, 0.010, 3)}}},
        {"late twice.mkv",
         "matroska",
         {{.container = "mp4", .video = late("libx264", x264, 0.002, 40, 60, 4)}}},
        {"wander soon.mkv", "matroska", {{.container = "mp4", .video = wanderSoon}}},
        // Recordings joined at whole seconds from pieces of two rates.
        {"30 then 24.mkv", "matroska", {threeSeconds(30, 1, 0), threeSeconds(24, 1, 90)}, {3, 3}},
        {"25 then 30.mkv", "matroska", {threeSeconds(25, 1, 0), threeSeconds(30, 1, 75)}, {3, 3}},
        {"29.97 then 30.mkv",
         "matroska",
         {threeSeconds(30000, 1001, 0), threeSeconds(30, 1, 89)},
         {3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Where each frame is meant to show, on the composition's grid of
        // 1/600 s or between its lines; and the same coded frames twice: on
        // the millisecond clock, and (one piece) with the exact times of
        // MPEG-4.
        std::vector<MediaTime> shows;
        MediaTime pieceStart = MediaTime::zero();
        double joinedSeconds = 0;
        std::vector<std::filesystem::path> files{folder / c.name};
        std::vector<std::filesystem::path> written;
        for (const ForeignMedia& piece : c.pieces) {
            const ForeignVideo& video = *piece.video;
            for (int i = 0; i < video.frameCount; ++i) {
                shows.push_back(pieceStart +
                                (video.secondsAt
                                     ? MediaTime(std::llround(video.secondsAt(i) * 90000), 90000)
                                     : MediaTime(std::int64_t{i} * video.rateDenominator,
                                                 video.rateNumerator)));
            }
            const MediaTime pictureEnd = shows.back() + MediaTime(1, 30);
            // Matroska's segment lasts as long as its longest stream.
            if (written.size() < c.seconds.size()) {
                // The joining list's lengths add up in microseconds; the
                // file's clock holds the sum to the millisecond.
                joinedSeconds += c.seconds[written.size()];
                pieceStart = MediaTime(std::llround(joinedSeconds * 1000), 1000);
            } else {
                pieceStart =
                    piece.audio
                        ? max(pictureEnd,
                              pieceStart +
                                  MediaTime(std::llround(piece.audio->seconds * 1000), 1000))
                        : pictureEnd;
            }
            written.push_back(folder / (c.name + "." + std::to_string(written.size()) +
                                        (piece.container == "matroska" ? ".mkv" : ".mp4")));
            vexel::testing::writeForeignMedia(written.back(), piece);
        }
        if (written.size() == 1) {
            vexel::testing::remuxForeignMedia(written[0], files[0], c.muxer);
            files.push_back(written[0]);
        } else {
            vexel::testing::joinForeignMedia(written, files[0], c.muxer, c.seconds);
        }
        const double length = (shows.back() + MediaTime(1, 30)).seconds();

        struct Placing {
            std::string name;
            double duration;
            double rate;
            double sourceOffset;
            std::vector<double> cuts{};
        };
        const double l = length / 2;
        const std::vector<Placing> placings{
            {"whole", length, 1, 0},
            {"trimmed and split",
             length - 1.0 / 600,
             1,
             1.0 / 600,
             {0.1 * l, 0.7694 * l, 1.0 * l, 1.3171 * l, 1.9236 * l}},
            {"half speed", 1.5 * length, 0.5, 0.125 * length},
            {"double speed", 0.45 * length, 2, 0.05 * length},
        };
        for (const Placing& placing : placings) {
            SCOPED_TRACE(placing.name);
            std::vector<int> expected;
            for (std::int64_t n = 0; 20 * n < std::llround(placing.duration * 600); ++n) {
                // In 1/600 s, the composition's own grid.
                const MediaTime source(std::llround(placing.sourceOffset * 600) +
                                           std::llround(20 * n * placing.rate),
                                       600);
                const auto after = std::upper_bound(shows.begin(), shows.end(), source);
                expected.push_back(
                    std::max(0, static_cast<int>(std::distance(shows.begin(), after)) - 1));
            }
            for (const std::filesystem::path& file : files) {
                SCOPED_TRACE(file.filename());
                Clip clip = vexel::testing::clipOf(TrackType::video, 0, placing.duration, file);
                clip.rate = placing.rate;
                clip.sourceOffset = placing.sourceOffset;
                const Project project = vexel::testing::splitAtEach(
                    vexel::testing::projectOf({vexel::testing::trackOf(TrackType::video, {clip})}),
                    placing.cuts);

                const std::vector<int> exported =
                    frameNumbers(exporter.exportProject(project, ExportFormat::mp4, {}, {}));
                EXPECT_EQ(exported, expected);

                if (file != files[0]) {
                    continue;
                }
                // The preview's frame after a seek there, in an order that
                // goes back and forth.
                const PreviewComposition preview = CompositionBuilder(logger).build(project);
                media::CompositionFrameSeeker seeker(preview.composition,
                                                     *preview.videoComposition);
                const auto count = static_cast<std::int64_t>(expected.size());
                for (std::int64_t k = 0; k < count; ++k) {
                    const std::int64_t n = (k * 7) % count;
                    const std::optional<media::VideoFrame> frame = seeker.frameAt(n);
                    ASSERT_TRUE(frame.has_value());
                    EXPECT_EQ(vexel::testing::paintedFrameNumber(frame->buffer),
                              expected[static_cast<std::size_t>(n)])
                        << "after a seek to frame " << n;
                }
            }
        }
    }
}

TEST(ForeignMediaExport, TransportStreamWhoseClockWrapsIsReadWholeFromItsFirstFrame) {
    vexel::testing::TemporaryFolder folder;
    vexel::testing::ScopedEnvironment cache{"XDG_CACHE_HOME", folder.path().string()};
    auto logger = std::make_shared<NullLogger>();
    FFmpegExportService exporter(CompositionBuilder(logger), logger, std::chrono::system_clock::now,
                                 {.preset = "ultrafast", .quality = 0});
    // A recording whose 90 kHz clock passes its 33 bits 1.3 s in, as a TV's
    // or a camera's may after 26.5 hours.
    ForeignVideo picture =
        foreignPicture("libx264", 150, 160, 96, {{"preset", "ultrafast"}, {"g", "12"}});
    picture.paint = vexel::testing::paintFrameNumber;
    const std::filesystem::path file = folder / "wrap.ts";
    vexel::testing::writeForeignMedia(
        file, {.container = "mpegts",
               .video = picture,
               .audio = ForeignAudio{.seconds = 6.0},
               .startSeconds = double(std::int64_t{1} << 33) / 90000 - 1.3});

    const MediaAsset asset = FFmpegMediaLoader().loadAsset(file);
    // Its sound's encoder adds a frame of priming and pads the last.
    EXPECT_NEAR(asset.duration, 6.0, 0.045);
    const std::vector<int> read = frameNumbers(file);
    ASSERT_EQ(read.size(), 150u);
    for (std::size_t i = 0; i < read.size(); ++i) {
        ASSERT_EQ(read[i], int(i));
    }

    // The clip at the file's length (a project saved with it) exports
    // without a word of its file having changed, every frame at its time;
    // its sound from the first moment to the last.
    const Project project = vexel::testing::projectOfWholeFile(file, 6.0);
    EXPECT_TRUE(CompositionBuilder(logger).build(project).unplacedMedia.empty());
    const std::filesystem::path movie = exporter.exportProject(project, ExportFormat::mp4, {}, {});
    const std::vector<int> exported = frameNumbers(movie);
    ASSERT_GE(exported.size(), 180u);
    for (std::size_t n = 0; n < 180; ++n) {
        EXPECT_EQ(exported[n], int(n * 25 / 30)) << "export frame " << n;
    }
    // Split on either side of the wrap, each piece read from its own start.
    const Project split = vexel::testing::splitAtEach(project, {1.0, 1.31, 3.3});
    EXPECT_EQ(frameNumbers(exporter.exportProject(split, ExportFormat::mp4, {}, {})), exported);
    EXPECT_GT(soundLevel(movie, 0.03, 0.2), 0.7 * kToneRms);
    EXPECT_GT(soundLevel(movie, 1.2, 0.2), 0.7 * kToneRms);
    EXPECT_GT(soundLevel(movie, 5.7, 0.2), 0.7 * kToneRms);

    // The preview, seeking either side of the wrap and back.
    const PreviewComposition preview = CompositionBuilder(logger).build(project);
    media::CompositionFrameSeeker seeker(preview.composition, *preview.videoComposition);
    for (const std::int64_t n : {0, 38, 39, 40, 150, 2, 41, 179}) {
        const std::optional<media::VideoFrame> frame = seeker.frameAt(n);
        ASSERT_TRUE(frame.has_value());
        EXPECT_EQ(vexel::testing::paintedFrameNumber(frame->buffer), int(n * 25 / 30))
            << "after a seek to frame " << n;
    }
}
