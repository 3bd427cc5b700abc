#pragma once

// Where a seek for the frame showing at a time landed, judged from the
// packets of the track read after it and from the first frame decoded. A
// seek in a transport stream lands on whatever packet is near, not on a key
// frame: what follows decodes to nothing until the next key frame, which may
// show after the frame asked for, come only after the range being read, or
// never come. Such a landing is late, and so is one whose first frame shows
// after the frame asked for though an earlier one exists; the seek then goes
// further back, to the start of the file if need be, where whatever comes
// first is the earliest there is. Internal to the media layer.

#include "platform/media/detail/FFmpeg.h"

#include <cstdint>

namespace vexel::media::detail {

class SeekLanding {
public:
    enum class Verdict { undecided, inTime, late };

    // Seeks `format` for the frame of `stream` showing at a time whose frame
    // is stamped at most `target` (the stream's time base): to the key frame
    // at or before it, or to the start of the file when the stream starts no
    // earlier.
    void seek(AVFormatContext& format, const AVStream& stream, std::int64_t target);
    // After a late landing: seeks a second further back than the last time,
    // then two seconds more, four…, and to the start of the file once that
    // lies at or before the stream's start.
    void seekFurtherBack(AVFormatContext& format, const AVStream& stream);
    // The frame asked for is now the one showing at `target`, decoding on
    // from the same landing.
    void aimAt(std::int64_t target) { target_ = target; }

    // What a packet of the track read since the seek tells: in time once a
    // key frame comes that shows at or before the target; late when a key
    // frame that shows after it comes first, or any frame that does. Nothing
    // before that verdict can be decoded, so only packets in time go to the
    // decoder.
    Verdict look(const AVPacket& packet);
    // Whether the packets ended (the file, or the part of it read) before a
    // verdict: the landing was late, nothing after it decodes.
    bool endedUndecided() const { return verdict_ == Verdict::undecided; }
    // Whether the first frame decoded since the seek is late, given whether
    // it shows after the frame asked for; later frames are not judged.
    bool firstFrameLate(bool showsAfterTarget);

    // Where the last seek went; at or before the stream's start when it went
    // to the start of the file.
    std::int64_t point() const { return point_; }

private:
    void seekTo(AVFormatContext& format, const AVStream& stream, std::int64_t point);

    std::int64_t target_ = 0;
    std::int64_t point_ = 0;
    bool fromStart_ = true;
    // Every packet of the track is a key frame (sound).
    bool everyPacketKey_ = false;
    // Times it went further back for one target.
    int backs_ = 0;
    Verdict verdict_ = Verdict::inTime;
    bool firstFrameJudged_ = true;
};

} // namespace vexel::media::detail
