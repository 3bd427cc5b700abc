// Mixing 60 s of five audio tracks (four at 1.0x, one at 1.5x keeping pitch)
// through AudioMixer, beside decoding the same five sources alone with
// AssetReader in the same run. Prints how many times faster than real time
// the mix runs.

#include "BusyFrames.h"
#include "platform/media/AssetReader.h"
#include "platform/media/AudioMixer.h"
#include "platform/media/MovieWriter.h"
#include "platform/media/MutableComposition.h"
#include "platform/media/detail/WorkerPool.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/log.h>
}

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <thread>

using namespace vexel::media;

namespace {

// Seconds of timeline each mix covers. The rate counters also count this many seconds of audio per
// iteration, so an iteration of 0.5 s reports 120x real time.
constexpr int kMixSeconds = 60;

// 90 s of a chord, enough for 60 s at 1.5x.
const std::shared_ptr<const Asset>& source() {
    // Built once, on the first call. main makes that call before any benchmark runs, so writing
    // and encoding the file is never timed.
    static const std::shared_ptr<const Asset> asset = [] {
        auto path = vexel::bench::scratchPath("mix-source.m4a");
        std::filesystem::remove(path);
        MovieWriter writer(path, FileType::mp4);
        AudioWriterInput& input = writer.addAudioInput({});
        if (!writer.startWriting()) {
            throw std::runtime_error(writer.error()->message());
        }
        // 4410 frames are 0.1 s at 44100 Hz. The 90 s hold 3,969,000 frames, which is exactly 900
        // chunks, so the last chunk ends on the 90 s mark.
        const int chunk = 4410;
        for (std::int64_t start = 0; start < 90 * 44100; start += chunk) {
            // Each chunk is stamped with its first frame index on a 44100 timescale, which makes
            // the chunks contiguous.
            AudioSamples samples{MediaTime(start, 44100), 44100, 2, {}};
            for (std::int64_t i = start; i < start + chunk; ++i) {
                double t = static_cast<double>(i) / 44100;
                // A 220 Hz tone plus a half-strength 330 Hz tone. Their sum stays within ±1.5, so
                // scaling by 8000 keeps samples within ±12000, inside int16.
                double v = std::sin(2 * std::numbers::pi * 220 * t) +
                           0.5 * std::sin(2 * std::numbers::pi * 330 * t);
                auto value = static_cast<std::int16_t>(std::lround(8000 * v));
                // Pushed twice because the stereo samples are interleaved; left and right are
                // identical.
                samples.samples.push_back(value);
                samples.samples.push_back(value);
            }
            input.append(samples);
        }
        input.markAsFinished();
        if (!writer.finishWriting()) {
            throw std::runtime_error(writer.error()->message());
        }
        return std::make_shared<const Asset>(Asset::load(path));
    }();
    return asset;
}

Composition fiveTracks(AudioMix& mix) {
    MutableComposition composition;
    const int track = source()->firstTrack(MediaType::audio)->trackID;
    MediaTime minute(kMixSeconds, 1);
    for (int i = 0; i < 5; ++i) {
        CompositionTrack* added = composition.addTrack(MediaType::audio);
        MediaTime length = i == 4 ? MediaTime(kMixSeconds * 3, 2) : minute;
        added->insertTimeRange({MediaTime::zero(), length}, source(), track, MediaTime::zero());
        if (i == 4) {
            added->scaleTimeRange({MediaTime::zero(), length}, minute);
        }
        AudioMixInputParameters parameters(added->trackID());
        // Every track fades in from 0 to 0.8 over its first 2 s.
        parameters.setVolumeRamp(0, 0.8f, {MediaTime::zero(), MediaTime(2, 1)});
        mix.inputParameters.push_back(parameters);
    }
    return composition.copy();
}

// Mixes the composition's 60 s over and over, its tracks side by side.
void mixRepeatedly(benchmark::State& state, const Composition& composition,
                   const std::optional<AudioMix>& mix) {
    // One pool serves every iteration. The mixer below spreads its per-track work over this pool
    // through the parallelFor callback.
    detail::WorkerPool pool(std::thread::hardware_concurrency());
    for (auto _ : state) {
        // A fresh mixer each iteration, so every pass mixes the whole 60 s from time zero.
        AudioMixer mixer(
            composition, mix, MediaTime::zero(),
            [&](std::size_t count, const auto& body) { pool.parallelFor(count, body); });
        std::size_t frames = 0;
        // Pulls at most 8192 frames per call until next returns nothing. The frame total only
        // keeps the loop from being optimised away.
        while (auto run = mixer.next(8192)) {
            frames += run->frameCount();
        }
        benchmark::DoNotOptimize(frames);
    }
    // kIsRate divides by elapsed time, so seconds of audio per second of work gives the speed
    // relative to real time.
    state.counters["x_real_time"] = benchmark::Counter(
        kMixSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void audioMix(benchmark::State& state) {
    AudioMix mix;
    Composition composition = fiveTracks(mix);
    mixRepeatedly(state, composition, mix);
}

// 90 s of the source at 1.5x, cut every half second of the timeline, each
// piece on a track of its own as the composition builder places them: a
// reader opened, and the tempo filter started and finished, 120 times.
Composition cutPieces() {
    MutableComposition composition;
    const int track = source()->firstTrack(MediaType::audio)->trackID;
    const MediaTime piece(1, 2);
    const MediaTime sourcePiece(3, 4);
    // Piece i fills timeline [i/2, i/2 + 1/2) from source [3i/4, 3i/4 + 3/4). For i = 119 that is
    // source 89.25 to 90 s, ending at timeline 60 s.
    for (int i = 0; i < 2 * kMixSeconds; ++i) {
        CompositionTrack* added = composition.addTrack(MediaType::audio);
        const MediaTime at(i, 2);
        added->insertTimeRange({MediaTime(3 * i, 4), sourcePiece}, source(), track, at);
        // Squeezing 0.75 s of source into 0.5 s of timeline gives the 1.5x rate.
        added->scaleTimeRange({at, sourcePiece}, piece);
    }
    return composition.copy();
}

void audioMixCutPieces(benchmark::State& state) {
    // No AudioMix here, so no volume ramps are applied.
    mixRepeatedly(state, cutPieces(), std::nullopt);
}

// The sources alone: four 60 s and one 90 s decodes, side by side.
void decodeAlone(benchmark::State& state) {
    const AssetTrack track = *source()->firstTrack(MediaType::audio);
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int i = 0; i < 5; ++i) {
            // i is captured by value so each thread picks its own length. Each thread opens a
            // reader of its own.
            threads.emplace_back([&, i] {
                MediaTime length =
                    i == 4 ? MediaTime(kMixSeconds * 3, 2) : MediaTime(kMixSeconds, 1);
                AssetReader reader(*source(), track,
                                   {.timeRange = MediaTimeRange{MediaTime::zero(), length},
                                    .audioSampleRate = 44100,
                                    .audioChannelCount = 2});
                reader.startReading();
                while (auto samples = reader.copyNextAudioSamples()) {
                    benchmark::DoNotOptimize(samples->samples.data());
                }
            });
        }
        // Every thread is joined before the iteration ends, so the timing covers the slowest
        // decode.
        for (auto& thread : threads) {
            thread.join();
        }
    }
    // Counted like the mixes, so the two figures compare directly.
    state.counters["x_real_time"] = benchmark::Counter(
        kMixSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Real time is measured because the work runs on other threads, which the main thread's CPU time
// would miss.
BENCHMARK(decodeAlone)
    ->Name("AssetReader_five_aac_sources_alone")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK(audioMix)
    ->Name("AudioMixer_60s_four_tracks_at_1x_one_at_1.5x")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK(audioMixCutPieces)
    ->Name("AudioMixer_60s_at_1.5x_cut_every_half_second")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

} // namespace

int main(int argc, char** argv) {
    av_log_set_level(AV_LOG_ERROR);
    benchmark::Initialize(&argc, argv);
    // Writes the source here so no benchmark pays for it.
    source();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Removes the scratch source once every benchmark has run.
    std::filesystem::remove(source()->path);
    return 0;
}
