/*
 * Reads a composition as composed video frames and mixed audio runs. Outputs are added before
 * startReading, which builds a worker pool, an audio mixer and, for video, one feeder per required
 * source video track plus a dispatcher thread. The dispatcher walks the frame grid, takes decoded
 * frames from the feeders and hands each frame's composing to the pool. Finished frames wait in a
 * map keyed by frame index, which copyNextVideoFrame drains in order, with a cap on frames in
 * flight. Audio is mixed on the caller's thread. A failure on any thread is recorded in the status
 * and stops every thread, and the reader completes once each added output has ended.
 */
#include "platform/media/CompositionReader.h"

#include "platform/media/AudioMixer.h"
#include "platform/media/detail/FrameComposing.h"
#include "platform/media/detail/GainCurve.h"
#include "platform/media/detail/LayerDrawing.h"
#include "platform/media/detail/StatusMachine.h"
#include "platform/media/detail/TrackFeeder.h"
#include "platform/media/detail/WorkerPool.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <set>
#include <thread>

namespace vexel::media {

namespace {

using Kind = MediaError::Kind;

// Decoded frames waiting per source track, ahead of composing.
constexpr std::size_t kDecodedAhead = 3;
// How long before its first frame is composed a run's decoder is opened:
// opening a file and filling a decoder's frame threads takes a while.
const MediaTime kPrimeAhead(2, 1);
// The most sample frames one copyNextAudioSamples call asks the mixer for.
constexpr std::size_t kAudioRun = 8192;

} // namespace

struct CompositionReader::Impl {
    Composition composition;
    Options options;
    std::optional<VideoComposition> videoComposition;
    bool hasAudio = false;
    std::optional<AudioMix> audioMix;

    // running() reads this status, and every loop and wait below checks it.
    detail::StatusMachine<Status> state;
    std::unique_ptr<detail::WorkerPool> pool;

    // Video.
    std::unique_ptr<VideoCompositor> compositor;
    // Composed frames are drawn into these buffers. startVideo makes two more buffers than frames
    // may be in flight.
    std::optional<PixelBufferPool> outputPool;
    // Output frame indices from first up to, not including, end, spaced frameDuration apart.
    detail::FrameGrid grid;
    // Set once while starting; a cancel may come from another thread then.
    std::mutex feedersMutex;
    // Shared by every feeder. The dispatcher advances it to each frame index before taking that
    // frame's sources.
    std::unique_ptr<detail::TrackFeeder::Progress> progress;
    std::vector<std::unique_ptr<detail::TrackFeeder>> feeders;
    std::thread dispatcher;
    // The cap on frames dispatched but not yet taken by the caller: pool size plus two.
    std::size_t maxInFlight = 0;
    std::mutex resultsMutex;
    std::condition_variable resultsChanged;
    // Pool workers finish in any order, so composed frames are kept by index until the caller
    // reaches them.
    std::map<std::int64_t, PixelBuffer> results;
    // Raised by dispatch before submitting and lowered when nextVideoFrame takes a frame, so it
    // counts frames being composed plus those waiting in results.
    std::size_t inFlight = 0;
    std::int64_t nextFrame = 0;
    bool videoEnded = false;

    // Audio.
    std::unique_ptr<AudioMixer> mixer;
    // Sample indices at AudioMixer::sampleRate. Reading stops when the position reaches the end.
    std::int64_t audioEnd = 0;
    std::int64_t audioPosition = 0;
    bool audioEnded = false;
    // Lets the output that ends last see the other output's flag, even when the two end on
    // different threads.
    std::mutex endMutex;

    bool running() const { return state.isRunning(); }

    // The failure is recorded first, so running() is already false when stop wakes the waiters,
    // and they return.
    void fail(const MediaError& failure) {
        state.fail(failure);
        stop();
    }

    // Wakes and ends every thread's work.
    void stop() {
        {
            std::lock_guard lock(feedersMutex);
            if (progress) {
                progress->stop();
            }
            for (auto& feeder : feeders) {
                feeder->stop();
            }
        }
        // Notifying under the lock means a waiter that has just checked running() is already
        // waiting, so the wake is not lost.
        std::lock_guard lock(resultsMutex);
        resultsChanged.notify_all();
    }

