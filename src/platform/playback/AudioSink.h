#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>

namespace vexel::playback {

// Where the player's sound goes, and the master clock of playback: the
// position of the sound being heard. Sound comes in runs, one for each place
// playback starts from; a new run drops what is left of the one before.
// Sound is interleaved stereo float at 44100 Hz. Every operation is
// thread-safe. A sink whose device fails keeps time by the clock, as one
// without a device does, and says why.
class AudioSink {
public:
    static constexpr int sampleRate = 44100;
    static constexpr int channelCount = 2;

    virtual ~AudioSink() = default;

    // Drops every queued sample, what the device holds unplayed included, and
    // begins run `run`, paused at position 0.
    virtual void beginRun(std::uint64_t run) = 0;

    // Queues samples of run `run`, waiting while the sink's buffer is full.
    // False, with what fitted queued, once `stop` is requested or another run
    // has begun.
    virtual bool write(std::uint64_t run, std::span<const float> samples, std::stop_token stop) = 0;

    // Whether the current run's sound plays, moving the position on.
    virtual void setPlaying(bool playing) = 0;

    // Sample frames of the current run heard so far.
    virtual std::int64_t position() const = 0;

    // Why the sound cannot be heard, while it cannot. Each failure has a
    // number of its own, from 1; attempts to reach the device that fail
    // again before the sound comes back keep it.
    struct Failure {
        std::uint64_t number = 0;
        std::string reason;

        friend bool operator==(const Failure&, const Failure&) = default;
    };
    // None while the sound is heard, or where no device is asked for.
    virtual std::optional<Failure> failure() const { return std::nullopt; }
    // `observer` is called, on any thread, whenever an attempt to reach the
    // device fails, or the device fails; none ends the calls, once any under
    // way has returned.
    virtual void setOnFailure(std::function<void()> observer) { static_cast<void>(observer); }
};

} // namespace vexel::playback
