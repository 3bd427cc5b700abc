#include "platform/media/detail/PacketLookahead.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace vexel::media::detail {

namespace {

// Pictures either side of one whose stamps judge its phase: enough to see a
// run of a phase through it past a picture or two off it, few enough to read
// ahead of the decoder without delay.
constexpr std::size_t kAround = PacketLookahead::around;
// Packets remembered: those around every picture the decoder still holds.
constexpr std::size_t kRemembered = 1024;
// Packets read to find the stamps before a seek's landing at most: a key
// frame interval longer than this leaves those before it unread.
constexpr int kReachablePackets = 8192;

} // namespace

PacketLookahead::PacketLookahead(AVFormatContext& format, AVStream& stream, FrameClock clock)
    : format_(&format)
    , stream_(&stream)
    , clock_(std::move(clock))
    , depth_(clock_.judgesNeighbours() ? kAround : 0)
    , reach_(clock_.ticksOf(static_cast<int>(kAround)).value_or(0)) {}

void PacketLookahead::readAhead() {
    ffmpeg::PacketPtr packet = ffmpeg::makePacket();
    const int read = av_read_frame(format_, packet.get());
    if (read < 0) {
        ended_ = read;
        atEnd_ = read == AVERROR_EOF;
        return;
    }
    if (packet->stream_index == stream_->index) {
        keep(std::move(packet));
    }
}

void PacketLookahead::keep(ffmpeg::PacketPtr packet) {
    if (depth_ > 0) {
        seen_.push_back({packet->pts, (packet->flags & AV_PKT_FLAG_KEY) != 0});
        if (seen_.size() > kRemembered) {
            seen_.pop_front();
        }
    }
    ahead_.push_back(std::move(packet));
}

bool PacketLookahead::readUpTo(const AVPacket& landed, std::deque<Seen>* before,
                               ffmpeg::PacketPtr& past) {
    past.reset();
    ffmpeg::PacketPtr packet = ffmpeg::makePacket();
    for (int read = 0; read < kReachablePackets; ++read) {
        av_packet_unref(packet.get());
        if (av_read_frame(format_, packet.get()) < 0) {
            return false;
        }
        if (packet->stream_index != stream_->index) {
            continue;
        }
        if (packet->pos == landed.pos && packet->pts == landed.pts) {
            return true;
        }
        if (packet->pos > landed.pos) {
            past = std::move(packet);
            return false;
        }
        if (before) {
            before->push_back({packet->pts, (packet->flags & AV_PKT_FLAG_KEY) != 0});
        }
    }
    return false;
}

void PacketLookahead::reachBack(const AVPacket& landed) {
    if (landed.pos < 0 || !FrameClock::withinReach(landed.pts) ||
        (landed.flags & AV_PKT_FLAG_KEY) == 0) {
        return;
    }
    // Twice as far back as neighbours reach: a file whose index stands at
    // decode times lands that much earlier, at or before the key frame they
    // reach back to (see firstAround) however far B-frames delay it.
    const std::int64_t start = stream_->start_time != AV_NOPTS_VALUE ? stream_->start_time : 0;
    const std::int64_t back = std::max(landed.pts - 2 * reach_, start);
    if (back >= landed.pts) {
        atStart_ = landed.pts <= start;
        return;
    }
    std::deque<Seen> before;
    ffmpeg::PacketPtr past;
    if (av_seek_frame(format_, stream_->index, back, AVSEEK_FLAG_BACKWARD) >= 0 &&
        readUpTo(landed, &before, past)) {
        atStart_ = back == start;
        seen_.insert(seen_.begin(), before.begin(), before.end());
        while (seen_.size() > kRemembered) {
            seen_.pop_front();
        }
        return;
    }
    // Back where the seek landed, without the stamps before it.
    if (av_seek_frame(format_, stream_->index, landed.pts, AVSEEK_FLAG_BACKWARD) >= 0 &&
        readUpTo(landed, nullptr, past)) {
        return;
    }
    // The landing never came again (its packet read back otherwise, or the
    // file would not seek): only the stamps before it are lost, not what the
    // seek that had just worked reads. Reading goes on from the first packet
    // read past it, else from wherever the file now is.
    if (past) {
        keep(std::move(past));
    }
}

