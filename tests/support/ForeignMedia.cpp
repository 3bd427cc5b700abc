/*
 * Writes small media files with FFmpeg from ForeignMedia descriptions. An output context and its
 * streams are set up first, then the file is opened and the header written. Painted BGRA pictures
 * (converted by swscale) and a generated sine tone (resampled by swresample and queued in an audio
 * FIFO) are encoded and handed to the muxer. Each encoder is flushed with a null frame before the
 * trailer. Every libav result goes through check, which throws runtime_error with the library's
 * error text, and all contexts sit in unique_ptrs with custom deleters, so a throw partway through
 * frees them. Remuxing and joining copy existing packets through a muxer without re-encoding.
 */
#include "support/ForeignMedia.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <fstream>
#include <locale>
#include <memory>
#include <numbers>
#include <stdexcept>

namespace vexel::testing {

namespace {

// av_strerror writes the text for the code into the zeroed buffer, which is sized by libav's own
// limit.
std::string describe(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

// Only negative results are libav errors; zero and positive values pass, so counts such as
// swr_convert's can be checked too.
void check(int result, const std::string& what) {
    if (result < 0) {
        throw std::runtime_error(what + ": " + describe(result));
    }
}

// avformat_free_context does not close the output file, so it is closed here first. This happens
// only when there is one and the muxer is not flagged AVFMT_NOFILE, since such muxers leave pb to
// themselves.
struct FormatDeleter {
    void operator()(AVFormatContext* format) const {
        if (format->pb && !(format->oformat->flags & AVFMT_NOFILE)) {
            avio_closep(&format->pb);
        }
        avformat_free_context(format);
    }
};
// These libav free functions take a pointer to the pointer; each deleter hands them its own copy.
struct CodecDeleter {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerDeleter {
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};
struct ResamplerDeleter {
    void operator()(SwrContext* resampler) const { swr_free(&resampler); }
};
struct FifoDeleter {
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};

using Format = std::unique_ptr<AVFormatContext, FormatDeleter>;
using Codec = std::unique_ptr<AVCodecContext, CodecDeleter>;
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;

// Throws on allocation failure, so callers never hold a null frame.
Frame makeFrame() {
    Frame frame(av_frame_alloc());
    if (!frame) {
        throw std::runtime_error("av_frame_alloc");
    }
    return frame;
}

// Paints a BGRA picture. An 8×8 white square marks the top left, the left half is grey at the
// frame's level, and the right half is pure blue (bytes B, G, R, A). Frame 0 gets grey 16.
void paintTestFrame(int index, std::uint8_t* bgra, int stride, int width, int height) {
    const std::uint8_t level = foreignFrameLevel(index);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bgra + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            const bool mark = x < 8 && y < 8;
            const bool left = x < width / 2;
            std::uint8_t* p = row + 4 * x;
            p[0] = mark ? 255 : left ? level : 255;
            p[1] = mark ? 255 : left ? level : 0;
            p[2] = mark ? 255 : left ? level : 0;
            p[3] = 255;
        }
    }
}

// The clock of recorders that stamp each picture as it is taken.
constexpr int kRecorderClock = 90000;

// One encoder and its stream; packets go to the muxer as they come.
struct Output {
    // Owns the encoder; the stream belongs to the format context and is freed with it.
    Codec codec;
    AVStream* stream = nullptr;
};

// A null frame flushes the encoder. Packets are pulled until it wants more input or has ended.
// With withoutKeyFrames set, key packets are thrown away, so none reach the file.
void drain(AVFormatContext* format, Output& output, AVFrame* frame, bool withoutKeyFrames = false) {
    check(avcodec_send_frame(output.codec.get(), frame), "send frame");
    Packet packet(av_packet_alloc());
    for (;;) {
        const int result = avcodec_receive_packet(output.codec.get(), packet.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            return;
        }
        check(result, "receive packet");
        if (withoutKeyFrames && (packet->flags & AV_PKT_FLAG_KEY)) {
            av_packet_unref(packet.get());
            continue;
        }
        // Packets carry the encoder's time base, while the stream's may differ once the header is
        // written, so they are rescaled before writing.
        av_packet_rescale_ts(packet.get(), output.codec->time_base, output.stream->time_base);
        packet->stream_index = output.stream->index;
        check(av_interleaved_write_frame(format, packet.get()), "write packet");
    }
}

const AVCodec* findEncoder(const std::string& name) {
    const AVCodec* encoder = avcodec_find_encoder_by_name(name.c_str());
    if (!encoder) {
        throw std::runtime_error("no encoder " + name);
    }
    return encoder;
}

Output openVideo(AVFormatContext* format, const ForeignVideo& video) {
    const AVCodec* encoder = findEncoder(video.encoder);
    Output output{Codec(avcodec_alloc_context3(encoder)), avformat_new_stream(format, nullptr)};
    AVCodecContext* codec = output.codec.get();
    codec->width = video.width;
    codec->height = video.height;
    // Recorder-style media stamp frames on the 90 kHz clock. Otherwise the time base is one frame:
    // a rate of 30000/1001 gives 1001/30000, so pts just counts frames.
    codec->time_base = video.secondsAt ? AVRational{1, kRecorderClock}
                                       : AVRational{video.rateDenominator, video.rateNumerator};
    codec->framerate = AVRational{video.rateNumerator, video.rateDenominator};
    codec->sample_aspect_ratio = AVRational{video.aspectNumerator, video.aspectDenominator};
    codec->gop_size = 12;
    // A named pixel format wins, then the encoder's first listed one, then YUV 4:2:0.
    if (!video.pixelFormat.empty()) {
        codec->pix_fmt = av_get_pix_fmt(video.pixelFormat.c_str());
    } else if (encoder->pix_fmts) {
        codec->pix_fmt = encoder->pix_fmts[0];
    } else {
        codec->pix_fmt = AV_PIX_FMT_YUV420P;
    }
    // Interlaced output turns on field DCT and field motion estimation and records which field
    // comes first.
    if (video.fields != FieldOrder::progressive) {
        codec->flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
        codec->field_order = video.fields == FieldOrder::topFieldFirst ? AV_FIELD_TT : AV_FIELD_BB;
    }
    // Containers flagged AVFMT_GLOBALHEADER get the codec headers once, in extradata.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) {
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    // Still-picture and intra-only encoders want strict compliance off for
    // the odd formats tests ask of them.
    codec->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    // avcodec_open2 takes out the options it used and leaves the rest. The dictionary is freed
    // before the result is checked, so a failure does not leak it.
    AVDictionary* options = nullptr;
    for (const auto& [key, value] : video.options) {
        av_dict_set(&options, key.c_str(), value.c_str(), 0);
    }
    const int opened = avcodec_open2(codec, encoder, &options);
    av_dict_free(&options);
    check(opened, "open " + video.encoder);
    // The stream is filled only after opening, because the parameters copied here include
    // extradata that the open produces.
    output.stream->time_base = codec->time_base;
    output.stream->avg_frame_rate = codec->framerate;
    output.stream->sample_aspect_ratio = codec->sample_aspect_ratio;
    check(avcodec_parameters_from_context(output.stream->codecpar, codec), "video parameters");
    return output;
}

Output openAudio(AVFormatContext* format, const ForeignAudio& audio) {
    const AVCodec* encoder = findEncoder(audio.encoder);
    Output output{Codec(avcodec_alloc_context3(encoder)), avformat_new_stream(format, nullptr)};
    AVCodecContext* codec = output.codec.get();
    codec->sample_rate = audio.sampleRate;
    av_channel_layout_default(&codec->ch_layout, audio.channels);
    // Takes the encoder's first listed sample format, or planar float if it lists none; the
    // resampler converts into whichever is chosen.
    codec->sample_fmt = encoder->sample_fmts ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    // One sample per tick, so audio pts count samples.
    codec->time_base = AVRational{1, audio.sampleRate};
    codec->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    if (format->oformat->flags & AVFMT_GLOBALHEADER) {
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    AVDictionary* options = nullptr;
    for (const auto& [key, value] : audio.options) {
        av_dict_set(&options, key.c_str(), value.c_str(), 0);
    }
    const int opened = avcodec_open2(codec, encoder, &options);
    av_dict_free(&options);
    check(opened, "open " + audio.encoder);
    output.stream->time_base = codec->time_base;
    check(avcodec_parameters_from_context(output.stream->codecpar, codec), "audio parameters");
    return output;
}

void writeVideo(AVFormatContext* format, Output& output, const ForeignVideo& video,
                double startSeconds) {
    AVCodecContext* codec = output.codec.get();
    // Converts at the same size from BGRA to the encoder's pixel format; accurate rounding and
    // full chroma interpolation keep colours near the painted ones.
    std::unique_ptr<SwsContext, ScalerDeleter> scaler(sws_getContext(
        video.width, video.height, AV_PIX_FMT_BGRA, video.width, video.height, codec->pix_fmt,
        SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr));
    if (!scaler) {
        throw std::runtime_error("no conversion to " +
                                 std::string(av_get_pix_fmt_name(codec->pix_fmt)));
    }
    const int stride = video.width * 4;
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(stride) * video.height);
    const PaintFrame& paint = video.paint ? video.paint : PaintFrame(paintTestFrame);
    // Start plus delay, counted in frames: 0.5 s at 30/1 gives 15, so the first frame's pts is 15.
    const auto offset = std::llround((startSeconds + video.delaySeconds) * video.rateNumerator /
                                     video.rateDenominator);
    for (int i = 0; i < video.frameCount; ++i) {
        paint(i, bgra.data(), stride, video.width, video.height);
        Frame frame = makeFrame();
        frame->format = codec->pix_fmt;
        frame->width = video.width;
        frame->height = video.height;
        // Each frame gets a fresh buffer, and the scaler writes the converted picture into it.
        check(av_frame_get_buffer(frame.get(), 0), "frame buffer");
        const std::uint8_t* source[1] = {bgra.data()};
        const int sourceStride[1] = {stride};
        sws_scale(scaler.get(), source, sourceStride, 0, video.height, frame->data,
                  frame->linesize);
        // On the recorder clock each frame sits at its own time, so 0.04 s gives 3600 ticks;
        // otherwise frames follow one another from the offset.
        frame->pts = video.secondsAt
                         ? std::llround((startSeconds + video.delaySeconds + video.secondsAt(i)) *
                                        kRecorderClock)
                         : offset + i;
        frame->sample_aspect_ratio = codec->sample_aspect_ratio;
        if (video.fields != FieldOrder::progressive) {
            frame->interlaced_frame = 1;
            frame->top_field_first = video.fields == FieldOrder::topFieldFirst ? 1 : 0;
        }
        drain(format, output, frame.get(), video.withoutKeyFrames);
    }
}

void writeAudio(AVFormatContext* format, Output& output, const ForeignAudio& audio,
                double startSeconds) {
    AVCodecContext* codec = output.codec.get();
    SwrContext* raw = nullptr;
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, audio.channels);
    // Input is interleaved float at the described rate and default layout; output is the encoder's
    // layout, sample format and rate.
    check(swr_alloc_set_opts2(&raw, &codec->ch_layout, codec->sample_fmt, codec->sample_rate,
                              &layout, AV_SAMPLE_FMT_FLT, audio.sampleRate, 0, nullptr),
          "resampler");
    std::unique_ptr<SwrContext, ResamplerDeleter> resampler(raw);
    check(swr_init(resampler.get()), "resampler init");

