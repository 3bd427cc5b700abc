#pragma once

#include "support/NullSinkServer.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace vexel::testing {

// Records what a null sink plays, from now on, as mono float at 44100 Hz: a
// sample for each moment of the sink's own clock, silence included, so that
// spans on the recording are spans of time as the sink played them. It asks
// the server for nothing of its own latency, as any recorder would not, so
// that the sink keeps the latency its players give it.
class SinkRecording {
public:
    static constexpr int sampleRate = 44100;

    // Records through the server's own recorder (parec); throws when that
    // cannot start.
    explicit SinkRecording(const NullSinkServer& server);
    // Stops recording.
    ~SinkRecording();
    SinkRecording(const SinkRecording&) = delete;
    SinkRecording& operator=(const SinkRecording&) = delete;

    // Waits until `count` samples are recorded; false when `limit` passes
    // first or the recorder ended.
    bool waitForSamples(std::size_t count, std::chrono::milliseconds limit);
    std::size_t sampleCount() const;
    std::vector<float> samples() const;

private:
    void read(int from);

    pid_t pid_ = -1;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<float> samples_;
    bool ended_ = false;
    std::thread reader_;
};

} // namespace vexel::testing