int PacketLookahead::read(AVPacket& packet) {
    if (sought_ && depth_ > 0) {
        sought_ = false;
        while (!ended_ && ahead_.empty()) {
            readAhead();
        }
        if (!ahead_.empty()) {
            reachBack(*ahead_.front());
        }
    }
    // The file's first pictures are judged among as many neighbours as
    // later ones, after them: as many are read before the first is handed on.
    while (!ended_ &&
           (ahead_.size() <= depth_ || (depth_ > 0 && atStart_ && seen_.size() <= 2 * kAround))) {
        readAhead();
    }
    if (ahead_.empty()) {
        const int ended = *ended_;
        // Reading again after the end asks the file again, as without reading
        // ahead.
        ended_.reset();
        return ended;
    }
    av_packet_move_ref(&packet, ahead_.front().get());
    ahead_.pop_front();
    return 0;
}

void PacketLookahead::restart() {
    ahead_.clear();
    ended_.reset();
    atEnd_ = false;
    atStart_ = false;
    seen_.clear();
    sought_ = true;
}

std::size_t PacketLookahead::firstAround(const std::deque<Seen>& seen, std::size_t at,
                                         std::int64_t reach) {
    std::size_t first = at >= kAround ? at - kAround : 0;
    // Back to the key frame `reach` before the last one at or before it,
    // which every seek for the picture read from.
    std::size_t key = at + 1;
    while (key > 0 && !seen[key - 1].key) {
        --key;
    }
    if (key == 0) {
        return first;
    }
    const std::int64_t reachedFrom = seen[key - 1].stamp;
    if (!FrameClock::withinReach(reachedFrom)) {
        return first;
    }
    for (std::size_t i = key; i > 0; --i) {
        const Seen& earlier = seen[i - 1];
        if (earlier.key && earlier.stamp != AV_NOPTS_VALUE &&
            earlier.stamp <= reachedFrom - reach) {
            return std::max(first, i - 1);
        }
    }
    return first;
}

std::optional<MediaTime> PacketLookahead::timeAmong(const FrameClock& clock,
                                                    const std::deque<Seen>& seen,
                                                    std::int64_t reach, bool atStart, bool atEnd,
                                                    std::int64_t stamp) {
    const auto found = std::find_if(seen.rbegin(), seen.rend(),
                                    [&](const Seen& one) { return one.stamp == stamp; });
    if (!clock.judgesNeighbours() || found == seen.rend()) {
        return std::nullopt;
    }
    const std::size_t at = static_cast<std::size_t>(std::distance(found, seen.rend())) - 1;
    // A picture among the file's first or last is judged among as many
    // neighbours as one between them, all after or before it: the file's
    // ends take none away.
    std::size_t centre = atEnd && seen.size() > kAround && at + kAround >= seen.size()
                             ? seen.size() - 1 - kAround
                             : at;
    centre = atStart && centre < kAround ? std::min(kAround, seen.size() - 1) : centre;
    const std::size_t first = firstAround(seen, centre, reach);
    const std::size_t last = std::min(seen.size() - 1, centre + kAround);
    std::vector<std::int64_t> around;
    std::vector<std::int64_t> keys;
    for (std::size_t i = first; i <= last; ++i) {
        if (seen[i].stamp == AV_NOPTS_VALUE) {
            continue;
        }
        around.push_back(seen[i].stamp);
        if (seen[i].key) {
            keys.push_back(seen[i].stamp);
        }
    }
    std::sort(keys.begin(), keys.end());
    return clock.time(stamp, around, keys);
}

MediaTime PacketLookahead::time(std::int64_t stamp) const {
    const std::optional<MediaTime> judged =
        timeAmong(clock_, seen_, reach_, atStart_, atEnd_, stamp);
    return judged ? *judged : clock_.time(stamp);
}

MediaTime PacketLookahead::firstTime(const FrameClock& clock, const std::deque<Seen>& seen,
                                     std::int64_t stamp) {
    return timeAmongRead(clock, seen, false, stamp);
}

MediaTime PacketLookahead::timeAmongRead(const FrameClock& clock, const std::deque<Seen>& seen,
                                         bool atEnd, std::int64_t stamp) {
    const std::optional<MediaTime> judged = timeAmong(
        clock, seen, clock.ticksOf(static_cast<int>(kAround)).value_or(0), true, atEnd, stamp);
    return judged ? *judged : clock.time(stamp);
}

} // namespace vexel::media::detail
