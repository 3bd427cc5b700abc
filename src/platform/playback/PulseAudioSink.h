#pragma once

#include "platform/playback/AudioSink.h"
#include "platform/playback/MonotonicClock.h"
#include "platform/playback/detail/ClockPosition.h"
#include "platform/playback/detail/SampleRing.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct pa_mainloop;
struct pa_io_event;

namespace vexel::playback {

namespace detail {
class PulseConnection;
} // namespace detail

// Plays the sound on a PulseAudio server (or one that speaks its protocol),
// from a thread of its own that moves queued samples to the server as it asks
// for them; the position is what the server has played of the run. One stream
// serves every run. A new run drops what is queued here and what the server
// holds unplayed, so that the first sound after a seek is the new place's,
// whether playing or paused; the run's sound goes to the server as soon as
// it comes, and waits there while paused.
//
// Where the server cannot be reached, or goes away, the sink keeps time by the
// clock instead, as a silent one does, and says why (failure()); it tries
// again at the next run and at the next start of playing, and the sound is
// heard again as soon as the server answers.
class PulseAudioSink final : public AudioSink {
public:
    // Queued here before the server, a fifth of a second.
    static constexpr std::int64_t bufferFrames = sampleRate / 5;

    // `server` is the server's address as PULSE_SERVER takes it; the
    // system's own server when empty.
    explicit PulseAudioSink(std::shared_ptr<MonotonicClock> clock, std::string server = {});
    ~PulseAudioSink() override;

    PulseAudioSink(const PulseAudioSink&) = delete;
    PulseAudioSink& operator=(const PulseAudioSink&) = delete;

    void beginRun(std::uint64_t run) override;
    bool write(std::uint64_t run, std::span<const float> samples, std::stop_token stop) override;
    void setPlaying(bool playing) override;
    std::int64_t position() const override;
    std::optional<Failure> failure() const override;
    void setOnFailure(std::function<void()> observer) override;

    // Whether time is kept by the clock: the server does not play the run.
    bool isSilent() const;

private:
    // On the sink's thread.
    void serve();
    void step();
    // The run's sound is heard as the clock passes it.
    void keepTimeByClock();
    void deviceFailed(const std::string& reason);
    // Wakes the sink's thread at once.
    void wake();

    std::shared_ptr<MonotonicClock> clock_;
    std::string server_;
    pa_mainloop* loop_ = nullptr;
    int wakeFd_ = -1;
    pa_io_event* wakeEvent_ = nullptr;
    std::thread thread_;

    // Owned by the sink's thread.
    std::unique_ptr<detail::PulseConnection> connection_;
    std::vector<float> transfer_;
    // The run the server's stream was last flushed for, and its frame that
    // was written first after the flush.
    std::optional<std::uint64_t> deviceRun_;
    std::int64_t originRunFrame_ = 0;
    MonotonicClock::Duration lastTiming_{};

    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    bool quit_ = false;
    std::uint64_t run_ = 0;
    // No device plays the run: time is kept by the clock.
    bool silent_ = true;
    std::optional<Failure> failure_;
    std::uint64_t failures_ = 0;
    // The sink's thread connects at its first step, and again when asked.
    bool retryWanted_ = true;
    detail::SampleRing ring_;
    // Frames of the run taken from the ring.
    std::int64_t handed_ = 0;
    detail::ClockPosition position_;
    mutable std::int64_t reported_ = 0;

    std::mutex observerMutex_;
    std::function<void()> onFailure_;
};

// The sink of the system's sound server; it keeps time by the clock while
// there is none.
std::unique_ptr<AudioSink> makeDefaultAudioSink(std::shared_ptr<MonotonicClock> clock);

} // namespace vexel::playback
