/*
 * Tests BlackVideoGenerator::generate, which checks duration, then size, then frame rate, and then
 * encodes an H.264 movie of black frames into a staging folder under the private root, named
 * black_ plus a UUID plus .mp4. Each test sets XDG_CACHE_HOME to a fresh temporary folder for its
 * lifetime. The tests read results back through Asset and AssetReader, and check that a failing
 * writer or a stop request throws and leaves staging empty.
 */
#include "data/media/BlackVideoGenerator.h"
#include "data/media/BlackVideoGeneratorError.h"
#include "foundation/CancellationError.h"
#include "foundation/PrivateFolder.h"
#include "foundation/Uuid.h"
#include "platform/media/Asset.h"
#include "platform/media/AssetReader.h"
#include "support/FileSizeLimit.h"
#include "support/media/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

using vexel::BlackVideoGenerator;
using vexel::BlackVideoGeneratorError;
using vexel::testing::FileSizeLimit;
using vexel::testing::ScopedEnvironment;
using vexel::testing::TemporaryFolder;
using namespace vexel::media;

namespace {

class BlackVideoGeneratorTest : public ::testing::Test {
protected:
    TemporaryFolder runtime;
    // Declared after runtime so it can use runtime's path; members are destroyed in reverse order,
    // so the variable is restored before the folder goes.
    ScopedEnvironment xdg{"XDG_CACHE_HOME", runtime.path().string()};

    std::filesystem::path staging() const { return *vexel::privateRoot() / "com.vexel.staged"; }

    // Returns the kind of the thrown error; if generate returns normally it records a failure and
    // returns a value-initialized Kind.
    static BlackVideoGeneratorError::Kind failureOf(Size size, double duration, int fps) {
        try {
            BlackVideoGenerator::generate(size, duration, fps);
        } catch (const BlackVideoGeneratorError& error) {
            return error.kind();
        }
        ADD_FAILURE() << "no error";
        return {};
    }
};

} // namespace

TEST_F(BlackVideoGeneratorTest, RejectsArgumentsInOrderBeforeTouchingTheDisk) {
    using Kind = BlackVideoGeneratorError::Kind;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Size and rate are also invalid here, so getting invalidDuration shows duration is checked
    // first.
    for (double duration : {0.0, -1.0, 3600.0001, nan}) {
        EXPECT_EQ(failureOf({0, 0}, duration, 0), Kind::invalidDuration) << duration;
    }
    // 3600 s passes the duration check, so the size is the first to fail.
    EXPECT_EQ(failureOf({0, 0}, 3600, 0), Kind::invalidSize);
    // Too wide, below one, NaN, infinite and negative dimensions all fail while duration is valid.
    for (Size size : {Size{7681, 100}, Size{100, 0.5}, Size{0.9, 100}, Size{nan, 100},
                      Size{100, std::numeric_limits<double>::infinity()}, Size{-5, 100}}) {
        EXPECT_EQ(failureOf(size, 1, 0), Kind::invalidSize) << size.width << "x" << size.height;
    }
    // 7680 x 7680 (and 1.9 x 1.9, truncated to 1) pass, so the rate fails.
    EXPECT_EQ(failureOf({7680, 7680}, 1, 0), Kind::invalidFPS);
    // 31 fails where 30 passes elsewhere, so the rate is checked last.
    EXPECT_EQ(failureOf({1.9, 1.9}, 1, 31), Kind::invalidFPS);
    // No rejection created the staging folder.
    EXPECT_FALSE(std::filesystem::exists(staging()));
    EXPECT_STREQ(BlackVideoGeneratorError::invalidFPS().what(), "invalidFPS");
}