    // Encoders reporting no fixed frame size are fed 1024 samples at a time.
    const int frameSize = codec->frame_size > 0 ? codec->frame_size : 1024;
    // Length in samples: 1.0 s at 48000 Hz gives 48000.
    const auto total = static_cast<std::int64_t>(std::llround(audio.seconds * audio.sampleRate));
    const auto offset = std::llround((startSeconds + audio.delaySeconds) * audio.sampleRate);
    // Samples before step play at 0.4 and later ones at 0.1. Without stepSeconds, step equals
    // total, so the whole tone plays at 0.4.
    const std::int64_t step =
        audio.stepSeconds ? std::llround(*audio.stepSeconds * audio.sampleRate) : total;
    std::unique_ptr<AVAudioFifo, FifoDeleter> fifo(
        av_audio_fifo_alloc(codec->sample_fmt, audio.channels, frameSize * 2));
    std::int64_t generated = 0;
    std::int64_t written = 0;
    std::vector<float> tone;
    // Sends whole frames from the FIFO; with last set, it also sends what remains as a final short
    // frame.
    auto sendFrames = [&](bool last) {
        while (av_audio_fifo_size(fifo.get()) >= frameSize ||
               (last && av_audio_fifo_size(fifo.get()) > 0)) {
            const int count = std::min(frameSize, av_audio_fifo_size(fifo.get()));
            Frame frame = makeFrame();
            frame->format = codec->sample_fmt;
            frame->sample_rate = codec->sample_rate;
            check(av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout), "layout");
            // Encoders with a fixed frame size take a short last frame only
            // when they say they do; pad it with silence otherwise.
            const bool padded = count < frameSize && codec->frame_size > 0 &&
                                !(codec->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME);
            frame->nb_samples = padded ? frameSize : count;
            check(av_frame_get_buffer(frame.get(), 0), "audio buffer");
            // Silence is written before the read, so any padding past count stays silent.
            av_samples_set_silence(frame->data, 0, frame->nb_samples, audio.channels,
                                   codec->sample_fmt);
            av_audio_fifo_read(fifo.get(), reinterpret_cast<void**>(frame->data), count);
            // pts advance by real samples only, not padding, so each frame starts right after the
            // previous frame's real samples.
            frame->pts = offset + written;
            written += count;
            drain(format, output, frame.get());
        }
    };
    while (generated < total) {
        const int count = static_cast<int>(std::min<std::int64_t>(frameSize, total - generated));
        tone.resize(static_cast<std::size_t>(count) * audio.channels);
        for (int i = 0; i < count; ++i) {
            // The phase uses the overall sample index, so the sine carries on across chunks
            // without a jump.
            const double phase = 2 * std::numbers::pi * audio.frequency *
                                 static_cast<double>(generated + i) / audio.sampleRate;
            const double level = generated + i < step ? 0.4 : 0.1;
            for (int c = 0; c < audio.channels; ++c) {
                tone[static_cast<std::size_t>(i) * audio.channels + c] =
                    static_cast<float>(level * std::sin(phase));
            }
        }
        generated += count;
        uint8_t** converted = nullptr;
        // The most samples one conversion of count inputs can return, including any the resampler
        // held back, sizes the output buffer.
        const int capacity = swr_get_out_samples(resampler.get(), count);
        check(av_samples_alloc_array_and_samples(&converted, nullptr, audio.channels, capacity,
                                                 codec->sample_fmt, 0),
              "audio samples");
        const std::uint8_t* input[1] = {reinterpret_cast<const std::uint8_t*>(tone.data())};
        const int got = swr_convert(resampler.get(), converted, capacity, input, count);
        if (got > 0) {
            av_audio_fifo_write(fifo.get(), reinterpret_cast<void**>(converted), got);
        }
        // Freed before the result is checked, so a failed conversion does not leak the buffers.
        av_freep(&converted[0]);
        av_freep(&converted);
        check(got, "convert audio");
        sendFrames(false);
    }
    // Flushes what is left in the FIFO, possibly as a short or padded last frame.
    sendFrames(true);
}

} // namespace

