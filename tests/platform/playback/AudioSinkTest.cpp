#include "platform/playback/PulseAudioSink.h"
#include "platform/playback/SilentAudioSink.h"

#include "ManualClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <vector>

using namespace vexel::playback;
using vexel::testing::ManualClock;
using namespace std::chrono_literals;

namespace {

std::vector<float> seconds(double length) {
    return std::vector<float>(static_cast<std::size_t>(length * AudioSink::sampleRate) *
                              AudioSink::channelCount);
}

// Writes on a thread of its own, for writes that wait.
std::future<bool> writeLater(AudioSink& sink, std::uint64_t run, std::vector<float> samples,
                             std::stop_token stop = {}) {
    return std::async(std::launch::async, [&sink, run, samples = std::move(samples), stop] {
        return sink.write(run, samples, stop);
    });
}

// A guard against a hang, not a measure: the write should end long before.
bool ends(std::future<bool>& write) {
    return write.wait_for(20s) == std::future_status::ready;
}

} // namespace

TEST(SilentAudioSink, KeepsTimeByTheClockWhilePlayingAndHoldsWritersToItsBuffer) {
    auto clock = std::make_shared<ManualClock>();
    SilentAudioSink sink(clock);
    sink.beginRun(1);
    EXPECT_TRUE(sink.write(1, seconds(0.2), {}));
    clock->advanceBy(1s);
    EXPECT_EQ(sink.position(), 0);

    // The buffer is full: a write waits until playing frees room.
    auto write = writeLater(sink, 1, seconds(0.1));
    sink.setPlaying(true);
    clock->advanceBy(100ms);
    ASSERT_TRUE(ends(write));
    EXPECT_TRUE(write.get());
    EXPECT_EQ(sink.position(), 4410);

    sink.setPlaying(false);
    clock->advanceBy(1s);
    EXPECT_EQ(sink.position(), 4410);

    // A waiting write gives up when another run begins, and a write of an
    // old run takes nothing.
    write = writeLater(sink, 1, seconds(1));
    sink.beginRun(2);
    ASSERT_TRUE(ends(write));
    EXPECT_FALSE(write.get());
    EXPECT_EQ(sink.position(), 0);
    EXPECT_FALSE(sink.write(1, seconds(0.01), {}));

    // Nor does it wait once stopped.
    EXPECT_TRUE(sink.write(2, seconds(0.2), {}));
    std::stop_source stop;
    write = writeLater(sink, 2, seconds(0.1), stop.get_token());
    stop.request_stop();
    ASSERT_TRUE(ends(write));
    EXPECT_FALSE(write.get());

    // What a late writer gives for time already played is dropped.
    sink.setPlaying(true);
    clock->advanceBy(2s);
    EXPECT_TRUE(sink.write(2, seconds(0.2), {}));
    EXPECT_EQ(sink.position(), 2 * 44100);
}

TEST(PulseAudioSink, WithoutAServerKeepsTimeByTheClockAndSaysWhyOnceForEachFailure) {
    auto clock = std::make_shared<ManualClock>();
    const std::filesystem::path nowhere =
        std::filesystem::temp_directory_path() / "vexel-no-sound-server" / "native";
    PulseAudioSink sink(clock, "unix:" + nowhere.string());
    // Each failed attempt to reach the server is told.
    std::mutex mutex;
    std::condition_variable told;
    int attempts = 0;
    sink.setOnFailure([&] {
        std::lock_guard lock(mutex);
        ++attempts;
        told.notify_all();
    });
    auto failedAgain = [&](int before) {
        std::unique_lock lock(mutex);
        return told.wait_for(lock, 20s, [&] { return attempts > before; });
    };
    // A new run tries again, should the first attempt have failed already.
    sink.beginRun(1);
    ASSERT_TRUE(failedAgain(0));
    const std::optional<AudioSink::Failure> failure = sink.failure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->number, 1u);
    EXPECT_NE(failure->reason.find("the sound server cannot be reached"), std::string::npos)
        << failure->reason;

    sink.setPlaying(true);
    // The buffer is full: the rest goes in as the clock plays what it holds.
    // (Written first, so that a writer starting after the clock has moved
    // cannot find the moments it fills already passed.)
    EXPECT_TRUE(sink.write(1, seconds(0.2), {}));
    auto write = writeLater(sink, 1, seconds(0.2));
    clock->advanceBy(500ms);
    ASSERT_TRUE(ends(write));
    EXPECT_TRUE(write.get());
    EXPECT_TRUE(sink.isSilent());
    EXPECT_EQ(sink.position(), 22050);
    sink.setPlaying(false);
    clock->advanceBy(1s);
    EXPECT_EQ(sink.position(), 22050);

    // The next play tries again; failing again, it is the same failure.
    int before = 0;
    {
        std::lock_guard lock(mutex);
        before = attempts;
    }
    sink.setPlaying(true);
    ASSERT_TRUE(failedAgain(before));
    EXPECT_EQ(sink.failure()->number, 1u);
    sink.setOnFailure(nullptr);
}
