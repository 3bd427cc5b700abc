#include "data/composition/ClipPlacement.h"

#include <cmath>
#include <stdexcept>

namespace vexel {

namespace {

using media::MediaTime;

constexpr double ticksPerSecond = MediaTime::defaultTimescale;
// How near a half tick counts as one. The times a split leaves are sums and
// differences of the clip's own, and may miss a half tick by the last bit of
// a double that the same cut, reached another way, hits: both must round
// alike, or the pieces part (or overlap) by a tick.
constexpr double halfTickSlack = 1e-7;

// Seconds to the grid, to the nearest tick, halves (and what falls within
// rounding noise of one) away from zero, so that -t rounds to minus what t
// does.
MediaTime toGrid(double seconds) {
    const double scaled = seconds * ticksPerSecond;
    if (!(std::isfinite(scaled) && std::fabs(scaled) < 9.0e15)) {
        throw std::invalid_argument("seconds not representable as media time");
    }
    const double magnitude = std::fabs(scaled);
    double whole = std::floor(magnitude);
    if (magnitude - whole >= 0.5 - halfTickSlack) {
        whole += 1;
    }
    return MediaTime(static_cast<std::int64_t>(std::copysign(whole, scaled)),
                     MediaTime::defaultTimescale);
}

} // namespace

ClipPlacement ClipPlacement::of(const Clip& clip, const MediaTime& dissolveOffset) {
    const double start = clip.timeRange.startTime;
    const double rate = clip.rate;
    ClipPlacement placement;
    placement.start = toGrid(start);
    const MediaTime end = toGrid(start + clip.timeRange.duration);
    placement.duration = max(end - placement.start, MediaTime::zero());
    placement.insertTime = max(placement.start - dissolveOffset, MediaTime::zero());
    // The clip plays source time (sourceOffset - start * rate) + t * rate at
    // timeline time t; every piece of a split clip keeps that first term.
    if (rate == 1.0) {
        // At its own speed the grid's steps are the source's: only the
        // distance between source and timeline is rounded.
        const MediaTime first =
            max(toGrid(clip.sourceOffset - start) + placement.start, MediaTime::zero());
        placement.source = {first, placement.duration};
        return placement;
    }
    const double origin = clip.sourceOffset - start * rate;
    const MediaTime first =
        max(toGrid(origin + placement.start.seconds() * rate), MediaTime::zero());
    const MediaTime last = toGrid(origin + end.seconds() * rate);
    // A piece too short to take a tick of its source still takes one: the
    // squeeze needs something to squeeze.
    placement.source = {first, max(last - first, MediaTime(1, MediaTime::defaultTimescale))};
    placement.scaled = true;
    return placement;
}

} // namespace vexel