// Grey level for a frame: 16 plus four per frame, wrapping every 56 frames within 16 to 236. Frame
// 10 gives 56, and frame 56 gives 16 again.
std::uint8_t foreignFrameLevel(int index) {
    return static_cast<std::uint8_t>(16 + (index * 4) % 224);
}

void writeForeignMedia(const std::filesystem::path& path, const ForeignMedia& media) {
    AVFormatContext* raw = nullptr;
    // The muxer is picked by its name, with the path passed as its file name.
    check(avformat_alloc_output_context2(&raw, nullptr, media.container.c_str(), path.c_str()),
          "muxer " + media.container);
    Format format(raw);
    std::optional<Output> video;
    std::optional<Output> audio;
    // Streams must exist before the header is written; when both are present, video is created
    // first.
    if (media.video) {
        video = openVideo(format.get(), *media.video);
    }
    if (media.audio) {
        audio = openAudio(format.get(), *media.audio);
    }
    // A muxer of picture files ("image2") opens each file itself.
    if (!(format->oformat->flags & AVFMT_NOFILE)) {
        // Opened only after the streams are set, and only for muxers that do not open files
        // themselves.
        check(avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE), "open " + path.string());
    }
    AVDictionary* options = nullptr;
    // Muxer options such as image2's update are passed to the header write; unused ones are freed
    // with the dictionary.
    for (const auto& [key, value] : media.muxerOptions) {
        av_dict_set(&options, key.c_str(), value.c_str(), 0);
    }
    const int started = avformat_write_header(format.get(), &options);
    av_dict_free(&options);
    check(started, "write header");
    // All video is encoded and flushed before any audio is encoded; av_interleaved_write_frame
    // buffers packets so they reach the file in time order.
    if (video) {
        writeVideo(format.get(), *video, *media.video, media.startSeconds);
        drain(format.get(), *video, nullptr, media.video->withoutKeyFrames);
    }
    if (audio) {
        writeAudio(format.get(), *audio, *media.audio, media.startSeconds);
        drain(format.get(), *audio, nullptr);
    }
    // The trailer finishes the file; Format's deleter then closes it and frees the context.
    check(av_write_trailer(format.get()), "write trailer");
}

