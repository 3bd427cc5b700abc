// A phone-style file: a variable frame rate with B-frames, written with the
// layer's own encoder at irregular times.

#include "platform/media/Asset.h"
#include "platform/media/AssetReader.h"
#include "platform/media/MovieWriter.h"
#include "support/ForeignMedia.h"
#include "support/media/MovieMaker.h"
#include "support/media/TemporaryFolder.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <vector>

using namespace vexel::media;
using vexel::testing::makeTestFrame;
using vexel::testing::TemporaryFolder;

namespace {

// Frame times in 1/30 s: runs of camera-rate frames, then frames held for
// 1/10 s (a dim scene), ending on a run of long frames.
std::vector<int> irregularTicks() {
    std::vector<int> ticks;
    int tick = 0;
    for (int i = 0; i < 48; ++i) {
        ticks.push_back(tick);
        tick += (i >= 36 || i % 4 == 3) ? 3 : 1;
    }
    return ticks;
}

// Frames at `ticks` of 1/`rate` s.
void writeIrregularMovie(const std::filesystem::path& path, const std::vector<int>& ticks,
                         int rate = 30) {
    MovieWriter writer(path, FileType::mp4);
    VideoWriterInput& video =
        writer.addVideoInput({.width = 160, .height = 120, .frameRate = rate});
    ASSERT_TRUE(writer.startWriting());
    PixelBufferPool pool(160, 120);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        ASSERT_TRUE(
            video.append(makeTestFrame(pool, static_cast<int>(i)), MediaTime(ticks[i], rate)));
    }
    video.markAsFinished();
    ASSERT_TRUE(writer.finishWriting()) << writer.error()->message();
}

} // namespace

TEST(VariableFrameRate, TrackEndsWithItsLastDisplayedFrameAndFramesShowUntilTheNext) {
    TemporaryFolder folder;
    auto path = folder / "phone.mp4";
    const std::vector<int> ticks = irregularTicks();
    writeIrregularMovie(path, ticks);

    // The last frame shows for 1/30 s (the writer's rate).
    const MediaTime end(ticks.back() + 1, 30);
    Asset asset = Asset::load(path);
    AssetTrack video = *asset.firstTrack(MediaType::video);
    EXPECT_EQ(video.timeRange.end(), end);
    EXPECT_EQ(asset.duration, end);

    AssetReader reader(asset, video, {.timeRange = MediaTimeRange{MediaTime::zero(), end}});
    ASSERT_TRUE(reader.startReading());
    std::vector<VideoFrame> frames;
    while (auto frame = reader.copyNextVideoFrame()) {
        frames.push_back(*frame);
    }
    EXPECT_EQ(reader.status(), AssetReader::Status::completed);
    ASSERT_EQ(frames.size(), ticks.size());
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_EQ(frames[i].time, MediaTime(ticks[i], 30)) << i;
        MediaTime next = i + 1 < ticks.size() ? MediaTime(ticks[i + 1], 30) : end;
        EXPECT_EQ(frames[i].duration, next - frames[i].time) << i;
    }
}

TEST(VariableFrameRate, H264StreamTimingStatesTheFrameRate) {
    TemporaryFolder folder;
    auto path = folder / "phone.mp4";
    writeIrregularMovie(path, irregularTicks());

    // A decoder that sees only the stream (as after copying it out of the
    // container) takes its rate from the stream's own timing header.
    AVFormatContext* format = nullptr;
    ASSERT_EQ(avformat_open_input(&format, path.c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(format, nullptr), 0);
    AVStream* stream = format->streams[0];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, stream->codecpar);
    ASSERT_EQ(avcodec_open2(decoder, codec, nullptr), 0);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool decoded = false;
    while (!decoded && av_read_frame(format, packet) >= 0) {
        avcodec_send_packet(decoder, packet);
        av_packet_unref(packet);
        decoded = avcodec_receive_frame(decoder, frame) == 0;
    }
    EXPECT_TRUE(decoded);
    EXPECT_EQ(decoder->framerate.num, 30);
    EXPECT_EQ(decoder->framerate.den, 1);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
}

