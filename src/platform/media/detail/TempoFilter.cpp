#include "platform/media/detail/TempoFilter.h"

#include "platform/media/detail/FFmpeg.h"
#include "platform/media/detail/FilterGraph.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

namespace vexel::media::detail {

namespace {

using ffmpeg::check;
using Kind = MediaError::Kind;

// Sum of x[i] * y[i], i < n, in four running sums that the processor keeps
// going side by side.
float dot(const float* x, const float* y, std::size_t n) {
    float sums[4] = {};
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        for (std::size_t k = 0; k < 4; ++k) {
            sums[k] += x[i + k] * y[i + k];
        }
    }
    for (; i < n; ++i) {
        sums[0] += x[i] * y[i];
    }
    return (sums[0] + sums[1]) + (sums[2] + sums[3]);
}

// The length, in frames, of the period the end of `sound` repeats best: the
// lag between 2.5 and 20 ms (the pitch of voices and most instruments) at
// which its last 20 ms (or its last half, when it is shorter than 40 ms)
// match the sound that far before them most closely, every channel alike:
// the channels of a recording may differ, or cancel out in a sum of them.
// All of it when it is too short to tell.
std::size_t lastPeriod(const std::vector<std::int16_t>& sound, int channelCount, int sampleRate) {
    const auto channels = static_cast<std::size_t>(channelCount);
    const std::size_t frames = sound.size() / channels;
    const auto shortest = static_cast<std::size_t>(sampleRate / 400);
    const auto longest = static_cast<std::size_t>(sampleRate / 50);
    if (frames < 2 * shortest) {
        return frames;
    }
    const std::size_t span = std::clamp(frames / 2, shortest, longest);
    const std::size_t lastLag = std::min(longest, frames - span);
    // The end and the sound as far before it as the longest lag, at full
    // scale 1: the search multiplies them a million times over.
    std::vector<float> tail(sound.end() - static_cast<std::ptrdiff_t>((span + lastLag) * channels),
                            sound.end());
    for (float& value : tail) {
        value *= 1.0f / 32768;
    }
    const std::size_t length = span * channels;
    const float* end = tail.data() + tail.size() - length;
    const double endEnergy = dot(end, end, length);
    const float* then = end - shortest * channels;
    double thenEnergy = dot(then, then, length);
    std::size_t best = frames;
    double bestMatch = -2;
    for (std::size_t lag = shortest; lag <= lastLag; ++lag, then -= channels) {
        const double match =
            dot(end, then, length) / std::sqrt(endEnergy * std::max(thenEnergy, 0.0) + 1e-12);
        if (match > bestMatch) {
            bestMatch = match;
            best = lag;
        }
        if (lag < lastLag) {
            // A frame further back: the window gains the frame before it and
            // loses its last.
            for (std::size_t c = 0; c < channels; ++c) {
                const float gained = (then - channels)[c];
                const float lost = then[length - channels + c];
                thenEnergy += double(gained) * gained - double(lost) * lost;
            }
        }
    }
    return best;
}

} // namespace

struct TempoFilter::Graph {
    ffmpeg::FilterGraphPtr graph;
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    ffmpeg::FramePtr frame;
};

std::vector<double> TempoFilter::stages(double speed) {
    std::vector<double> result;
    while (speed > 2.0) {
        result.push_back(2.0);
        speed /= 2.0;
    }
    while (speed < 0.5) {
        result.push_back(0.5);
        speed /= 0.5;
    }
    result.push_back(speed);
    return result;
}

