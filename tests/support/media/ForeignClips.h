#pragma once

#include "data/composition/TestProjects.h"
#include "support/ForeignMedia.h"
#include "support/media/FrameAt.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What tests of media from other programs write and read back: picture tracks
// of the writer's default painting, and its grey level.
namespace vexel::testing {

// libx264 as quick as it goes.
inline Options quickX264() {
    return {{"preset", "ultrafast"}};
}

// `frames` of the default painting at 25 a second.
inline ForeignVideo foreignPicture(std::string encoder, int frames, int width, int height,
                                   Options options = {}) {
    return ForeignVideo{.encoder = std::move(encoder),
                        .width = width,
                        .height = height,
                        .frameCount = frames,
                        .options = std::move(options)};
}

// The grey level of the painting's left half, away from its mark: the
// frame's foreignFrameLevel.
inline double paintedGreyLevel(const media::PixelBuffer& frame) {
    const int w = frame.width();
    const int h = frame.height();
    return meanLevel(frame, w / 10, h / 5, 2 * w / 5, 4 * h / 5);
}

// A painting that tells which frame it is: the frame's index in binary, ten
// cells across the middle third of the picture, white for 1, dark grey for 0
// (so that black reads as no painting), on grey. Cells this large survive
// lossy coding, scaling and deinterlacing.
constexpr int kNumberedFrameBits = 10;

inline void paintFrameNumber(int index, std::uint8_t* bgra, int stride, int width, int height) {
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bgra + static_cast<std::ptrdiff_t>(y) * stride;
        const bool band = 3 * y >= height && 3 * y < 2 * height;
        for (int x = 0; x < width; ++x) {
            const int bit = kNumberedFrameBits - 1 - x * kNumberedFrameBits / width;
            const std::uint8_t level = !band ? 128 : ((index >> bit) & 1) ? 235 : 64;
            std::uint8_t* p = row + 4 * x;
            p[0] = p[1] = p[2] = level;
            p[3] = 255;
        }
    }
}

// The index paintFrameNumber painted into `frame`, read from the middle of
// each cell; -1 where a cell is neither dark grey nor white (no such painting).
inline int paintedFrameNumber(const media::PixelBuffer& frame) {
    const int w = frame.width();
    const int h = frame.height();
    int index = 0;
    for (int bit = 0; bit < kNumberedFrameBits; ++bit) {
        const int x0 = (4 * bit + 1) * w / (4 * kNumberedFrameBits);
        const int x1 = (4 * bit + 3) * w / (4 * kNumberedFrameBits);
        const double level = meanLevel(frame, x0, 5 * h / 12, x1, 7 * h / 12);
        if (!(level > 32 && level < 96) && !(level > 190)) {
            return -1;
        }
        index = 2 * index + (level >= 190 ? 1 : 0);
    }
    return index;
}

// A project of one video clip holding the whole of `file`, `duration` long,
// as adding the file places it.
inline Project projectOfWholeFile(const std::filesystem::path& file, double duration) {
    return projectOf({trackOf(TrackType::video, {clipOf(TrackType::video, 0, duration, file)})});
}

// H.264 in transport streams with key frames far apart, the pictures
// numbered (paintFrameNumber), 25 a second and 16:9. A 12 s stream with AAC
// and a key frame every 10 s, as screen recorders and stream segments write
// them.
inline ForeignMedia tenSecondKeyFrameStream() {
    ForeignVideo video = foreignPicture("libx264", 300, 320, 180,
                                        {{"preset", "superfast"}, {"x264-params", "scenecut=0"}});
    video.options.emplace_back("g", "250");
    video.paint = paintFrameNumber;
    return {.container = "mpegts", .video = video, .audio = ForeignAudio{.seconds = 12.0}};
}

