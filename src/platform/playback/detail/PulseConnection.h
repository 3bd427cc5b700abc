#pragma once

// One playback stream on a PulseAudio server, with the connection that carries
// it: float stereo at the sinks' rate, to the server's default sink. It
// connects as it is made and lets go of both as it goes. It lives on the
// thread that runs its main loop, and every call happens there; what the
// server tells is taken in as that loop dispatches it. Internal to the
// player's sinks.

#include <pulse/context.h>
#include <pulse/mainloop-api.h>
#include <pulse/stream.h>

#include <sys/time.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vexel::playback::detail {

class PulseConnection {
public:
    enum class State { connecting, ready, failed };

    // `server` as PULSE_SERVER takes it; the system's own when empty.
    PulseConnection(pa_mainloop_api* api, const std::string& server);
    ~PulseConnection();

    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    State state() const { return state_; }
    // Why it failed: how far it got, and the sound server's own words.
    const std::string& failure() const { return failure_; }

    // Frames the server asks for now.
    std::size_t writableFrames() const;
    void write(std::span<const float> samples);

    // Corked, the server keeps what it holds and plays none of it. The
    // stream starts corked.
    void setCorked(bool corked);

    // Drops what the server holds, unplayed, and learns where the frames
    // written from then on go: origin() is none until the server has told.
    void flush();
    // The place on the stream, in frames, of the first frame written after
    // the last flush.
    std::optional<std::int64_t> origin() const { return origin_; }

    // The place on the stream, in frames, being heard now: none until the
    // server has told it since the last flush or cork.
    std::optional<std::int64_t> heardFrame() const;
    // Asks the server for its timing, unless an answer is on its way.
    void refreshTiming();

private:
    static void onContextState(pa_context* context, void* self);
    static void onStreamState(pa_stream* stream, void* self);
    static void onTiming(pa_stream* stream, int success, void* self);

    void openStream();
    // `context`: the connection failed, rather than the stream alone.
    void fail(bool context);
    // Timing asked for before now no longer counts.
    void forgetTiming();
    void requestTiming();

    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    State state_ = State::connecting;
    std::string failure_;
    bool connected_ = false;
    bool corked_ = true;
    std::optional<std::int64_t> origin_;
    bool awaitingOrigin_ = false;
    // Frames written since the last flush.
    std::int64_t writtenSinceFlush_ = 0;

    // Timing requests, numbered in the order the server answers them; an
    // answer counts from `counted_` on.
    std::uint64_t requested_ = 0;
    std::uint64_t answered_ = 0;
    std::uint64_t counted_ = 1;
    bool timingKnown_ = false;
    // The last timing that counts, in frames.
    std::int64_t readFrame_ = 0;
    std::int64_t sinkFrames_ = 0;
    bool serverPlaying_ = false;
    timeval timestamp_{};
};

} // namespace vexel::playback::detail