TEST(VariableFrameRate, OnAMillisecondClockEachFrameShowsAtItsOwnTimeForItsOwnSpan) {
    TemporaryFolder folder;
    // Frames at whole thirtieths of a second, some held longer, which
    // Matroska stores to the millisecond; and a webcam's in a browser, whose
    // frames come whenever they were captured.
    const std::vector<int> ticks = irregularTicks();
    const std::vector<int> captured{0,   31,  70,  98,  135, 166, 204, 231, 270, 301,
                                    333, 372, 399, 436, 470, 501, 538, 566, 600, 634};
    writeIrregularMovie(folder / "phone.mp4", ticks);
    writeIrregularMovie(folder / "webcam.mp4", captured, 1000);
    struct Case {
        std::string name;
        std::vector<MediaTime> times;
    };
    std::vector<Case> cases{{"phone", {}}, {"webcam", {}}};
    for (const int tick : ticks) {
        cases[0].times.push_back(MediaTime(tick, 30));
    }
    for (const int millisecond : captured) {
        cases[1].times.push_back(MediaTime(millisecond, 1000));
    }
    // And frames that keep a cadence but for a few, each stamped at 90 kHz
    // with B-frames: a recorder's hiccup took one 4 ms late, another one
    // among the last four 1 ms late, another among the first four 10 ms late,
    // two more four apart; pieces joined 133 ms and then 135 ms after the last
    // frame of the one before, and pieces of two rates joined at whole
    // seconds; a cadence that gives way to frames taken whenever they came,
    // after 90 frames or after 20.
    auto atRate = [](int count, std::int64_t per, std::int32_t rate, MediaTime from) {
        std::vector<MediaTime> times;
        for (int k = 0; k < count; ++k) {
            times.push_back(from + MediaTime(k * per, rate));
        }
        return times;
    };
    auto lateAt = [&](int count, std::vector<std::pair<int, int>> late) {
        std::vector<MediaTime> times = atRate(count, 1, 30, MediaTime::zero());
        // Late by whole milliseconds past the stamp it would have had.
        for (const auto& [frame, milliseconds] : late) {
            times[std::size_t(frame)] =
                MediaTime(std::lround(frame * 1000 / 30.0) + milliseconds, 1000);
        }
        return times;
    };
    auto joined = [&](std::vector<std::vector<MediaTime>> pieces) {
        std::vector<MediaTime> times;
        for (const std::vector<MediaTime>& piece : pieces) {
            times.insert(times.end(), piece.begin(), piece.end());
        }
        return times;
    };
    auto wander = [&](int regular) {
        std::vector<MediaTime> times = atRate(regular, 1, 30, MediaTime::zero());
        auto milliseconds = static_cast<int>(std::lround((regular - 1) * 1000 / 30.0));
        for (int k = regular; k < 120; ++k) {
            milliseconds += 28 + (k * 7) % 12;
            times.push_back(MediaTime(milliseconds, 1000));
        }
        return times;
    };
    // 29.97 a second, the second picture 1 ms late; and ten pictures at
    // 30, then each up to 5 ms either side of its time, stored to the
    // millisecond as the file will hold them.
    auto ntscOneLate = [&] {
        std::vector<MediaTime> times = atRate(90, 1001, 30000, MediaTime::zero());
        times[1] = MediaTime(std::lround(1001 / 30.0) + 1, 1000);
        return times;
    };
    auto steadyThenWander = [&] {
        std::vector<MediaTime> times = atRate(10, 1, 30, MediaTime::zero());
        for (int k = 10; k < 90; ++k) {
            const int off = (k * 37) % 11 - 5;
            times.push_back(MediaTime(std::lround(k * 1000 / 30.0) + off, 1000));
        }
        return times;
    };
    const MediaTime three(3, 1);
    const std::vector<std::pair<std::string, std::vector<MediaTime>>> kept{
        {"hiccup", lateAt(120, {{45, 4}})},
        {"hiccup at the end", lateAt(180, {{176, 1}})},
        {"hiccup at the start", lateAt(60, {{3, 10}})},
        {"two hiccups", lateAt(90, {{40, 2}, {44, 2}})},
        {"joined",
         joined({atRate(60, 1, 30, MediaTime::zero()), atRate(60, 1, 30, MediaTime(2133, 1000)),
                 atRate(60, 1, 30, MediaTime(4268, 1000))})},
        {"30 then 24", joined({atRate(90, 1, 30, MediaTime::zero()), atRate(72, 1, 24, three)})},
        {"25 then 30", joined({atRate(75, 1, 25, MediaTime::zero()), atRate(90, 1, 30, three)})},
        {"29.97 then 30",
         joined({atRate(90, 1001, 30000, MediaTime::zero()), atRate(90, 1, 30, three)})},
        {"wander", wander(90)},
        {"wander after 20", wander(20)},
        {"hiccup before the last", lateAt(180, {{178, 1}})},
        {"two hiccups ending before the last", lateAt(180, {{175, 4}, {178, 4}})},
        {"short piece between",
         joined({atRate(60, 1, 30, MediaTime::zero()), atRate(7, 1, 24, MediaTime(2, 1)),
                 atRate(60, 1, 30, MediaTime(55, 24))})},
        {"29.97 with one late", ntscOneLate()},
        {"steady then wander", steadyThenWander()},
    };
    for (const auto& [name, times] : kept) {
        vexel::testing::ForeignVideo video{.width = 160,
                                           .height = 120,
                                           .rateNumerator = 30,
                                           .frameCount = static_cast<int>(times.size()),
                                           .options = {{"preset", "superfast"}}};
        video.secondsAt = [times = times](int i) { return times[std::size_t(i)].seconds(); };
        vexel::testing::writeForeignMedia(folder / (name + ".mp4"),
                                          {.container = "mp4", .video = video});
        cases.push_back({name, times});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = folder / (c.name + ".mkv");
        vexel::testing::remuxForeignMedia(folder / (c.name + ".mp4"), file, "matroska");
        const Asset asset = Asset::load(file);
        const AssetTrack video = *asset.firstTrack(MediaType::video);
        AssetReader reader(asset, video);
        ASSERT_TRUE(reader.startReading());
        std::vector<VideoFrame> frames;
        while (auto frame = reader.copyNextVideoFrame()) {
            frames.push_back(*frame);
        }
        ASSERT_EQ(frames.size(), c.times.size());
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].time, c.times[i]) << i;
            if (i + 1 < frames.size()) {
                EXPECT_EQ(frames[i].duration, c.times[i + 1] - c.times[i]) << i;
            }
        }

        // Read from any of its frames on, a piece starts with that frame:
        // every fourth, and each of the last few.
        for (std::size_t i = 1; i < frames.size(); i += i + 8 >= frames.size() ? 1 : 4) {
            AssetReader piece(asset, video,
                              {.timeRange = MediaTimeRange{c.times[i], MediaTime(1, 10)}});
            ASSERT_TRUE(piece.startReading());
            const std::optional<VideoFrame> first = piece.copyNextVideoFrame();
            ASSERT_TRUE(first.has_value());
            EXPECT_EQ(first->time, c.times[i]) << i;
        }
    }
}