void writeForeignImage(const std::filesystem::path& path, const std::string& encoder,
                       const std::string& muxer, int width, int height, const PaintFrame& paint,
                       const Options& options) {
    // A picture is a one-frame video sent through the same path as movies.
    ForeignVideo picture{.encoder = encoder,
                         .width = width,
                         .height = height,
                         .frameCount = 1,
                         .options = options,
                         .paint = paint};
    // With image2, update=1 makes the muxer write the single file at path instead of a numbered
    // sequence.
    writeForeignMedia(
        path,
        ForeignMedia{.container = muxer,
                     .video = picture,
                     .muxerOptions = muxer == "image2" ? Options{{"update", "1"}} : Options{}});
}

namespace {

using Input = std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)>;

// A null demuxer lets libav probe the format; options the demuxer does not use are dropped with
// the dictionary.
Input openInput(const std::string& url, const AVInputFormat* demuxer, const Options& options) {
    AVDictionary* dictionary = nullptr;
    for (const auto& [key, value] : options) {
        av_dict_set(&dictionary, key.c_str(), value.c_str(), 0);
    }
    AVFormatContext* raw = nullptr;
    const int opened = avformat_open_input(&raw, url.c_str(), demuxer, &dictionary);
    av_dict_free(&dictionary);
    check(opened, "open " + url);
    // The owner is made only after the check, since a failed avformat_open_input frees the context
    // itself; avformat_close_input closes and frees it otherwise.
    Input input(raw, [](AVFormatContext* format) { avformat_close_input(&format); });
    // Probing fills in the stream parameters that copyStreams copies.
    check(avformat_find_stream_info(input.get(), nullptr), "probe " + url);
    return input;
}

