#pragma once

#include "platform/playback/SilentAudioSink.h"

#include <memory>
#include <mutex>
#include <vector>

namespace vexel::testing {

// The sound a player hands its sink for the run being heard: interleaved
// stereo at 44100 Hz from the place playback started.
struct RecordedSound {
    std::mutex mutex;
    std::vector<float> samples;

    std::vector<float> taken() {
        std::lock_guard lock(mutex);
        return samples;
    }
    // Sample frames recorded so far.
    std::size_t frames() {
        std::lock_guard lock(mutex);
        return samples.size() / 2;
    }
};

// Keeps time as the silent sink does, and records what is written to it.
class RecordingAudioSink final : public playback::AudioSink {
public:
    RecordingAudioSink(std::shared_ptr<playback::MonotonicClock> clock,
                       std::shared_ptr<RecordedSound> sound)
        : silent_(std::move(clock))
        , sound_(std::move(sound)) {}

    void beginRun(std::uint64_t run) override {
        {
            std::lock_guard lock(sound_->mutex);
            sound_->samples.clear();
            run_ = run;
        }
        silent_.beginRun(run);
    }
    bool write(std::uint64_t run, std::span<const float> samples, std::stop_token stop) override {
        {
            // What a run before hands on late is never heard.
            std::lock_guard lock(sound_->mutex);
            if (run == run_) {
                sound_->samples.insert(sound_->samples.end(), samples.begin(), samples.end());
            }
        }
        return silent_.write(run, samples, stop);
    }
    void setPlaying(bool playing) override { silent_.setPlaying(playing); }
    std::int64_t position() const override { return silent_.position(); }

private:
    playback::SilentAudioSink silent_;
    std::shared_ptr<RecordedSound> sound_;
    std::uint64_t run_ = 0;
};

} // namespace vexel::testing
