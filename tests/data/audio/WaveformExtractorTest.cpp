/*
 * Checks WaveformExtractor::extract, which turns a sound file into per-bucket peak levels scaled
 * so that 32767 maps to 1. Also checks estimatedValueCount, which predicts how many sample values
 * a track holds from its duration and format. Most cases write a silent WAV with a few chosen
 * values through writeSilenceWith, so the expected list is all zeros except where those values
 * fall. Other tests decode AAC and delayed sound from generated movies. The rest cover the empty,
 * unopenable, undecodable and cancelled paths with their exact error types.
 */
#include "data/audio/WaveformExtractor.h"
#include "data/audio/WaveformExtractorError.h"
#include "foundation/CancellationError.h"
#include "platform/media/MediaError.h"
#include "support/ForeignMedia.h"
#include "support/media/MovieMaker.h"
#include "support/media/TemporaryFolder.h"
#include "support/media/WavWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <map>
#include <utility>
#include <vector>

using vexel::CancellationError;
using vexel::WaveformExtractor;
using vexel::WaveformExtractorError;
using vexel::media::MediaError;
using vexel::testing::TemporaryFolder;
using vexel::testing::TestMovie;
using vexel::testing::writeTestMovie;
using vexel::testing::writeWav;

namespace {

// Divides a magnitude by 32767. The mono case nonetheless expects −32768 to give exactly 1.0f, not
// 32768 / 32767.
float peakOf(int amplitude) {
    return static_cast<float>(amplitude) / 32767.0f;
}

// A silent WAV file with a few values set.
void writeSilenceWith(const std::filesystem::path& path, int rate, int channels,
                      std::size_t valueCount, const std::map<std::size_t, std::int16_t>& values) {
    // valueCount counts interleaved values over all channels, not frames. samples.at throws for an
    // index beyond it, so a mistyped case fails loudly.
    std::vector<std::int16_t> samples(valueCount, 0);
    for (auto [index, value] : values) {
        samples.at(index) = value;
    }
    writeWav(path, rate, channels, samples);
}

} // namespace

TEST(WaveformExtractor, NonPositiveBucketCountsGiveNothingWithoutOpeningTheFile) {
    TemporaryFolder folder;
    // missing.wav does not exist, yet zero and negative counts return empty without throwing, so
    // the count is checked before any file access.
    EXPECT_TRUE(WaveformExtractor::extract(folder / "missing.wav", 0).empty());
    EXPECT_TRUE(WaveformExtractor::extract(folder / "missing.wav", -5).empty());

    // With buckets to fill, a file that cannot be opened is the media layer's failure.
    std::ofstream(folder / "notes.wav") << "plain text, not sound";
    // Both a missing file and text under a .wav name must throw MediaError with cannotOpen;
    // ADD_FAILURE catches a call that returned instead.
    for (const char* name : {"missing.wav", "notes.wav"}) {
        try {
            WaveformExtractor::extract(folder / name, 200);
            ADD_FAILURE() << "no error for " << name;
        } catch (const MediaError& error) {
            EXPECT_EQ(error.kind(), MediaError::Kind::cannotOpen) << name;
        }
    }
}

