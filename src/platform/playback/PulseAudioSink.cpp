#include "platform/playback/PulseAudioSink.h"

#include "platform/playback/detail/PulseConnection.h"

#include <pulse/mainloop.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace vexel::playback {

namespace {

using namespace std::chrono_literals;
using detail::PulseConnection;

// How long the sink's thread waits when nothing wakes it: the server's asks
// and answers, and the sink's own calls, wake it at once.
constexpr auto kLongestWait = 5ms;
// How often the server's timing is asked for while playing; between answers
// the position moves on by the clock.
constexpr MonotonicClock::Duration kTimingInterval = 20ms;

// A wake only ends the wait for events: the step after it looks at
// everything.
void onWake(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void*) {
    eventfd_t count = 0;
    eventfd_read(fd, &count);
}

} // namespace

PulseAudioSink::PulseAudioSink(std::shared_ptr<MonotonicClock> clock, std::string server)
    : clock_(std::move(clock))
    , server_(std::move(server))
    , loop_(pa_mainloop_new())
    , ring_(static_cast<std::size_t>(bufferFrames)) {
    if (loop_) {
        wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        pa_mainloop_api* api = pa_mainloop_get_api(loop_);
        if (wakeFd_ >= 0) {
            wakeEvent_ = api->io_new(api, wakeFd_, PA_IO_EVENT_INPUT, &onWake, nullptr);
        }
    } else {
        failures_ = 1;
        failure_ = Failure{failures_, "the sound system cannot be started"};
    }
    thread_ = std::thread([this] { serve(); });
}

PulseAudioSink::~PulseAudioSink() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        changed_.notify_all();
    }
    wake();
    thread_.join();
    if (wakeEvent_) {
        pa_mainloop_api* api = pa_mainloop_get_api(loop_);
        api->io_free(wakeEvent_);
    }
    if (wakeFd_ >= 0) {
        close(wakeFd_);
    }
    if (loop_) {
        pa_mainloop_free(loop_);
    }
}

void PulseAudioSink::wake() {
    if (wakeFd_ >= 0) {
        eventfd_write(wakeFd_, 1);
    }
}

void PulseAudioSink::serve() {
    while (true) {
        {
            std::lock_guard lock(mutex_);
            if (quit_) {
                break;
            }
        }
        step();
        // Whatever the server tells is taken in here; the next step acts on
        // it.
        const bool waited =
            loop_ &&
            pa_mainloop_prepare(
                loop_, static_cast<int>(std::chrono::microseconds(kLongestWait).count())) >= 0 &&
            pa_mainloop_poll(loop_) >= 0 && pa_mainloop_dispatch(loop_) >= 0;
        if (!waited) {
            std::unique_lock lock(mutex_);
            changed_.wait_for(lock, kLongestWait, [&] { return quit_; });
        }
    }
    // On this thread, where its loop runs.
    connection_.reset();
}

void PulseAudioSink::step() {
    std::uint64_t run = 0;
    bool playing = false;
    bool retry = false;
    {
        std::lock_guard lock(mutex_);
        run = run_;
        playing = position_.playing();
        retry = std::exchange(retryWanted_, false);
    }
    if (!connection_ && loop_ && retry) {
        connection_ = std::make_unique<PulseConnection>(pa_mainloop_get_api(loop_), server_);
        deviceRun_.reset();
    }
    if (connection_ && connection_->state() == PulseConnection::State::failed) {
        const std::string reason = connection_->failure();
        connection_.reset();
        deviceFailed(reason);
    }
    if (!connection_ || connection_->state() != PulseConnection::State::ready) {
        keepTimeByClock();
        return;
    }

    // Corked before any flush, so that while paused what the sink had mixed
    // ahead goes with it.
    connection_->setCorked(!playing);
    if (deviceRun_ != run) {
        // What the server holds of the run before is dropped unheard, so that
        // the new run's own sound comes first.
        connection_->flush();
        deviceRun_ = run;
        // The server plays the run from its next frame: nothing of it yet,
        // unless it played on by the clock while the server was away.
        std::lock_guard lock(mutex_);
        originRunFrame_ = handed_;
        silent_ = false;
        failure_.reset();
    }

    // The run's sound goes to the server as soon as it asks, paused or not:
    // a start from pause is heard at once.
    const std::size_t room = connection_->writableFrames();
    {
        std::lock_guard lock(mutex_);
        if (run != run_) {
            return; // the next step begins the new run
        }
        ring_.take(room, transfer_);
        handed_ += static_cast<std::int64_t>(transfer_.size() / channelCount);
        changed_.notify_all();
    }
    connection_->write(transfer_);

    const MonotonicClock::Duration now = clock_->now();
    if (playing && now - lastTiming_ >= kTimingInterval) {
        connection_->refreshTiming();
        lastTiming_ = now;
    }
    const std::optional<std::int64_t> origin = connection_->origin();
    const std::optional<std::int64_t> heard = connection_->heardFrame();
    if (origin && heard) {
        std::lock_guard lock(mutex_);
        if (run == run_ && !silent_) {
            const std::int64_t position = originRunFrame_ + (*heard - *origin);
            position_.reset(std::clamp<std::int64_t>(position, 0, handed_), clock_->now());
        }
    }
}