    // The pool is released only after the dispatcher has ended, because the dispatcher submits
    // work to it.
    void join() {
        stop();
        for (auto& feeder : feeders) {
            feeder->join();
        }
        if (dispatcher.joinable()) {
            dispatcher.join();
        }
        pool.reset();
    }

    // Completes the reader once every output has ended.
    void outputEnded(bool& flag) {
        std::lock_guard lock(endMutex);
        flag = true;
        // An output that was never added counts as ended, so an audio-only reader completes on the
        // end of audio alone.
        bool videoDone = !videoComposition || videoEnded;
        bool audioDone = !hasAudio || audioEnded;
        if (videoDone && audioDone) {
            state.complete();
        }
    }

    // No MediaError or std::exception leaves a thread. MediaError fails the reader as it is, and
    // any other std::exception fails it as decodingFailed with its message.
    template <typename Work> void guarded(Work work) {
        try {
            work();
        } catch (const MediaError& failure) {
            fail(failure);
        } catch (const std::exception& failure) {
            fail(MediaError(Kind::decodingFailed, failure.what()));
        }
    }

    void startVideo() {
        const VideoComposition& video = *videoComposition;
        if (!(video.frameDuration > MediaTime::zero())) {
            throw MediaError(Kind::invalidArgument, "The frame duration must be positive");
        }
        compositor = video.customCompositor ? video.customCompositor()
                                            : std::make_unique<LayerVideoCompositor>();
        if (!compositor) {
            throw MediaError(Kind::invalidArgument, "The compositor factory made no compositor");
        }
        // A negative range start is raised to zero. The end is the composition's duration, cut at
        // the range's end.
        MediaTime start = options.timeRange ? max(options.timeRange->start, MediaTime::zero())
                                            : MediaTime::zero();
        MediaTime end = composition.duration();
        if (options.timeRange) {
            end = min(end, options.timeRange->end());
        }
        grid.frameDuration = video.frameDuration;
        grid.first = detail::FrameGrid::indexAtOrAfter(start, video.frameDuration);
        // The end is raised to first, so a range that ends before it starts gives no frames
        // instead of a negative count.
        grid.end =
            std::max(grid.first, detail::FrameGrid::indexAtOrAfter(end, video.frameDuration));
        nextFrame = grid.first;
        // With 8 pool threads, up to 10 frames may be in flight and the output pool holds 12
        // buffers.
        maxInFlight = pool->size() + 2;
        outputPool.emplace(video.renderWidth(), video.renderHeight(), maxInFlight + 2);

        // A set, so each track named by several instructions gets one feeder. Null instructions,
        // missing tracks and non-video tracks are skipped.
        std::set<int> required;
        for (const auto& instruction : video.instructions) {
            for (int id :
                 instruction ? instruction->requiredSourceTrackIDs() : std::vector<int>{}) {
                const CompositionTrack* track = composition.track(id);
                if (track && track->mediaType() == MediaType::video) {
                    required.insert(id);
                }
            }
        }
        // kPrimeAhead measured in frames: 2 s at 1/30 s per frame is 60 frames.
        std::int64_t primeAhead =
            detail::FrameGrid::indexAtOrAfter(kPrimeAhead, video.frameDuration);
        {
            // stop() takes this same lock, so a cancel either finds the feeders already here or
            // lands before the running() check below.
            std::lock_guard lock(feedersMutex);
            progress = std::make_unique<detail::TrackFeeder::Progress>(grid.first);
            for (int id : required) {
                feeders.push_back(std::make_unique<detail::TrackFeeder>(
                    *composition.track(id), grid, *progress, kDecodedAhead, primeAhead,
                    options.decoderThreads, options.requirePictures));
            }
            if (!running()) {
                // Cancelled meanwhile: the threads end at once.
                for (auto& feeder : feeders) {
                    feeder->stop();
                }
                progress->stop();
            }
        }
        // Feeder threads report their failures through guarded, like the dispatcher does.
        auto guard = [this](const std::function<void()>& work) { guarded(work); };
        for (auto& feeder : feeders) {
            feeder->start(guard);
        }
        dispatcher = std::thread([this] { guarded([&] { dispatch(); }); });
    }