TEST(WaveformExtractor, PutsEveryValueInTheBucketOfItsTime) {
    struct Case {
        const char* name;
        int rate;
        int channels;
        std::size_t valueCount;
        int bucketCount;
        std::map<std::size_t, std::int16_t> values;
        std::size_t expectedSize;
        std::map<std::size_t, float> expected; // every other bucket is 0
    };
    // As these cases have it, values per bucket is value count over bucket count, rounded down and
    // at least one. Stereo at 48 kHz gives 192000 / 200 = 960, so value 48001 lands in bucket 50
    // and 47999 in 49. Under the 10000 cap, 88200 / 10000 gives 8, so value 441 lands in bucket
    // 55, not the 50 an exact spread would give. Within a bucket the largest magnitude wins: 16384
    // beats 100 in bucket 0 of mono edges.
    const Case cases[] = {
        // 2 s mono: 441 values a bucket, so value 441 opens bucket 1.
        {"mono", 44100, 1, 88200, 200, {{441, -32768}}, 200, {{1, 1.0f}}},
        {"mono edges",
         44100,
         1,
         88200,
         200,
         {{0, 100}, {440, 16384}, {88199, 32767}},
         200,
         {{0, peakOf(16384)}, {199, 1.0f}}},
        // Two channels count twice the values: one second in is bucket 100,
        // not the last bucket.
        {"stereo",
         44100,
         2,
         176400,
         200,
         {{88200, 20000}, {88199, -1000}, {176399, 300}},
         200,
         {{100, peakOf(20000)}, {99, peakOf(1000)}, {199, peakOf(300)}}},
        {"stereo 48 kHz",
         48000,
         2,
         192000,
         200,
         {{48001, -12345}, {47999, 7}, {191998, 5000}},
         200,
         {{50, peakOf(12345)}, {49, peakOf(7)}, {199, peakOf(5000)}}},
        // Fewer values than buckets: one value a bucket, the rest stay 0.
        {"short",
         44100,
         1,
         50,
         200,
         {{0, 1000}, {49, -2000}},
         200,
         {{0, peakOf(1000)}, {49, peakOf(2000)}}},
        // Capped at 10000 buckets of 8 values.
        {"many buckets", 44100, 1, 88200, 20000, {{441, 4000}}, 10000, {{55, peakOf(4000)}}},
    };
    TemporaryFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = folder / (std::string(c.name) + ".wav");
        writeSilenceWith(path, c.rate, c.channels, c.valueCount, c.values);
        std::vector<float> expected(c.expectedSize, 0.0f);
        for (auto [bucket, value] : c.expected) {
            expected.at(bucket) = value;
        }
        // Exact float equality, so the expectations must use the same division by 32767 as the
        // extractor.
        EXPECT_EQ(WaveformExtractor::extract(path, c.bucketCount), expected);
    }
}

TEST(WaveformExtractor, SpreadsDecodedAacOverEveryBucket) {
    TemporaryFolder folder;
    auto path = folder / "tone.m4a";
    // A steady tone of amplitude 12000, two seconds of 44.1 kHz stereo AAC.
    writeTestMovie(path, TestMovie{.frameCount = 60, .hasVideo = false});
    // AAC is lossy, so each bucket need only be within 0.05 of 12000 / 32767 ≈ 0.366. All 200 must
    // be filled, with no silent stretch at either end.
    std::vector<float> peaks = WaveformExtractor::extract(path, 200);
    ASSERT_EQ(peaks.size(), 200u);
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        EXPECT_NEAR(peaks[i], peakOf(12000), 0.05) << "bucket " << i;
    }
}

TEST(WaveformExtractor, SoundThatBeginsAfterThePictureIsDrawnWhereItIsHeard) {
    TemporaryFolder folder;
    // 2 s of pictures, and 2 s of tone from 0.52 s on: 2.52 s in all, and
    // an encoder's padding.
    for (const char* container : {"matroska", "mp4"}) {
        SCOPED_TRACE(container);
        const auto path = folder / (std::string("late.") + container);
        vexel::testing::writeForeignMedia(
            path, {.container = container,
                   .video = vexel::testing::ForeignVideo{.frameCount = 50,
                                                         .options = {{"preset", "ultrafast"}}},
                   .audio = vexel::testing::ForeignAudio{.seconds = 2.0, .delaySeconds = 0.52}});
        const std::vector<float> peaks = WaveformExtractor::extract(path, 100);
        ASSERT_EQ(peaks.size(), 100u);
        for (std::size_t i = 0; i < 100; ++i) {
            // Each of the 100 buckets spans 2.52 / 100 = 25.2 ms from this start. Bucket 18 starts
            // at 0.4536 s and must be silent. Bucket 23 starts at 0.5796 s and must be loud.
            // Buckets around the onset and after 2.45 s are left unchecked.
            const double from = 2.52 * double(i) / 100;
            if (from + 0.03 < 0.5) {
                EXPECT_LT(peaks[i], 0.02) << "bucket " << i;
            } else if (from > 0.56 && from < 2.45) {
                EXPECT_GT(peaks[i], 0.3) << "bucket " << i;
            }
        }
    }
}