void PulseAudioSink::keepTimeByClock() {
    std::lock_guard lock(mutex_);
    if (!silent_) {
        return;
    }
    const std::int64_t position = position_.at(clock_->now());
    const auto passed =
        std::clamp<std::int64_t>(position - handed_, 0, static_cast<std::int64_t>(ring_.frames()));
    ring_.drop(static_cast<std::size_t>(passed));
    handed_ = std::max(handed_ + passed, position);
    changed_.notify_all();
}

void PulseAudioSink::deviceFailed(const std::string& reason) {
    deviceRun_.reset();
    {
        std::lock_guard lock(mutex_);
        if (!silent_) {
            // On by the clock from what was heard last: what the server held
            // beyond it is lost with it.
            const MonotonicClock::Duration now = clock_->now();
            position_.reset(std::min(position_.at(now), handed_), now);
            silent_ = true;
        }
        if (!failure_) {
            ++failures_;
        }
        failure_ = Failure{failures_, reason};
    }
    std::lock_guard lock(observerMutex_);
    if (onFailure_) {
        onFailure_();
    }
}

void PulseAudioSink::beginRun(std::uint64_t run) {
    {
        std::lock_guard lock(mutex_);
        run_ = run;
        ring_.clear();
        handed_ = 0;
        position_ = {};
        reported_ = 0;
        retryWanted_ = retryWanted_ || failure_.has_value();
        changed_.notify_all();
    }
    wake();
}

bool PulseAudioSink::write(std::uint64_t run, std::span<const float> samples,
                           std::stop_token stop) {
    std::unique_lock lock(mutex_);
    // Whole frames only: a stray sample at the end has no frame to go in.
    while (samples.size() >= static_cast<std::size_t>(channelCount)) {
        if (stop.stop_requested() || run != run_) {
            return false;
        }
        if (ring_.room() == 0) {
            changed_.wait(lock, stop, [&] { return ring_.room() > 0 || run != run_; });
            continue;
        }
        const std::size_t count = ring_.push(samples);
        samples = samples.subspan(count * channelCount);
        lock.unlock();
        wake();
        lock.lock();
    }
    return true;
}

void PulseAudioSink::setPlaying(bool playing) {
    {
        std::lock_guard lock(mutex_);
        if (playing == position_.playing()) {
            return;
        }
        position_.setPlaying(playing, clock_->now());
        retryWanted_ = retryWanted_ || (playing && failure_.has_value());
        changed_.notify_all();
    }
    wake();
}

std::int64_t PulseAudioSink::position() const {
    std::lock_guard lock(mutex_);
    std::int64_t position = position_.at(clock_->now());
    // A server cannot have played what it was not given. The position never
    // goes back: where the server lags the estimate, it waits for it.
    if (!silent_) {
        position = std::min(position, handed_);
    }
    reported_ = std::max(reported_, position);
    return reported_;
}

std::optional<AudioSink::Failure> PulseAudioSink::failure() const {
    std::lock_guard lock(mutex_);
    return failure_;
}

void PulseAudioSink::setOnFailure(std::function<void()> observer) {
    std::lock_guard lock(observerMutex_);
    onFailure_ = std::move(observer);
}

bool PulseAudioSink::isSilent() const {
    std::lock_guard lock(mutex_);
    return silent_;
}

std::unique_ptr<AudioSink> makeDefaultAudioSink(std::shared_ptr<MonotonicClock> clock) {
    return std::make_unique<PulseAudioSink>(std::move(clock));
}

} // namespace vexel::playback