// A camera's 1.2 s clip of interlaced 1440 x 1080 (shown 1920 wide) with
// AC-3 in an M2TS, its only key frame first.
inline ForeignMedia oneIntervalCameraStream() {
    ForeignVideo video = foreignPicture("libx264", 30, 1440, 1080,
                                        {{"preset", "superfast"}, {"x264-params", "scenecut=0"}});
    video.options.emplace_back("g", "250");
    video.aspectNumerator = 4;
    video.aspectDenominator = 3;
    video.fields = FieldOrder::topFieldFirst;
    video.paint = paintFrameNumber;
    return {.container = "mpegts",
            .video = video,
            .audio = ForeignAudio{.encoder = "ac3", .seconds = 1.2},
            .muxerOptions = {{"mpegts_m2ts_mode", "1"}}};
}

// Timelines of one video track that place the streams above (`stream` of
// tenSecondKeyFrameStream, `camera` of oneIntervalCameraStream) first, after
// other clips and off the frame grid of 30 a second (after a clip of
// 6.021 s), and trimmed to start inside a key-frame interval (its 3-8 s).
inline std::vector<std::vector<Clip>>
transportStreamTimelines(const std::filesystem::path& stream, const std::filesystem::path& camera) {
    auto clip = [](const std::filesystem::path& file, double start, double duration,
                   double sourceOffset = 0) {
        Clip placed = clipOf(TrackType::video, start, duration, file);
        placed.sourceOffset = sourceOffset;
        return placed;
    };
    return {
        {clip(stream, 0, 6.021), clip(stream, 6.021, 5, 3)},
        {clip(camera, 0, 1.2), clip(stream, 1.2, 0.621), clip(camera, 1.821, 1.2)},
    };
}

// The source frame that `clips` (on one track, painted by paintFrameNumber at
// 25 a second) show at frame n of 30 a second: the last one that starts at
// or before that time, counted from the clip's source offset, on the
// composition's grid of 1/600 s; -1 where none shows.
inline int sourceFrameShown(const std::vector<Clip>& clips, std::int64_t n) {
    const std::int64_t at = 20 * n;
    for (const Clip& clip : clips) {
        const std::int64_t start = std::llround(clip.timeRange.startTime * 600);
        const std::int64_t end = start + std::llround(clip.timeRange.duration * 600);
        if (start <= at && at < end) {
            return static_cast<int>((at - start + std::llround(clip.sourceOffset * 600)) / 24);
        }
    }
    return -1;
}

// Frames of 30 a second worth looking at in each clip: its first two, one
// in the middle and its last.
inline std::vector<std::int64_t> framesAcross(const std::vector<Clip>& clips) {
    std::vector<std::int64_t> frames;
    for (const Clip& clip : clips) {
        const std::int64_t start = std::llround(clip.timeRange.startTime * 600);
        const std::int64_t end = start + std::llround(clip.timeRange.duration * 600);
        const std::int64_t first = (start + 19) / 20;
        const std::int64_t last = (end - 1) / 20;
        frames.insert(frames.end(), {first, first + 1, (first + last) / 2, last});
    }
    return frames;
}

// Files whose sound leads or lags their picture by half a second (13 frames of
// their 25 a second), in each container, as recorders that start the sound
// first, cameras and cut files write them: 2 s of numbered pictures and 2 s
// of tone whose level falls to a quarter 1 s in; and files whose sound goes
// on 2 s after their picture, as a recording whose camera stopped first.
struct OffsetSound {
    std::string name;
    ForeignMedia media;
    // Where the picture and the tone begin on the file's own timeline.
    double pictureStart = 0;
    double toneStart = 0;

    double pictureEnd() const { return pictureStart + media.video->frameCount / 25.0; }
    double toneEnd() const { return toneStart + media.audio->seconds; }
    // Where the later of the two ends.
    double end() const { return std::max(pictureEnd(), toneEnd()); }
};

constexpr double kOffsetToneStep = 1.0;
constexpr double kSoundOffset = 0.52;
constexpr double kSoundAfterPicture = 2.0;