TEST(WaveformExtractor, FilesWithoutSoundGiveNothing) {
    TemporaryFolder folder;
    writeTestMovie(folder / "silent.mp4", TestMovie{.frameCount = 10, .hasAudio = false});
    // A file with no sound track and a WAV of zero samples both give an empty list, not a list of
    // zeros.
    EXPECT_TRUE(WaveformExtractor::extract(folder / "silent.mp4", 200).empty());
    writeWav(folder / "empty.wav", 44100, 2, {});
    EXPECT_TRUE(WaveformExtractor::extract(folder / "empty.wav", 200).empty());
}

TEST(WaveformExtractor, SoundThatCannotBeDecodedFailsToRead) {
    TemporaryFolder folder;
    auto path = folder / "strange.wav";
    writeSilenceWith(path, 44100, 1, 4410, {{10, 500}});
    {
        // A format code no decoder knows.
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        // The enclosing block closes the stream before extract runs, so the changed bytes are on
        // disk when the file is read.
        file.seekp(20);
        file.write("\x34\x12", 2);
    }
    try {
        WaveformExtractor::extract(path, 200);
        ADD_FAILURE() << "no error";
    } catch (const WaveformExtractorError& error) {
        EXPECT_EQ(error.kind(), WaveformExtractorError::Kind::readFailed);
        EXPECT_NE(error.detail().find("strange.wav"), std::string::npos) << error.detail();
        // rfind from position 0 can only match at the start, so this is a prefix test on what().
        EXPECT_EQ(std::string(error.what()).rfind("readFailed(\"", 0), 0u) << error.what();
    }
}

TEST(WaveformExtractor, StopsWhenCancelled) {
    TemporaryFolder folder;
    auto path = folder / "sound.wav";
    writeSilenceWith(path, 44100, 2, 8820, {});
    // The stop is requested before the call, so extract must throw CancellationError rather than
    // return peaks.
    std::stop_source cancelled;
    cancelled.request_stop();
    EXPECT_THROW(WaveformExtractor::extract(path, 200, cancelled.get_token()), CancellationError);
}

TEST(WaveformExtractor, EstimatesValuesFromTheTracksOwnFormat) {
    using vexel::media::MediaTime;
    struct Case {
        MediaTime duration;
        int rate;
        int channels;
        std::optional<std::int64_t> expected;
    };
    // The count is duration × rate × channels, rounded down: 1201/600 s × 48000 × 6 = 576480, and
    // 1.00000001 s × 10 gives 10. A zero rate and channel count fall back to 44.1 kHz mono. Any
    // positive duration counts at least one value. Zero or negative durations give nullopt.
    const Case cases[] = {
        {MediaTime(2, 1), 44100, 1, 88200},
        {MediaTime(88200, 44100), 44100, 2, 176400},
        {MediaTime(1201, 600), 48000, 6, 576480},
        {MediaTime(2, 1), 0, 0, 88200},               // unknown format: 44.1 kHz mono
        {MediaTime(1, 1000000000), 44100, 1, 1},      // at least one value
        {MediaTime(100000001, 100000000), 10, 1, 10}, // rounded down
        {MediaTime(0, 600), 44100, 2, std::nullopt},
        {MediaTime(-600, 600), 44100, 2, std::nullopt},
        // More values than can be counted.
        {MediaTime(std::numeric_limits<std::int64_t>::max(), 600), 48000, 2, std::nullopt},
        {MediaTime(100000000000, 1), 48000, 2, std::nullopt},
        {MediaTime(1999, 1000), std::numeric_limits<int>::max(), 65535, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WaveformExtractor::estimatedValueCount(c.duration, c.rate, c.channels),
                  c.expected)
            << c.duration << ", " << c.rate << " Hz, " << c.channels << " channels";
    }
}
