#include "platform/playback/detail/PulseConnection.h"

#include "platform/playback/AudioSink.h"
#include "platform/playback/detail/ClockPosition.h"

#include <pulse/error.h>
#include <pulse/operation.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace vexel::playback::detail {

namespace {

constexpr std::int64_t kBytesPerFrame = AudioSink::channelCount * sizeof(float);

// What the server holds ahead of the sound heard, its own buffer and the
// sink's together: enough to ride out the delays of a busy machine in feeding
// it (a tenth of a second ran dry under heavy load). A start from pause, a
// pause and a seek are heard at once whatever it holds: corking takes back
// what the sink mixed ahead, and a flush drops the rest.
constexpr std::int64_t kLatencyFrames = AudioSink::sampleRate / 5;
// The least the server asks for at once. Of the latency, the server gives the
// sink half of what is left after two requests' worth, and keeps the rest in
// its own buffer: a large request keeps the sink's part, which a start is
// heard after, small.
constexpr std::int64_t kRequestFrames = AudioSink::sampleRate * 2 / 25;

std::int64_t framesIn(pa_usec_t usec) {
    return ClockPosition::framesIn(std::chrono::microseconds(usec));
}

// Drops our hold on an operation: it runs on, and its callback still comes.
void release(pa_operation* operation) {
    if (operation) {
        pa_operation_unref(operation);
    }
}

} // namespace

PulseConnection::PulseConnection(pa_mainloop_api* api, const std::string& server)
    : context_(pa_context_new(api, "Vexel")) {
    if (!context_) {
        fail(true);
        return;
    }
    pa_context_set_state_callback(context_, &PulseConnection::onContextState, this);
    // Never starts a server of its own: the desktop's is the one to play on.
    if (pa_context_connect(context_, server.empty() ? nullptr : server.c_str(),
                           PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        fail(true);
    }
}

PulseConnection::~PulseConnection() {
    // Disconnecting cancels every operation under way: none calls back.
    if (stream_) {
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
    }
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
}

void PulseConnection::onContextState(pa_context* context, void* self) {
    auto* connection = static_cast<PulseConnection*>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        connection->connected_ = true;
        if (!connection->stream_) {
            connection->openStream();
        }
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        connection->fail(true);
        break;
    default:
        break;
    }
}

void PulseConnection::onStreamState(pa_stream* stream, void* self) {
    auto* connection = static_cast<PulseConnection*>(self);
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        if (connection->state_ == State::connecting) {
            connection->state_ = State::ready;
        }
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        connection->fail(false);
        break;
    default:
        break;
    }
}

void PulseConnection::openStream() {
    const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, AudioSink::sampleRate,
                                static_cast<std::uint8_t>(AudioSink::channelCount)};
    stream_ = pa_stream_new(context_, "Playback", &format, nullptr);
    if (!stream_) {
        fail(false);
        return;
    }
    pa_stream_set_state_callback(stream_, &PulseConnection::onStreamState, this);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = static_cast<std::uint32_t>(kLatencyFrames * kBytesPerFrame);
    // Plays from the first frame given, and stops when it runs dry: the
    // sound of a new place starts as soon as it is written, and what is
    // heard is what was written, without gaps of the server's.
    attributes.prebuf = static_cast<std::uint32_t>(kBytesPerFrame);
    attributes.minreq = static_cast<std::uint32_t>(kRequestFrames * kBytesPerFrame);
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(stream_, nullptr, &attributes, flags, nullptr, nullptr) < 0) {
        fail(false);
    }
}

void PulseConnection::fail(bool context) {
    if (state_ == State::failed) {
        return;
    }
    const char* what = !connected_                   ? "the sound server cannot be reached"
                       : state_ == State::connecting ? "the sound server cannot play it"
                       : context                     ? "the connection to the sound server was lost"
                                                     : "the sound server stopped playing it";
    // Without a context there are no words of the server's to give.
    const int error = context_ ? pa_context_errno(context_) : PA_ERR_INTERNAL;
    state_ = State::failed;
    failure_ = std::string(what) + " (" + pa_strerror(error) + ")";
}

