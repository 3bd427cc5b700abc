#pragma once

// Interleaved stereo sample frames held between a sink's writer and its
// device, in a ring of fixed size. Not thread-safe: its owner locks. Internal
// to the player's sinks.

#include "platform/playback/AudioSink.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace vexel::playback::detail {

class SampleRing {
public:
    explicit SampleRing(std::size_t capacityFrames)
        : samples_(capacityFrames * AudioSink::channelCount)
        , capacity_(capacityFrames) {}

    std::size_t frames() const { return frames_; }
    std::size_t room() const { return capacity_ - frames_; }

    void clear() {
        start_ = 0;
        frames_ = 0;
    }

    // Appends the first frames of `samples`, as many as there is room for;
    // returns how many.
    std::size_t push(std::span<const float> samples) {
        const std::size_t count = std::min(room(), samples.size() / AudioSink::channelCount);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t to = (start_ + frames_ + i) % capacity_;
            std::copy_n(&samples[i * AudioSink::channelCount], AudioSink::channelCount,
                        &samples_[to * AudioSink::channelCount]);
        }
        frames_ += count;
        return count;
    }

    // Moves the first `count` frames (at most all) into `to`, which holds
    // them alone afterwards.
    void take(std::size_t count, std::vector<float>& to) {
        count = std::min(count, frames_);
        to.resize(count * AudioSink::channelCount);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t from = (start_ + i) % capacity_;
            std::copy_n(&samples_[from * AudioSink::channelCount], AudioSink::channelCount,
                        &to[i * AudioSink::channelCount]);
        }
        drop(count);
    }

    // Drops the first `count` frames (at most all).
    void drop(std::size_t count) {
        count = std::min(count, frames_);
        start_ = (start_ + count) % capacity_;
        frames_ -= count;
    }

private:
    std::vector<float> samples_;
    std::size_t capacity_;
    std::size_t start_ = 0;
    std::size_t frames_ = 0;
};

} // namespace vexel::playback::detail
