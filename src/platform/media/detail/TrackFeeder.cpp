/*
 * Reads one track ahead of the composing on two threads that share `primed_`, `openingEnded_`,
 * `stopped_` and `readers_` under `mutex_`. The opener walks the track's source runs in order,
 * waits until the decoder has taken the previous run and the shared progress is near enough,
 * primes a reader and leaves it in `primed_`. The decoder takes each primed run and pushes every
 * frame of it into the bounded `decoded_` queue, which `next` drains in frame order. `stop` sets
 * the flag, cancels the readers still alive and aborts the queue, so that every wait ends.
 */
#include "platform/media/detail/TrackFeeder.h"

#include "platform/media/MediaError.h"
#include "platform/media/detail/SourceRunReader.h"

#include <algorithm>

namespace vexel::media::detail {

void TrackFeeder::Progress::advance(std::int64_t frame) {
    std::lock_guard lock(mutex_);
    frame_ = frame;
    changed_.notify_all();
}

bool TrackFeeder::Progress::waitUntil(std::int64_t frame) {
    std::unique_lock lock(mutex_);
    // The predicate holds once stopped even if `frame` is never reached; the return tells the two
    // apart.
    changed_.wait(lock, [&] { return stopped_ || frame_ >= frame; });
    return !stopped_;
}

void TrackFeeder::Progress::stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
}

TrackFeeder::TrackFeeder(const CompositionTrack& track, const FrameGrid& grid, Progress& progress,
                         std::size_t decodedAhead, std::int64_t primeAhead,
                         std::optional<int> decoderThreads, bool requirePictures)
    : track_(track)
    , grid_(grid)
    , progress_(progress)
    , primeAhead_(primeAhead)
    , decoderThreads_(decoderThreads)
    , requirePictures_(requirePictures)
    , decoded_(decodedAhead) {}

TrackFeeder::~TrackFeeder() {
    stop();
    join();
}

void TrackFeeder::start(const Guard& guard) {
    opener_ = std::thread([this, guard] { guard([this] { openRuns(); }); });
    decoder_ = std::thread([this, guard] { guard([this] { decodeRuns(); }); });
}

bool TrackFeeder::showsMediaAt(std::int64_t n) const {
    return mediaShownAt(track_, grid_.time(n)).has_value();
}

std::optional<PixelBuffer> TrackFeeder::next(std::int64_t n) {
    std::optional<Decoded> decoded = decoded_.pop();
    if (!decoded) {
        return std::nullopt;
    }
    // The decoder pushes each frame of each run in order, so asking for any frame but the next one
    // it made is a caller's error.
    if (decoded->frame != n) {
        throw MediaError(MediaError::Kind::invalidState,
                         "Track " + std::to_string(trackID()) + " gave frame " +
                             std::to_string(decoded->frame) + " for frame " + std::to_string(n));
    }
    return std::move(decoded->buffer);
}

void TrackFeeder::stop() {
    // Readers are taken as strong references under the lock and cancelled after it is released, so
    // none can end between the check and the cancel.
    std::vector<std::shared_ptr<SourceRunReader>> open;
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        for (const auto& reader : readers_) {
            if (auto live = reader.lock()) {
                open.push_back(std::move(live));
            }
        }
        changed_.notify_all();
    }
    for (const auto& reader : open) {
        reader->cancel();
    }
    // Wakes a decoder blocked pushing into a full queue and a consumer waiting in `next`.
    decoded_.abort();
}

void TrackFeeder::join() {
    if (opener_.joinable()) {
        opener_.join();
    }
    if (decoder_.joinable()) {
        decoder_.join();
    }
}

void TrackFeeder::openRuns() {
    std::int64_t from = grid_.first;
    while (std::optional<SourceRun> run = nextSourceRun(track_, grid_, from)) {
        from = run->end;
        {
            // One run decoding and one opened: no more decoders than that.
            std::unique_lock lock(mutex_);
            // `primed_` empty means the decoder has taken the previous run.
            changed_.wait(lock, [&] { return stopped_ || !primed_; });
            if (stopped_) {
                return;
            }
        }
        // With primeAhead 48, a run starting at frame 300 is opened once the composing reaches
        // frame 252.
        if (!progress_.waitUntil(run->first - primeAhead_)) {
            return;
        }
        Primed primed{*run,
                      std::make_shared<SourceRunReader>(*run, decoderThreads_, requirePictures_),
                      nullptr};
        {
            std::lock_guard lock(mutex_);
            if (stopped_) {
                return;
            }
            // Drops readers that have ended, so the list stays small across many runs.
            std::erase_if(readers_, [](const auto& reader) { return reader.expired(); });
            readers_.push_back(primed.reader);
        }
        try {
            primed.reader->prime();
        } catch (...) {
            // Reported when the run is due, as reading it would have.
            primed.error = std::current_exception();
        }
        // A failed run ends the opening: `openingEnded_` stays false, and the decoder rethrows the
        // error when it takes the run.
        bool failed = primed.error != nullptr;
        {
            std::lock_guard lock(mutex_);
            primed_ = std::move(primed);
            changed_.notify_all();
        }
        if (failed) {
            return;
        }
    }
    std::lock_guard lock(mutex_);
    openingEnded_ = true;
    changed_.notify_all();
}

void TrackFeeder::decodeRuns() {
    while (true) {
        Primed primed;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopped_ || primed_ || openingEnded_; });
            // No run left with `openingEnded_` set means every run has been decoded.
            if (stopped_ || !primed_) {
                break;
            }
            primed = std::move(*primed_);
            primed_.reset();
            // Wakes the opener waiting for the slot.
            changed_.notify_all();
        }
        try {
            if (primed.error) {
                std::rethrow_exception(primed.error);
            }
            for (std::int64_t n = primed.run.first; n < primed.run.end; ++n) {
                std::optional<ShownMedia> shown = mediaShownAt(track_, grid_.time(n));
                PixelBuffer frame =
                    shown ? primed.reader->frameAt(shown->sourceTime) : PixelBuffer{};
                // False once the queue is aborted by a stop; the queue is then left unclosed.
                if (!decoded_.push({n, std::move(frame)})) {
                    return;
                }
            }
        } catch (const MediaError& failure) {
            // Adds the run's file and the track to the error, which reaches the reader's guard.
            throw failure.fromSource(primed.run.asset->path, trackID());
        }
    }
    // Reached only after every run: lets `next` end after the last frame.
    decoded_.close();
}

} // namespace vexel::media::detail
