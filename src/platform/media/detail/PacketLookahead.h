#pragma once

// Reads the packets of one track of a file some way ahead of its decoder, so
// that each picture's time can be judged among the stamps of the pictures
// around it (see FrameClock), and the same whichever way reading reached it:
// from the file's start, after a seek, or decoding on from an earlier
// picture. A picture's neighbours reach forward as far as is always read
// before it is handed on, and back to the key frame a little before the one
// it follows at the latest: after a seek, the stamps from there up to where
// the seek landed are read again (not decoded) first. A track whose times need
// no neighbours is passed through as read. Internal to the media layer.

#include "platform/media/MediaTime.h"
#include "platform/media/detail/FFmpeg.h"
#include "platform/media/detail/FrameClock.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace vexel::media::detail {

class PacketLookahead {
public:
    PacketLookahead(AVFormatContext& format, AVStream& stream, FrameClock clock);

    // The track's next packet, into `packet`: 0, else what reading ended with
    // (AVERROR_EOF at the end of the file) once every packet read before it
    // has been handed on.
    int read(AVPacket& packet);
    // Forgets what was read: the file was sought.
    void restart();

    // When the picture stamped `stamp` shows: judged among the stamps of the
    // packets read around its own, or from the stamp alone where its packet
    // was not read.
    MediaTime time(std::int64_t stamp) const;
    const FrameClock& clock() const { return clock_; }

    // A packet of the track as read, in file order.
    struct Seen {
        std::int64_t stamp = 0;
        bool key = false;
    };
    // When the picture stamped `stamp` shows, as a track's reader judges it
    // where `seen` are the first of the track's packets in the file: the
    // stream's start among the packets read first.
    static MediaTime firstTime(const FrameClock& clock, const std::deque<Seen>& seen,
                               std::int64_t stamp);
    // The same where `seen` are the track's packets read from the file's
    // start, its last packet among them where `atEnd`.
    static MediaTime timeAmongRead(const FrameClock& clock, const std::deque<Seen>& seen,
                                   bool atEnd, std::int64_t stamp);
    // How many packets are judged around each: those either side of it.
    static constexpr std::size_t around = 15;

private:
    // Reads one packet of the file, keeping it when it is the track's.
    void readAhead();
    // Hands on the track's `packet` after those read before it.
    void keep(ffmpeg::PacketPtr packet);
    // After a seek that landed on the key frame `landed` (read, not handed
    // on): remembers the stamps from the key frame a little before it up to
    // it, leaving the file where it was.
    void reachBack(const AVPacket& landed);
    // Reads on from a seek up to the packet `landed` (not kept again); what
    // is seen before it into `before` when given. False when it never comes;
    // the track's first packet read past it, if any, into `past`.
    bool readUpTo(const AVPacket& landed, std::deque<Seen>* before, ffmpeg::PacketPtr& past);
    // Where the neighbours of the picture whose packet is `at` among `seen`
    // begin, back to the key frame that precedes by `reach` ticks the last
    // one at or before it.
    static std::size_t firstAround(const std::deque<Seen>& seen, std::size_t at,
                                   std::int64_t reach);
    // When the picture stamped `stamp` shows, judged among `seen` (nothing
    // when its packet is not among them), the first of which is the file's
    // first where `atStart`, the last its last where `atEnd`.
    static std::optional<MediaTime> timeAmong(const FrameClock& clock, const std::deque<Seen>& seen,
                                              std::int64_t reach, bool atStart, bool atEnd,
                                              std::int64_t stamp);

    AVFormatContext* format_;
    AVStream* stream_;
    FrameClock clock_;
    // How many packets are read before the one handed on.
    std::size_t depth_;
    // The stamps back to a key frame that precedes by this many ticks.
    std::int64_t reach_ = 0;
    bool sought_ = false;
    std::deque<ffmpeg::PacketPtr> ahead_;
    std::optional<int> ended_;
    // Whether the file's last packet has been read since the last seek.
    bool atEnd_ = false;
    // Whether the first packet seen is the file's first.
    bool atStart_ = true;
    // The track's packets read since the last seek (and before where it
    // landed), in file order; the oldest are let go.
    std::deque<Seen> seen_;
};

} // namespace vexel::media::detail
