#include "platform/media/detail/SeekLanding.h"

#include <algorithm>
#include <limits>

namespace vexel::media::detail {

namespace {

std::int64_t startOf(const AVStream& stream) {
    return stream.start_time != AV_NOPTS_VALUE ? stream.start_time : 0;
}

void seekToStart(AVFormatContext& format, const AVStream& stream) {
    // A stream whose seeks search its timestamps (a transport or program
    // stream) starts where its bytes do: the search for its first picture
    // goes by decode times, which with B-frames stand before it, and lands
    // past the key frame.
    const int flags = format.iformat->flags;
    if ((flags & AVFMT_TS_DISCONT) != 0 && (flags & AVFMT_NO_BYTE_SEEK) == 0 &&
        av_seek_frame(&format, -1, 0, AVSEEK_FLAG_BYTE) >= 0) {
        return;
    }
    if (av_seek_frame(&format, stream.index, startOf(stream), AVSEEK_FLAG_BACKWARD) < 0) {
        av_seek_frame(&format, stream.index, std::numeric_limits<std::int64_t>::min(),
                      AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
    }
}

} // namespace

void SeekLanding::seek(AVFormatContext& format, const AVStream& stream, std::int64_t target) {
    target_ = target;
    backs_ = 0;
    everyPacketKey_ = stream.codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
    seekTo(format, stream, target);
}

void SeekLanding::seekFurtherBack(AVFormatContext& format, const AVStream& stream) {
    const std::int64_t second = av_rescale_q(1, AVRational{1, 1}, stream.time_base);
    const int doublings = std::clamp(backs_++, 0, 16);
    seekTo(format, stream, point_ - second * (std::int64_t{1} << doublings));
}

void SeekLanding::seekTo(AVFormatContext& format, const AVStream& stream, std::int64_t point) {
    point_ = point;
    fromStart_ = point <= startOf(stream) ||
                 av_seek_frame(&format, stream.index, point, AVSEEK_FLAG_BACKWARD) < 0;
    if (fromStart_) {
        // A failed seek only costs decoding from the beginning.
        seekToStart(format, stream);
    }
    verdict_ = fromStart_ ? Verdict::inTime : Verdict::undecided;
    firstFrameJudged_ = false;
}

SeekLanding::Verdict SeekLanding::look(const AVPacket& packet) {
    if (verdict_ != Verdict::undecided) {
        return verdict_;
    }
    const std::int64_t shows = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    const bool late = shows != AV_NOPTS_VALUE && shows > target_;
    if (everyPacketKey_ || (packet.flags & AV_PKT_FLAG_KEY) != 0) {
        verdict_ = late ? Verdict::late : Verdict::inTime;
    } else if (late) {
        verdict_ = Verdict::late;
    }
    return verdict_;
}

bool SeekLanding::firstFrameLate(bool showsAfterTarget) {
    if (firstFrameJudged_) {
        return false;
    }
    firstFrameJudged_ = true;
    return !fromStart_ && showsAfterTarget;
}

} // namespace vexel::media::detail
