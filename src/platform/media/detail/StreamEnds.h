#pragma once

// Where each stream of a file ends, read from the packets at the file's end.
// Matroska and WebM keep no length per stream, only the segment's; transport
// and program streams keep none at all, and FFmpeg's guess from the
// timestamps near their end misses the last frames of sound, whose packets
// carry several frames each. A clip cut at such a guess loses the end of its
// sound, and one that runs to the segment's end holds its last picture where
// only its sound goes on. Internal to the media layer.

#include "platform/media/detail/FFmpeg.h"

#include <cstdint>
#include <map>

namespace vexel::media::detail {

// Bounds the reading that finding the ends may cost: a file without an index
// may have to be read through to reach its end. Installed as the format's
// interrupt callback before the file is opened; stops reading once armed and
// `limit` bytes more have been read.
struct ReadBudget {
    const AVFormatContext* format = nullptr;
    bool armed = false;
    std::int64_t armedAt = 0;
    std::int64_t limit = 0;

    static int exceeded(void* budget);
    void arm(std::int64_t bytes);
};

// Whether the file's own lengths leave where some stream ends unknown or
// guessed.
bool streamEndsNeedReading(const AVFormatContext& format);

// Stream index -> the end of its last packet (presentation time plus
// duration, in the stream's time base), for every stream of sound and
// pictures (not cover art) that has packets near the end. Reads back from the
// end, further each time, until every such stream is seen or `budget` is
// spent (the budget is armed here); nothing when the file cannot be read to its end that way.
// Leaves the format positioned anywhere.
std::map<int, std::int64_t> streamEndsFromTail(AVFormatContext& format, ReadBudget& budget);

} // namespace vexel::media::detail