    void dispatch() {
        const VideoComposition& video = *videoComposition;
        for (std::int64_t n = grid.first; n < grid.end && running(); ++n) {
            progress->advance(n);
            std::map<int, PixelBuffer> decoded;
            for (auto& feeder : feeders) {
                // A feeder whose track shows no media at this frame gives nothing for it.
                if (!feeder->showsMediaAt(n)) {
                    continue;
                }
                std::optional<PixelBuffer> frame = feeder->next(n);
                // An empty answer from a feeder ends dispatching.
                if (!frame) {
                    return;
                }
                decoded[feeder->trackID()] = std::move(*frame);
            }
            {
                std::unique_lock lock(resultsMutex);
                // Holds the dispatcher back until fewer than maxInFlight frames are dispatched but
                // untaken, or until the reader stops.
                resultsChanged.wait(lock, [&] { return inFlight < maxInFlight || !running(); });
                if (!running()) {
                    return;
                }
                ++inFlight;
            }
            MediaTime time = grid.time(n);
            auto instruction = video.instruction(time);
            std::map<int, PixelBuffer> sources;
            if (instruction) {
                for (int id : instruction->requiredSourceTrackIDs()) {
                    auto found = decoded.find(id);
                    // Only tracks this instruction requires and non-null buffers are passed to the
                    // compositor.
                    if (found != decoded.end() && !found->second.isNull()) {
                        sources[id] = found->second;
                    }
                }
            }
            // The sources are moved into the task; the instruction pointer is shared with it.
            pool->submit([this, n, time, instruction, sources = std::move(sources)]() mutable {
                guarded([&] { compose(n, time, std::move(instruction), std::move(sources)); });
            });
        }
    }

    void compose(std::int64_t n, const MediaTime& time,
                 std::shared_ptr<const VideoCompositionInstruction> instruction,
                 std::map<int, PixelBuffer> sources) {
        // Frames submitted before a cancel or failure are skipped.
        if (!running()) {
            return;
        }
        PixelBuffer frame = detail::composeFrame(*compositor, std::move(instruction), time,
                                                 std::move(sources), *outputPool);
        std::lock_guard lock(resultsMutex);
        results[n] = std::move(frame);
        resultsChanged.notify_all();
    }