TempoFilter::TempoFilter(double speed, int sampleRate, int channelCount)
    : graph_(std::make_unique<Graph>())
    , sampleRate_(sampleRate)
    , channelCount_(channelCount) {
    if (!(speed >= 1.0 / 64 && speed <= 64)) {
        throw MediaError(Kind::invalidArgument, "Speed out of range: " + std::to_string(speed));
    }
    const char* context = "Cannot build the tempo filter";
    graph_->graph.reset(avfilter_graph_alloc());
    if (!graph_->graph) {
        throw std::bad_alloc();
    }
    AVFilterGraph* graph = graph_->graph.get();
    graph->nb_threads = 1;

    AVChannelLayout layout{};
    av_channel_layout_default(&layout, channelCount);
    char layoutName[64] = {};
    av_channel_layout_describe(&layout, layoutName, sizeof layoutName);
    av_channel_layout_uninit(&layout);
    std::ostringstream arguments;
    arguments << "time_base=1/" << sampleRate << ":sample_rate=" << sampleRate
              << ":sample_fmt=s16:channel_layout=" << layoutName;
    check(avfilter_graph_create_filter(&graph_->source, avfilter_get_by_name("abuffer"), "in",
                                       arguments.str().c_str(), nullptr, graph),
          Kind::unsupported, context);
    check(avfilter_graph_create_filter(&graph_->sink, avfilter_get_by_name("abuffersink"), "out",
                                       nullptr, nullptr, graph),
          Kind::unsupported, context);

    std::ostringstream chain;
    chain.precision(17);
    for (double stage : stages(speed)) {
        chain << "atempo=" << stage << ",";
    }
    chain << "aformat=sample_fmts=flt";
    ffmpeg::FilterInOutPtr outputs(avfilter_inout_alloc());
    ffmpeg::FilterInOutPtr inputs(avfilter_inout_alloc());
    if (!outputs || !inputs) {
        throw std::bad_alloc();
    }
    outputs->name = av_strdup("in");
    outputs->filter_ctx = graph_->source;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = graph_->sink;
    AVFilterInOut* rawInputs = inputs.release();
    AVFilterInOut* rawOutputs = outputs.release();
    int parsed =
        avfilter_graph_parse_ptr(graph, chain.str().c_str(), &rawInputs, &rawOutputs, nullptr);
    avfilter_inout_free(&rawInputs);
    avfilter_inout_free(&rawOutputs);
    check(parsed, Kind::unsupported, context);
    check(avfilter_graph_config(graph, nullptr), Kind::unsupported, context);
    graph_->frame = ffmpeg::makeFrame();
}

TempoFilter::~TempoFilter() = default;

void TempoFilter::push(const std::int16_t* interleaved, int frames) {
    if (frames <= 0) {
        return;
    }
    ffmpeg::FramePtr frame = ffmpeg::makeFrame();
    frame->format = AV_SAMPLE_FMT_S16;
    frame->sample_rate = sampleRate_;
    av_channel_layout_default(&frame->ch_layout, channelCount_);
    frame->nb_samples = frames;
    check(av_frame_get_buffer(frame.get(), 0), Kind::decodingFailed, "Cannot allocate audio");
    std::memcpy(frame->data[0], interleaved,
                static_cast<std::size_t>(frames) * static_cast<std::size_t>(channelCount_) *
                    sizeof(std::int16_t));
    frame->pts = nextPts_;
    nextPts_ += frames;
    check(av_buffersrc_add_frame(graph_->source, frame.get()), Kind::decodingFailed,
          "Cannot change the audio's speed");
    remember(interleaved, frames);
}

void TempoFilter::remember(const std::int16_t* interleaved, int frames) {
    if (frames <= 0) {
        return;
    }
    // Trimmed now and then, not at every push.
    end_.insert(end_.end(), interleaved,
                interleaved + static_cast<std::size_t>(frames) * channelCount_);
    if (end_.size() > 2 * endLength()) {
        end_.erase(end_.begin(), end_.end() - static_cast<std::ptrdiff_t>(endLength()));
    }
}

std::size_t TempoFilter::endLength() const {
    return static_cast<std::size_t>(sampleRate_ / 4) * static_cast<std::size_t>(channelCount_);
}

void TempoFilter::finish() {
    // The end's last period over and over: sound like the end's own, on
    // which the last windows are laid as the ones before them.
    const std::size_t frames = end_.size() / static_cast<std::size_t>(channelCount_);
    if (frames > 0) {
        const std::size_t period = lastPeriod(end_, channelCount_, sampleRate_);
        const std::size_t first = (frames - period) * static_cast<std::size_t>(channelCount_);
        std::vector<std::int16_t> continued;
        continued.reserve(endLength());
        while (continued.size() < endLength()) {
            const std::size_t taken = std::min(period * static_cast<std::size_t>(channelCount_),
                                               endLength() - continued.size());
            continued.insert(continued.end(), end_.begin() + static_cast<std::ptrdiff_t>(first),
                             end_.begin() + static_cast<std::ptrdiff_t>(first + taken));
        }
        push(continued.data(), static_cast<int>(continued.size() / channelCount_));
    }
    check(av_buffersrc_add_frame(graph_->source, nullptr), Kind::decodingFailed,
          "Cannot change the audio's speed");
}

void TempoFilter::pull(std::vector<float>& interleaved) {
    AVFrame* frame = graph_->frame.get();
    while (true) {
        int received = av_buffersink_get_frame(graph_->sink, frame);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
            return;
        }
        check(received, Kind::decodingFailed, "Cannot change the audio's speed");
        const auto* samples = reinterpret_cast<const float*>(frame->data[0]);
        interleaved.insert(interleaved.end(), samples,
                           samples + static_cast<std::size_t>(frame->nb_samples) *
                                         static_cast<std::size_t>(channelCount_));
        av_frame_unref(frame);
    }
}

} // namespace vexel::media::detail
