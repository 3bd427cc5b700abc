/*
 * Opens a media file for one track through FFmpeg and converts its decoded pictures into BGRA
 * pixel buffers. Opening accepts only the file protocol, can be interrupted through a shared flag,
 * skips stream probing when an MP4 header already describes the video, checks the track's kind,
 * discards every other stream and opens a threaded decoder. Conversion scales each picture to its
 * width as shown in square pixels, into a buffer from a pool remade whenever that size changes.
 */
#include "platform/media/detail/TrackInput.h"

#include "platform/media/MediaError.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <string>
#include <string_view>

namespace vexel::media::detail {

namespace {

using ffmpeg::check;
using Kind = MediaError::Kind;

// FFmpeg polls this during blocking reads and gives up on nonzero; the flag needs no ordering with
// other memory, so a relaxed load is enough.
int interruptRequested(void* opaque) {
    return static_cast<std::atomic<bool>*>(opaque)->load(std::memory_order_relaxed) ? 1 : 0;
}

// Whether the QuickTime/MP4 header alone describes the video track to be
// read well enough to decode it. Probing the streams would decode several
// frames single-threaded to guess H.264's reordering, which the decoder
// learns from the stream anyway; that would cost every seek tens of
// milliseconds before its own decoding even starts.
bool headerDescribesVideo(const AVFormatContext& format, const AssetTrack& track) {
    // Only video tracks whose index is a stream of a demuxer whose name contains "mp4" qualify;
    // anything else is probed.
    if (track.mediaType != MediaType::video || track.trackID < 0 ||
        static_cast<unsigned>(track.trackID) >= format.nb_streams ||
        std::string_view(format.iformat->name).find("mp4") == std::string_view::npos) {
        return false;
    }
    const AVCodecParameters& codec = *format.streams[track.trackID]->codecpar;
    // Extradata carries the decoder's configuration, so without it the stream must be probed.
    return codec.codec_type == AVMEDIA_TYPE_VIDEO && codec.codec_id != AV_CODEC_ID_NONE &&
           codec.width > 0 && codec.height > 0 && codec.extradata_size > 0;
}

} // namespace

TrackInput openTrackInput(const Asset& asset, const AssetTrack& track, int videoThreads,
                          std::atomic<bool>& interrupt) {
    const std::string context = "Cannot read \"" + asset.path.string() + "\"";
    ffmpeg::requireRegularFile(asset.path, context);
    TrackInput input;
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) {
        throw std::bad_alloc();
    }
    // Set before opening so that the open itself can be interrupted.
    raw->interrupt_callback.callback = interruptRequested;
    raw->interrupt_callback.opaque = &interrupt;
    ffmpeg::Options formatOptions;
    formatOptions.set("protocol_whitelist", "file");
    // On failure FFmpeg frees the context itself.
    check(avformat_open_input(&raw, ffmpeg::fileUrl(asset.path).c_str(), nullptr,
                              formatOptions.get()),
          Kind::cannotOpen, context);
    // The context is owned by `input` only once opening succeeded.
    input.format.reset(raw);
    AVFormatContext& format = *input.format;
    if (!headerDescribesVideo(format, track)) {
        check(avformat_find_stream_info(&format, nullptr), Kind::cannotOpen, context);
    }

    // Checked here too because a probed file skips `headerDescribesVideo`, and the track ID is
    // used directly as the stream index.
    if (track.trackID < 0 || static_cast<unsigned>(track.trackID) >= format.nb_streams) {
        throw MediaError(Kind::noSuchTrack,
                         context + ": no track " + std::to_string(track.trackID));
    }
    AVStream* stream = format.streams[track.trackID];
    AVMediaType wanted =
        track.mediaType == MediaType::video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;
    if (stream->codecpar->codec_type != wanted) {
        throw MediaError(Kind::noSuchTrack, context + ": track " + std::to_string(track.trackID) +
                                                " is not of the expected kind");
    }
    // Discarded streams' packets are dropped by the demuxer instead of being read for nothing.
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        if (format.streams[i] != stream) {
            format.streams[i]->discard = AVDISCARD_ALL;
        }
    }
    input.stream = stream;

    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        throw MediaError(Kind::unsupported, context + ": no decoder for " +
                                                avcodec_get_name(stream->codecpar->codec_id));
    }
    input.decoder.reset(avcodec_alloc_context3(codec));
    if (!input.decoder) {
        throw std::bad_alloc();
    }
    AVCodecContext& decoder = *input.decoder;
    check(avcodec_parameters_to_context(&decoder, stream->codecpar), Kind::unsupported, context);
    // Lets the decoder read packet timestamps in the stream's units.
    decoder.pkt_timebase = stream->time_base;
    // Zero asks FFmpeg for one per core.
    decoder.thread_count = track.mediaType == MediaType::video ? videoThreads : 0;
    // Either frame or slice threading may be used, whichever the codec supports.
    decoder.thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    check(avcodec_open2(&decoder, codec, nullptr), Kind::unsupported, context);
    return input;
}

int displayWidth(int storedWidth, const AssetTrack& track) {
    // Square pixels, or a ratio that is unset or invalid, keep the stored width.
    if (track.pixelAspectNumerator == track.pixelAspectDenominator ||
        track.pixelAspectNumerator <= 0 || track.pixelAspectDenominator <= 0) {
        return storedWidth;
    }
    // A 720-pixel picture at 32:27 gives 720*32/27 = 853.33, rounded to 853; the floor of 1 keeps
    // a tiny ratio from making the width 0.
    return static_cast<int>(
        std::max<std::int64_t>(1, av_rescale_rnd(storedWidth, track.pixelAspectNumerator,
                                                 track.pixelAspectDenominator, AV_ROUND_NEAR_INF)));
}

PixelBuffer toPixelBuffer(const AVFrame& frame, const AssetTrack& track,
                          std::optional<PixelBufferPool>& pool, ffmpeg::Scaler& scaler,
                          std::size_t idle) {
    const int width = displayWidth(frame.width, track);
    // The pool's buffers are the shown size, so a change of the display width or the height needs
    // a new pool.
    if (!pool || pool->width() != width || pool->height() != frame.height) {
        pool.emplace(width, frame.height, idle);
    }
    PixelBuffer buffer = pool->makeBufferForOverwrite();
    // The target frame points at the buffer's memory, so the scaler writes straight into it.
    ffmpeg::FramePtr target = ffmpeg::frameOver(buffer, width, frame.height);
    ffmpeg::ScaleFormats formats;
    formats.sourceWidth = frame.width;
    formats.sourceHeight = frame.height;
    formats.sourceFormat = static_cast<AVPixelFormat>(frame.format);
    formats.sourceColorspace = ffmpeg::colorspaceOf(frame);
    formats.sourceFullRange = ffmpeg::isFullRange(frame);
    formats.destinationWidth = width;
    formats.destinationHeight = frame.height;
    formats.destinationFormat = AV_PIX_FMT_BGRA;
    formats.destinationFullRange = true;
    scaler.scale(formats, frame, *target);
    // Converting a format without alpha fills alpha with 255.
    const AVPixFmtDescriptor* described = av_pix_fmt_desc_get(formats.sourceFormat);
    // An unknown format also counts as not opaque.
    buffer.setOpaque(described && (described->flags & AV_PIX_FMT_FLAG_ALPHA) == 0);
    return buffer;
}

} // namespace vexel::media::detail
