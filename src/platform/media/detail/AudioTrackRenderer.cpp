#include "platform/media/detail/AudioTrackRenderer.h"

#include <algorithm>
#include <utility>

namespace vexel::media::detail {

namespace {

// Sound read on past a sped or slowed segment's end, in source time; more
// than the tempo filter keeps back (half a window of a few tens of
// milliseconds for each of its stages).
const MediaTime tempoLeadOut(1, 4);
// More than a sample at any rate.
const MediaTime sampleSlack(1, 1000);
// Sound read before a sped or slowed segment's start and not played: more
// than the tempo filter looks back on to go on from a short segment's end
// as the sound before it does.
const MediaTime tempoLeadIn(1, 40);

} // namespace

AudioTrackRenderer::AudioTrackRenderer(const CompositionTrack& track,
                                       const AudioMixInputParameters* parameters,
                                       std::int64_t firstSample)
    : track_(track)
    , gain_(parameters ? &parameters->volumeTimeline() : nullptr, sampleRate)
    , position_(firstSample) {}

void AudioTrackRenderer::render(float* out, std::size_t frames) {
    const std::int64_t first = position_;
    const auto& segments = track_.segments();
    std::size_t done = 0;
    while (done < frames) {
        while (segmentIndex_ < segments.size() &&
               sampleIndexAtOrAfter(segments[segmentIndex_].target.end(), sampleRate) <=
                   position_) {
            ++segmentIndex_;
            source_.reset();
        }
        float* into = out + done * channelCount;
        std::size_t wanted = frames - done;
        if (segmentIndex_ == segments.size()) {
            std::fill(into, into + wanted * channelCount, 0.0f);
            position_ += static_cast<std::int64_t>(wanted);
            break;
        }
        const CompositionTrackSegment& segment = segments[segmentIndex_];
        std::int64_t end = sampleIndexAtOrAfter(segment.target.end(), sampleRate);
        std::size_t count = std::min(wanted, static_cast<std::size_t>(end - position_));
        if (segment.isEmpty()) {
            std::fill(into, into + count * channelCount, 0.0f);
        } else {
            if (!source_) {
                open(segment);
            }
            take(into, count);
        }
        position_ += static_cast<std::int64_t>(count);
        done += count;
    }
    gain_.apply(first, out, frames, channelCount);
}

void AudioTrackRenderer::open(const CompositionTrackSegment& segment) {
    const AssetTrack* track = segment.sourceTrack();
    MediaTime start = segment.sourceTime(MediaTime(position_, sampleRate));
    Source source;
    source.nextSample = start.convertScale(sampleRate).value();
    if (!track || !(start < segment.source.end())) {
        source.ended = true;
        source_ = std::move(source);
        return;
    }
    const bool changesSpeed = segment.source.duration != segment.target.duration;
    AssetReader::Options options;
    // A little more than the segment on either side: the reader's samples
    // lie on its own grid, up to a sample off this one, and a sample short
    // at either end would be a click of silence at a cut. What is read
    // before is skipped, what is read after is never taken. The tempo
    // filter gives back its last window only once more sound follows it:
    // the file's own, where it has more, so that a piece sounds to its cut
    // as the whole clip does there; else sound like the end's, told from
    // the sound before the segment too when the segment is short.
    const MediaTime readFrom =
        max(start - (changesSpeed ? tempoLeadIn : sampleSlack), MediaTime::zero());
    options.timeRange = MediaTimeRange{readFrom, segment.source.end() - readFrom +
                                                     (changesSpeed ? tempoLeadOut : sampleSlack)};
    options.audioSampleRate = sampleRate;
    options.audioChannelCount = channelCount;
    source.reader = std::make_unique<AssetReader>(*segment.asset, *track, options);
    if (!source.reader->startReading()) {
        throw source.reader->error().value_or(
            MediaError(MediaError::Kind::decodingFailed, "Cannot read audio"));
    }
    if (changesSpeed) {
        double speed = segment.source.duration.seconds() / segment.target.duration.seconds();
        source.tempo = std::make_unique<TempoFilter>(speed, sampleRate, channelCount);
    }
    source_ = std::move(source);
}

void AudioTrackRenderer::refill() {
    Source& source = *source_;
    if (source.offset > 0) {
        source.ready.erase(source.ready.begin(),
                           source.ready.begin() + static_cast<std::ptrdiff_t>(source.offset));
        source.offset = 0;
    }
    if (source.silence > 0) {
        // A little at a time: a file may start its sound long after the
        // segment begins.
        const std::int64_t frames = std::min<std::int64_t>(source.silence, sampleRate / 10);
        const std::vector<std::int16_t> zeros(static_cast<std::size_t>(frames) * channelCount, 0);
        pass(zeros.data(), static_cast<std::size_t>(frames));
        source.silence -= frames;
        return;
    }
    std::optional<AudioSamples> samples = source.held ? std::exchange(source.held, std::nullopt)
                                                      : source.reader->copyNextAudioSamples();
    if (!samples) {
        if (source.reader->status() == AssetReader::Status::failed) {
            throw *source.reader->error();
        }
        if (source.tempo) {
            source.tempo->finish();
            source.tempo->pull(source.ready);
        }
        source.ended = true;
        return;
    }
    // The reader's runs follow each other without a gap from the first on;
    // only where the first begins can differ from where it was asked to.
    const std::int64_t first = samples->time.convertScale(sampleRate).value();
    const auto frames = static_cast<std::int64_t>(samples->frameCount());
    if (first > source.nextSample) {
        source.silence = first - source.nextSample;
        source.nextSample = first;
        source.held = std::move(samples);
        return;
    }
    const std::int64_t skipped = std::min(source.nextSample - first, frames);
    if (source.tempo) {
        source.tempo->remember(samples->samples.data(), static_cast<int>(skipped));
    }
    source.nextSample = std::max(source.nextSample, first + frames);
    pass(samples->samples.data() + skipped * channelCount,
         static_cast<std::size_t>(frames - skipped));
}

void AudioTrackRenderer::pass(const std::int16_t* samples, std::size_t frames) {
    Source& source = *source_;
    if (frames == 0) {
        return;
    }
    if (source.tempo) {
        source.tempo->push(samples, static_cast<int>(frames));
        source.tempo->pull(source.ready);
        return;
    }
    const std::size_t values = frames * channelCount;
    source.ready.reserve(source.ready.size() + values);
    for (std::size_t i = 0; i < values; ++i) {
        source.ready.push_back(static_cast<float>(samples[i]) * (1.0f / 32768.0f));
    }
}

void AudioTrackRenderer::take(float* out, std::size_t frames) {
    Source& source = *source_;
    std::size_t needed = frames * channelCount;
    while (!source.ended && source.ready.size() - source.offset < needed) {
        refill();
    }
    std::size_t available = std::min(needed, source.ready.size() - source.offset);
    auto from = source.ready.begin() + static_cast<std::ptrdiff_t>(source.offset);
    std::copy(from, from + static_cast<std::ptrdiff_t>(available), out);
    std::fill(out + available, out + needed, 0.0f);
    source.offset += available;
}

} // namespace vexel::media::detail
