#pragma once

// The times of a stream's stamps on its asset's timeline, and back: for a video
// stream, when its pictures show. Matroska, WebM and FLV keep time in whole
// milliseconds, coarser than the frames of most rates: frame n of 30 a second
// is stored at round(n x 33.333) ms, so every third frame sits a third of a
// millisecond after its own time, and the frame showing at that time would be
// taken for the one before it, shown twice while its own never shows. Where the
// stream's pictures keep a steady cadence, a picture stored within half a tick
// of one of its times shows at that time; any other keeps the time it is stored
// at, as every picture of a truly variable rate does. Internal to the media
// layer.

#include "platform/media/AssetTrack.h"
#include "platform/media/MediaTime.h"
#include "platform/media/detail/FFmpeg.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vexel::media::detail {

// `ticks` of `base`, exactly.
MediaTime timeOf(std::int64_t ticks, AVRational base);

class FrameClock {
public:
    // Stamps in `base`; times count from `origin` on the stream's clock (an
    // asset's timeline start).
    FrameClock(AVRational base, std::optional<FrameCadence> cadence,
               const MediaTime& origin = MediaTime::zero());

    // Whether the stream's stamps may stand off the times its pictures are
    // asked at: some rate its pictures may keep (one of a camera's, or the
    // one FFmpeg finds) gives frames of no whole number of ticks of its time
    // base, whose ticks do not divide the composition's timescale either.
    static bool standsOffPictures(const AVStream& stream);
    // The cadence that puts each of `stamps` (those of the stream's first
    // pictures) within half a tick of one of its times: at the first of
    // those rates that has one, counted from the clock's zero as encoders
    // number frames, else from a picture's stamp (a muxer shifts every stamp
    // by whole ticks so that none is negative). Nothing when there is none,
    // or when its frames last whole ticks: the stamps are then exact.
    static std::optional<FrameCadence> cadenceOf(const AVStream& stream,
                                                 const std::vector<std::int64_t>& stamps);

    // When the picture stamped `stamp` shows.
    MediaTime time(std::int64_t stamp) const;
    // The latest stamp that shows at or before `time`, and the earliest that
    // shows at or after it: pictures show in the order of their stamps.
    std::int64_t lastStampAtOrBefore(const MediaTime& time) const;
    std::int64_t firstStampAtOrAfter(const MediaTime& time) const;

private:
    // The number of the cadence's time that `stamp` lies within half a tick
    // of, counted from its origin; nothing when it lies off every one.
    std::optional<std::int64_t> frameNear(std::int64_t stamp) const;
    std::int64_t stampAt(const MediaTime& time, AVRounding rounding) const;

    AVRational base_;
    std::optional<FrameCadence> cadence_;
    MediaTime origin_;
};

} // namespace vexel::media::detail