std::size_t PulseConnection::writableFrames() const {
    if (state_ != State::ready) {
        return 0;
    }
    const std::size_t bytes = pa_stream_writable_size(stream_);
    return bytes == static_cast<std::size_t>(-1) ? 0 : bytes / kBytesPerFrame;
}

void PulseConnection::write(std::span<const float> samples) {
    if (state_ != State::ready || samples.empty()) {
        return;
    }
    // A failed write leaves the stream failed too, which its state tells.
    if (pa_stream_write(stream_, samples.data(), samples.size_bytes(), nullptr, 0,
                        PA_SEEK_RELATIVE) == 0) {
        writtenSinceFlush_ += static_cast<std::int64_t>(samples.size_bytes()) / kBytesPerFrame;
    }
}

void PulseConnection::setCorked(bool corked) {
    if (state_ != State::ready || corked == corked_) {
        return;
    }
    corked_ = corked;
    release(pa_stream_cork(stream_, corked ? 1 : 0, nullptr, nullptr));
    forgetTiming();
}

void PulseConnection::flush() {
    if (state_ != State::ready) {
        return;
    }
    release(pa_stream_flush(stream_, nullptr, nullptr));
    origin_.reset();
    awaitingOrigin_ = true;
    writtenSinceFlush_ = 0;
    forgetTiming();
}

void PulseConnection::forgetTiming() {
    // The server answers in order: only an answer to a request made from now
    // on tells what it holds since.
    counted_ = requested_ + 1;
    timingKnown_ = false;
    requestTiming();
}

void PulseConnection::refreshTiming() {
    if (state_ == State::ready && answered_ == requested_) {
        requestTiming();
    }
}

void PulseConnection::requestTiming() {
    if (pa_operation* operation =
            pa_stream_update_timing_info(stream_, &PulseConnection::onTiming, this)) {
        ++requested_;
        release(operation);
    }
}

void PulseConnection::onTiming(pa_stream* stream, int success, void* self) {
    auto* connection = static_cast<PulseConnection*>(self);
    ++connection->answered_;
    if (connection->answered_ < connection->counted_) {
        return; // one that counts is on its way
    }
    const pa_timing_info* timing = success ? pa_stream_get_timing_info(stream) : nullptr;
    if (timing) {
        if (!timing->read_index_corrupt) {
            connection->readFrame_ = timing->read_index / kBytesPerFrame;
            connection->sinkFrames_ = framesIn(timing->sink_usec);
            connection->serverPlaying_ = timing->playing != 0;
            connection->timestamp_ = timing->timestamp;
            connection->timingKnown_ = true;
        }
        if (connection->awaitingOrigin_ && !timing->write_index_corrupt) {
            // The answer counts what was written since it was asked for, and
            // it was asked for after the flush: what was written since the
            // flush began where the queue ended then.
            connection->origin_ =
                timing->write_index / kBytesPerFrame - connection->writtenSinceFlush_;
            connection->awaitingOrigin_ = false;
        }
    }
    if (!connection->timingKnown_ || connection->awaitingOrigin_) {
        connection->refreshTiming();
    }
}

std::optional<std::int64_t> PulseConnection::heardFrame() const {
    if (!timingKnown_) {
        return std::nullopt;
    }
    // Corking took back what the sink had mixed ahead: the queue's read
    // place is what was heard. Uncorked, the sink holds what it has read and
    // not yet played, and plays on since the server told; run dry, it plays
    // what it holds and no further.
    std::int64_t heard = readFrame_;
    if (!corked_) {
        heard = readFrame_ - sinkFrames_ + framesIn(pa_timeval_age(&timestamp_));
        if (!serverPlaying_) {
            heard = std::min(heard, readFrame_);
        }
    }
    return heard;
}

} // namespace vexel::playback::detail
