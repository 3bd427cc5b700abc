#include "platform/media/detail/StreamEnds.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace vexel::media::detail {

namespace {

// What finding the ends may read: the last seconds of any camera's file, or
// the whole of a small one without an index.
constexpr std::int64_t kByteLimit = std::int64_t{128} << 20;

bool endWanted(const AVStream& stream) {
    const AVMediaType type = stream.codecpar->codec_type;
    return type == AVMEDIA_TYPE_AUDIO ||
           (type == AVMEDIA_TYPE_VIDEO && (stream.disposition & AV_DISPOSITION_ATTACHED_PIC) == 0);
}

// How long a picture whose packet gives no duration shows: a frame at the
// stream's rate.
std::int64_t frameTicks(const AVStream& stream) {
    const std::optional<AVRational> rate = ffmpeg::pictureRate(stream);
    return rate ? av_rescale_q(1, av_inv_q(*rate), stream.time_base) : 0;
}

std::size_t wantedCount(const AVFormatContext& format) {
    return static_cast<std::size_t>(
        std::count_if(format.streams, format.streams + format.nb_streams,
                      [](const AVStream* stream) { return endWanted(*stream); }));
}

struct Landing {
    bool sought = false;
    // The seek went to the start of the file: every packet is read.
    bool fromStart = false;
};

// Seeks the `pass`th time (from 0) before the end: 1 MiB, 2 MiB, 4 MiB… or
// 2 s, 4 s, 8 s… before it, and to the start once that lies before it.
// Without a guess of the end, the first look is from the last key frame
// the index knows, the second from the start.
Landing seekBack(AVFormatContext& format, bool byBytes, std::int64_t size,
                 std::optional<std::int64_t> endGuess, int pass) {
    const int doublings = std::min(pass, 40);
    if (byBytes) {
        const std::int64_t back = std::int64_t{1} << (20 + doublings);
        const bool fromStart = back >= size;
        return {av_seek_frame(&format, -1, fromStart ? 0 : size - back, AVSEEK_FLAG_BYTE) >= 0,
                fromStart};
    }
    const std::int64_t start = format.start_time != AV_NOPTS_VALUE ? format.start_time : 0;
    const std::int64_t back = 2 * std::int64_t{AV_TIME_BASE} << doublings;
    const bool fromStart = endGuess ? *endGuess - back <= start : pass > 0;
    const std::int64_t target = fromStart  ? start
                                : endGuess ? *endGuess - back
                                           : std::numeric_limits<std::int64_t>::max() / 4;
    return {av_seek_frame(&format, -1, target, AVSEEK_FLAG_BACKWARD) >= 0, fromStart};
}

} // namespace

int ReadBudget::exceeded(void* budget) {
    const auto& self = *static_cast<const ReadBudget*>(budget);
    if (!self.armed || !self.format || !self.format->pb) {
        return 0;
    }
    return self.format->pb->bytes_read - self.armedAt > self.limit ? 1 : 0;
}

void ReadBudget::arm(std::int64_t bytes) {
    armedAt = format && format->pb ? format->pb->bytes_read : 0;
    limit = bytes;
    armed = true;
}

bool streamEndsNeedReading(const AVFormatContext& format) {
    if (format.duration_estimation_method == AVFMT_DURATION_FROM_PTS) {
        return true;
    }
    return std::any_of(format.streams, format.streams + format.nb_streams,
                       [](const AVStream* stream) {
                           return endWanted(*stream) &&
                                  (stream->duration == AV_NOPTS_VALUE || stream->duration <= 0);
                       });
}

std::map<int, std::int64_t> streamEndsFromTail(AVFormatContext& format, ReadBudget& budget) {
    if (!format.pb || (format.pb->seekable & AVIO_SEEKABLE_NORMAL) == 0) {
        return {};
    }
    const std::int64_t size = avio_size(format.pb);
    if (size <= 0) {
        return {};
    }
    // Transport and program streams find their packets again anywhere; others
    // seek by time through their index.
    const int flags = format.iformat->flags;
    const bool byBytes = (flags & AVFMT_TS_DISCONT) != 0 && (flags & AVFMT_NO_BYTE_SEEK) == 0;
    std::optional<std::int64_t> endGuess;
    if (format.duration != AV_NOPTS_VALUE && format.duration > 0) {
        const std::int64_t start = format.start_time != AV_NOPTS_VALUE ? format.start_time : 0;
        endGuess = std::max(format.duration, start + format.duration);
    }
    const std::size_t wanted = wantedCount(format);
    budget.arm(kByteLimit);
    ffmpeg::PacketPtr packet = ffmpeg::makePacket();
    for (int pass = 0;; ++pass) {
        const Landing landing = seekBack(format, byBytes, size, endGuess, pass);
        if (!landing.sought) {
            break;
        }
        std::map<int, std::int64_t> ends;
        int read = 0;
        while ((read = av_read_frame(&format, packet.get())) >= 0) {
            const int index = packet->stream_index;
            const std::int64_t shows = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (index >= 0 && static_cast<unsigned>(index) < format.nb_streams &&
                shows != AV_NOPTS_VALUE && endWanted(*format.streams[index])) {
                const AVStream& stream = *format.streams[index];
                const std::int64_t length = packet->duration > 0 ? packet->duration
                                            : stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO
                                                ? frameTicks(stream)
                                                : 0;
                auto [it, added] = ends.try_emplace(index, shows + length);
                if (!added) {
                    it->second = std::max(it->second, shows + length);
                }
            }
            av_packet_unref(packet.get());
        }
        // Cut short (the budget, a damaged file): what was seen need not
        // be the end.
        if (read != AVERROR_EOF) {
            break;
        }
        if (ends.size() == wanted || landing.fromStart) {
            budget.armed = false;
            return ends;
        }
    }
    budget.armed = false;
    return {};
}

} // namespace vexel::media::detail