inline std::vector<OffsetSound> offsetSoundFiles() {
    struct Container {
        std::string extension;
        std::string muxer;
        std::string videoEncoder;
        Options videoOptions;
        std::string audioEncoder;
    };
    const Options x264{{"preset", "superfast"}};
    const std::vector<Container> containers{
        {"mkv", "matroska", "libx264", x264, "aac"},
        {"ts", "mpegts", "libx264", x264, "aac"},
        {"mp4", "mp4", "libx264", x264, "aac"},
        {"mov", "mov", "libx264", x264, "aac"},
        {"webm", "webm", "libvpx-vp9", {{"deadline", "realtime"}, {"cpu-used", "8"}}, "libopus"},
    };
    std::vector<OffsetSound> files;
    for (const Container& c : containers) {
        ForeignVideo video = foreignPicture(c.videoEncoder, 50, 320, 180, c.videoOptions);
        video.paint = paintFrameNumber;
        const ForeignAudio audio{
            .encoder = c.audioEncoder, .seconds = 2.0, .stepSeconds = kOffsetToneStep};
        for (const bool soundFirst : {true, false}) {
            OffsetSound file{std::string(soundFirst ? "sound-first." : "picture-first.") +
                                 c.extension,
                             {.container = c.muxer, .video = video, .audio = audio}};
            (soundFirst ? file.media.video->delaySeconds : file.media.audio->delaySeconds) =
                kSoundOffset;
            file.pictureStart = file.media.video->delaySeconds;
            file.toneStart = file.media.audio->delaySeconds;
            files.push_back(std::move(file));
        }
        OffsetSound longSound{"sound-last." + c.extension,
                              {.container = c.muxer, .video = video, .audio = audio}};
        longSound.media.audio->seconds += kSoundAfterPicture;
        files.push_back(std::move(longSound));
    }
    return files;
}

// Where a user splits a clip of the whole of an OffsetSound file, on the
// timeline: around the first picture where the sound begins earlier (a piece
// wholly before it, one across it), and around the last picture where the
// sound goes on after it (one across it, one wholly after it).
inline std::vector<double> offsetSoundSplits(const OffsetSound& file) {
    std::vector<double> splits;
    if (file.pictureStart > 0) {
        splits.insert(splits.end(), {0.2, file.pictureStart + 0.4});
    }
    if (file.toneEnd() > file.pictureEnd()) {
        splits.insert(splits.end(), {file.pictureEnd() - 0.4, file.pictureEnd() + 0.2});
    }
    return splits;
}

// The picture of an OffsetSound file showing `seconds` into a clip of it in
// which the file's zero lies `origin` seconds in: its first picture until the
// picture begins, its last after it ends.
inline int offsetPictureAt(const OffsetSound& file, double origin, double seconds) {
    const double frames = (seconds - origin - file.pictureStart) * 25;
    return frames < 0 ? 0 : std::min(49, static_cast<int>(std::floor(frames)));
}

// Whether `seconds` lies within 6 ms of a change of picture, where the
// clip's exact start (a priming more or less) decides.
inline bool nearPictureChange(const OffsetSound& file, double origin, double seconds) {
    const double frames = (seconds - origin - file.pictureStart) * 25;
    return frames > -0.15 && std::abs(frames - std::round(frames)) < 0.15;
}

// Where an OffsetSound tone falls to a quarter in `left` (one channel, full
// scale 1, sample 0 at `start` seconds): the middle of the first 10 ms window
// after the tone began whose level is below halfway between its two levels;
// nothing when it never does.
inline std::optional<double> toneStepIn(const std::vector<double>& left, int rate, double start) {
    constexpr double tone = 0.4 / 1.4142135623730951;
    const std::size_t window = static_cast<std::size_t>(rate) / 100;
    const double middle = 0.5 * (tone + tone / 4);
    bool toneBegan = false;
    for (std::size_t at = 0; window > 0 && at + window <= left.size(); at += window / 10) {
        double sum = 0;
        for (std::size_t i = at; i < at + window; ++i) {
            sum += left[i] * left[i];
        }
        const double level = std::sqrt(sum / double(window));
        toneBegan = toneBegan || level > 0.7 * tone;
        if (toneBegan && level < middle) {
            return start + (double(at) + 0.5 * double(window)) / rate;
        }
    }
    return std::nullopt;
}

} // namespace vexel::testing