// Copies every stream of `input` into `target` through the muxer named.
void copyStreams(AVFormatContext& input, const std::filesystem::path& target,
                 const std::string& muxer) {
    AVFormatContext* rawOutput = nullptr;
    check(avformat_alloc_output_context2(&rawOutput, nullptr, muxer.c_str(), target.c_str()),
          "muxer " + muxer);
    Format output(rawOutput);
    // Output streams are made in input order, so a packet's stream index names the same stream on
    // both sides.
    for (unsigned i = 0; i < input.nb_streams; ++i) {
        const AVStream* from = input.streams[i];
        AVStream* to = avformat_new_stream(output.get(), nullptr);
        if (!to) {
            throw std::runtime_error("new stream");
        }
        check(avcodec_parameters_copy(to->codecpar, from->codecpar), "stream parameters");
        // Cleared so the target muxer picks its own tag, since the source container's tag may not
        // be valid there.
        to->codecpar->codec_tag = 0;
        to->time_base = from->time_base;
        to->avg_frame_rate = from->avg_frame_rate;
        to->sample_aspect_ratio = from->sample_aspect_ratio;
    }
    check(avio_open(&output->pb, target.c_str(), AVIO_FLAG_WRITE), "open " + target.string());
    check(avformat_write_header(output.get(), nullptr), "write header");
    Packet packet(av_packet_alloc());
    while (av_read_frame(&input, packet.get()) >= 0) {
        const int index = packet->stream_index;
        av_packet_rescale_ts(packet.get(), input.streams[index]->time_base,
                             output->streams[index]->time_base);
        // The byte position from the source file means nothing in the target.
        packet->pos = -1;
        check(av_interleaved_write_frame(output.get(), packet.get()), "write packet");
    }
    check(av_write_trailer(output.get()), "write trailer");
}

} // namespace

void remuxForeignMedia(const std::filesystem::path& source, const std::filesystem::path& target,
                       const std::string& muxer) {
    // The opened input lives until the end of this statement, which covers the whole copy.
    copyStreams(*openInput(source.string(), nullptr, {}), target, muxer);
}

void joinForeignMedia(const std::vector<std::filesystem::path>& pieces,
                      const std::filesystem::path& target, const std::string& muxer,
                      const std::vector<double>& seconds) {
    // The concat list is written next to the target, with ".txt" added to its name.
    const std::filesystem::path list = target.string() + ".txt";
    {
        std::ofstream out(list);
        // The classic locale makes durations use a '.' decimal point whatever the global locale
        // is.
        out.imbue(std::locale::classic());
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            out << "file '" << pieces[i].string() << "'\n";
            // Durations are written only for pieces that have one: three pieces with two durations
            // leave the third without.
            if (i < seconds.size()) {
                out << "duration " << seconds[i] << "\n";
            }
        }
        // The stream closes at the brace, before the concat demuxer reads the list.
        if (!out) {
            throw std::runtime_error("write " + list.string());
        }
    }
    const AVInputFormat* concat = av_find_input_format("concat");
    if (!concat) {
        throw std::runtime_error("no concat demuxer");
    }
    // safe=0 lets the list name absolute paths.
    copyStreams(*openInput(list.string(), concat, {{"safe", "0"}}), target, muxer);
    // The list is removed after the copy has finished.
    std::filesystem::remove(list);
}

} // namespace vexel::testing
