#pragma once

#include "data/composition/TestProjects.h"
#include "support/ForeignMedia.h"
#include "support/media/FrameAt.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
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

} // namespace vexel::testing
