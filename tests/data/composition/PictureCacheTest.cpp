#include "data/composition/PictureCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace vexel;
using media::PixelBuffer;

namespace {

// 64 bytes a row.
PixelBuffer pictureOf(int rows) {
    return PixelBuffer::create(16, rows);
}

} // namespace

TEST(PictureCache, MakesAPictureOnceForTheFramesThatAskSideBySideAndKeepsNoFailure) {
    PictureCache cache(SIZE_MAX, 30);
    constexpr int kFrames = 8;
    std::mutex mutex;
    std::condition_variable asked;
    int asking = 0;
    int made = 0;
    std::vector<PixelBuffer> drawn(kFrames);
    std::vector<std::thread> frames;
    for (int n = 0; n < kFrames; ++n) {
        frames.emplace_back([&, n] {
            const std::uint64_t frame = cache.beginFrame();
            {
                std::lock_guard lock(mutex);
                ++asking;
            }
            asked.notify_all();
            drawn[n] = cache.picture("photo", frame, [&] {
                // Made while every other frame asks for it.
                std::unique_lock lock(mutex);
                ++made;
                asked.wait_for(lock, std::chrono::seconds(10), [&] { return asking == kFrames; });
                return pictureOf(4);
            });
        });
    }
    for (std::thread& frame : frames) {
        frame.join();
    }
    EXPECT_EQ(made, 1);
    for (const PixelBuffer& picture : drawn) {
        EXPECT_TRUE(picture.sharesPixelsWith(drawn[0]));
    }

    // Neither a picture that cannot be made nor what making it throws is
    // kept: the next frame tries again.
    int attempts = 0;
    EXPECT_TRUE(cache
                    .picture("gone", cache.beginFrame(),
                             [&] {
                                 ++attempts;
                                 return PixelBuffer();
                             })
                    .isNull());
    EXPECT_THROW(cache.picture("gone", cache.beginFrame(),
                               [&]() -> PixelBuffer {
                                   ++attempts;
                                   throw std::runtime_error("unreadable");
                               }),
                 std::runtime_error);
    EXPECT_FALSE(cache
                     .picture("gone", cache.beginFrame(),
                              [&] {
                                  ++attempts;
                                  return pictureOf(1);
                              })
                     .isNull());
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(cache.byteCount(), 5u * 64);
}

TEST(PictureCache, KeepsWhatNearFramesShowAndTheRestUpToItsLimitLeastRecentlyUsedFirst) {
    // Room for two pictures; a frame is near while no more than three have
    // begun after it.
    constexpr std::size_t kPicture = 64 * 64;
    PictureCache cache(2 * kPicture, 3);
    std::map<std::string, int> made;
    auto frameShowing = [&](std::initializer_list<const char*> keys) {
        const std::uint64_t frame = cache.beginFrame();
        for (const char* key : keys) {
            EXPECT_FALSE(cache
                             .picture(key, frame,
                                      [&] {
                                          ++made[key];
                                          return pictureOf(64);
                                      })
                             .isNull());
        }
    };
    using Made = std::map<std::string, int>;

    // Frames of three pictures, more than the limit: each made once for all.
    for (int n = 0; n < 10; ++n) {
        frameShowing({"a", "b", "c"});
    }
    EXPECT_EQ(made, (Made{{"a", 1}, {"b", 1}, {"c", 1}}));
    EXPECT_EQ(cache.byteCount(), 3 * kPicture);

    // "b" shown last three frames ago is still near; one frame on, it leaves.
    frameShowing({"a"});
    frameShowing({"c"});
    frameShowing({});
    EXPECT_EQ(cache.byteCount(), 3 * kPicture);
    frameShowing({});
    EXPECT_EQ(cache.byteCount(), 2 * kPicture);

    // Asked for again, it is made again; then "c", used least recently,
    // leaves first.
    frameShowing({"c"});
    frameShowing({"a"});
    frameShowing({"b"});
    frameShowing({});
    frameShowing({});
    EXPECT_EQ(cache.byteCount(), 2 * kPicture);
    frameShowing({"a", "b", "c"});
    EXPECT_EQ(made, (Made{{"a", 1}, {"b", 2}, {"c", 2}}));
    EXPECT_EQ(cache.peakByteCount(), 3 * kPicture);
}