TEST_F(BlackVideoGeneratorTest, WritesBlackFramesFromZeroAtTheGivenRate) {
    // 0.01 s at 1 frame per second: ceil(0.01) + 1 = 2 frames, at 0 and 1 s.
    auto url = BlackVideoGenerator::generate({64, 36}, 0.01, 1);
    EXPECT_EQ(url.parent_path(), staging());
    std::string name = url.filename().string();
    // "black_" is 6 characters and the UUID 36, so the UUID spans offsets 6 to 41 and ".mp4"
    // starts at 42.
    ASSERT_EQ(name.size(), 6u + 36 + 4);
    EXPECT_EQ(name.substr(0, 6), "black_");
    EXPECT_TRUE(vexel::Uuid::parse(name.substr(6, 36)).has_value());
    EXPECT_EQ(name.substr(42), ".mp4");

    Asset asset = Asset::load(url);
    ASSERT_EQ(asset.tracks.size(), 1u);
    const AssetTrack& video = asset.tracks[0];
    EXPECT_EQ(video.codecName, "h264");
    EXPECT_EQ(video.naturalSize, (Size{64, 36}));
    // The last frame, at 1 s, shows for one frame period of 1 s, so the movie lasts 2 s.
    EXPECT_EQ(asset.duration, MediaTime(2, 1));
    AssetReader reader(asset, video);
    ASSERT_TRUE(reader.startReading());
    std::vector<MediaTime> times;
    while (auto frame = reader.copyNextVideoFrame()) {
        times.push_back(frame->time);
        // Row 18 of 36, byte 4 × 32: the centre pixel of a 64-wide frame at four bytes a pixel. A
        // sum under 12 allows small coding error around black.
        const std::uint8_t* p = frame->buffer.row(18) + 4 * 32;
        EXPECT_LT(p[0] + p[1] + p[2], 12);
    }
    EXPECT_EQ(times, (std::vector<MediaTime>{MediaTime(0, 1), MediaTime(1, 1)}));

    // 30 frames per second, 2.5 s: 76 frames, the last at 2.5 s showing for
    // 1/30 s; odd sizes work.
    auto fast = BlackVideoGenerator::generate({33, 17}, 2.5, 30);
    EXPECT_NE(fast, url);
    Asset fastAsset = Asset::load(fast);
    // 2.5 × 30 = 75 intervals, so 76 frames, ending at 76/30 s.
    EXPECT_EQ(fastAsset.duration, MediaTime(76, 30));
    EXPECT_EQ(fastAsset.tracks[0].nominalFrameRate, 30.0);
}

TEST_F(BlackVideoGeneratorTest, SameArgumentsWriteDifferentFiles) {
    auto first = BlackVideoGenerator::generate({16, 16}, 1, 1);
    auto second = BlackVideoGenerator::generate({16, 16}, 1, 1);
    EXPECT_NE(first, second);
    EXPECT_TRUE(std::filesystem::exists(first));
    EXPECT_TRUE(std::filesystem::exists(second));
}

TEST_F(BlackVideoGeneratorTest, AFailingWriterEndsTheWaitRemovesTheFileAndReports) {
    std::filesystem::create_directories(staging());
    try {
        // Writing fails within the first packets, while frames wait for the
        // encoder; a wait that ignored the failed writer would never end.
        FileSizeLimit limit(512);
        BlackVideoGenerator::generate({64, 64}, 3600, 30);
        FAIL() << "expected writerFailed";
    } catch (const BlackVideoGeneratorError& error) {
        EXPECT_EQ(error.kind(), BlackVideoGeneratorError::Kind::writerFailed);
        EXPECT_NE(error.detail().find("File too large"), std::string::npos) << error.detail();
    }
    // The failed file was removed, leaving staging empty.
    EXPECT_TRUE(std::filesystem::is_empty(staging()));
}

TEST_F(BlackVideoGeneratorTest, ACancelledMovieIsThrownOnAndLeavesNoFile) {
    std::stop_source before;
    // Stopped before the call, so generate throws before any file is written.
    before.request_stop();
    EXPECT_THROW(BlackVideoGenerator::generate({16, 16}, 10, 1, before.get_token()),
                 vexel::CancellationError);
    // is_empty would throw on a missing path, so this also shows the call created staging.
    EXPECT_TRUE(std::filesystem::is_empty(staging()));

    // Cancelled in the middle of an hour at 30 frames per second, once the
    // file has begun.
    std::stop_source during;
    std::thread canceller([&] {
        // Staging exists by now, so polling waits only for the movie file to appear before
        // stopping.
        while (std::filesystem::is_empty(staging())) {
            std::this_thread::yield();
        }
        during.request_stop();
    });
    EXPECT_THROW(BlackVideoGenerator::generate({64, 64}, 3600, 30, during.get_token()),
                 vexel::CancellationError);
    canceller.join();
    EXPECT_TRUE(std::filesystem::is_empty(staging()));
}