    std::optional<VideoFrame> nextVideoFrame() {
        std::unique_lock lock(resultsMutex);
        // Once past the grid's end, this ends the video output and returns empty on every call.
        if (nextFrame >= grid.end) {
            lock.unlock();
            outputEnded(videoEnded);
            return std::nullopt;
        }
        // Waits for exactly the next index, so frames come out in grid order however the workers
        // finish.
        resultsChanged.wait(lock, [&] { return results.count(nextFrame) > 0 || !running(); });
        if (!running()) {
            return std::nullopt;
        }
        PixelBuffer frame = std::move(results[nextFrame]);
        results.erase(nextFrame);
        --inFlight;
        // Taking a frame frees a slot, which wakes a dispatcher waiting at its cap.
        resultsChanged.notify_all();
        std::int64_t n = nextFrame++;
        lock.unlock();
        return VideoFrame{std::move(frame), grid.time(n), videoComposition->frameDuration};
    }
};

CompositionReader::CompositionReader(Composition composition)
    : CompositionReader(std::move(composition), Options{}) {}

CompositionReader::CompositionReader(Composition composition, Options options)
    : impl_(std::make_unique<Impl>()) {
    // Nothing starts here; the threads begin in startReading.
    impl_->composition = std::move(composition);
    impl_->options = options;
}

CompositionReader::~CompositionReader() {
    // Cancelling first makes running() false, so the waits that join depends on return.
    impl_->state.cancel();
    impl_->join();
}

void CompositionReader::addVideoOutput(VideoComposition videoComposition) {
    // Each output may be added once, and only while the status is still unknown.
    if (impl_->state.status() != Status::unknown || impl_->videoComposition) {
        throw MediaError(Kind::invalidState, "The video output must be added once, before reading");
    }
    impl_->videoComposition = std::move(videoComposition);
}

void CompositionReader::addAudioOutput(std::optional<AudioMix> audioMix) {
    if (impl_->state.status() != Status::unknown || impl_->hasAudio) {
        throw MediaError(Kind::invalidState, "The audio output must be added once, before reading");
    }
    // Audio is enabled even when audioMix is empty.
    impl_->hasAudio = true;
    impl_->audioMix = std::move(audioMix);
}

bool CompositionReader::startReading() {
    Impl& impl = *impl_;
    if (!impl.state.start()) {
        return false;
    }
    try {
        // options.threads when positive, otherwise the hardware's count. At least 1, since
        // hardware_concurrency may report 0.
        int threads = impl.options.threads > 0
                          ? impl.options.threads
                          : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        impl.pool = std::make_unique<detail::WorkerPool>(static_cast<std::size_t>(threads));
        if (impl.hasAudio) {
            MediaTime start =
                impl.options.timeRange ? impl.options.timeRange->start : MediaTime::zero();
            // The mixer's parallel work runs on the same pool as video composing.
            impl.mixer = std::make_unique<AudioMixer>(
                impl.composition, impl.audioMix, start,
                [pool = impl.pool.get()](std::size_t count, const auto& body) {
                    pool->parallelFor(count, body);
                });
            // With a range from 1 s to 3 s at rate R, the position starts at sample R. The end is
            // the lesser of R plus the mixer's remaining frames and 3R, but never below R.
            impl.audioPosition =
                detail::sampleIndexAtOrAfter(max(start, MediaTime::zero()), AudioMixer::sampleRate);
            impl.audioEnd = impl.audioPosition + impl.mixer->remainingFrames();
            if (impl.options.timeRange) {
                impl.audioEnd =
                    std::min(impl.audioEnd,
                             std::max(impl.audioPosition,
                                      detail::sampleIndexAtOrAfter(impl.options.timeRange->end(),
                                                                   AudioMixer::sampleRate)));
            }
        }
        if (impl.videoComposition) {
            impl.startVideo();
        }
    } catch (const MediaError& failure) {
        // A failure while starting is recorded, and any threads already started are stopped,
        // before returning false.
        impl.fail(failure);
        return false;
    }
    // Reading has started. What its threads meet from now on, even before
    // this returns, is reported by the copy operations and the status:
    // answering with the status here would make the answer a race.
    return true;
}

std::optional<VideoFrame> CompositionReader::copyNextVideoFrame() {
    if (!impl_->videoComposition || !impl_->running()) {
        return std::nullopt;
    }
    return impl_->nextVideoFrame();
}

std::optional<FloatAudioSamples> CompositionReader::copyNextAudioSamples() {
    Impl& impl = *impl_;
    if (!impl.hasAudio || !impl.running()) {
        return std::nullopt;
    }
    std::optional<FloatAudioSamples> run;
    // Mixing runs on the caller's thread, at most kAudioRun frames a call. A failure here fails
    // the whole reader.
    impl.guarded([&] {
        std::int64_t left = impl.audioEnd - impl.audioPosition;
        if (left > 0) {
            run =
                impl.mixer->next(static_cast<std::size_t>(std::min<std::int64_t>(left, kAudioRun)));
        }
    });
    // A failure inside guarded has already made running() false.
    if (!impl.running()) {
        return std::nullopt;
    }
    // An empty run means the end was reached, which ends the audio output.
    if (!run) {
        impl.outputEnded(impl.audioEnded);
        return std::nullopt;
    }
    impl.audioPosition += static_cast<std::int64_t>(run->frameCount());
    return run;
}

void CompositionReader::cancelReading() {
    // Only a cancel that changes the status goes on to wake the threads.
    if (impl_->state.cancel()) {
        impl_->stop();
    }
}

CompositionReader::Status CompositionReader::status() const {
    return impl_->state.status();
}

std::optional<MediaError> CompositionReader::error() const {
    return impl_->state.error();
}

} // namespace vexel::media
