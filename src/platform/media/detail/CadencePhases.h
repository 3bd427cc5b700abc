#pragma once

// How many of a set of stamps keep each phase of a cadence: a stamp keeps a
// phase when it lies within half a tick of one of that phase's times. A frame
// of the cadence lasts N/D ticks (in lowest terms); phases are counted round
// a circle one frame long, in units of 1/(2D) of a tick, so that every time
// of the cadence falls on a unit and half a tick is D units. A stamp's own
// time lies on an even unit, and so does every phase whose times pass
// through whole ticks: a picture stamped on time, a clock's zero. Only those
// are phases a stream may keep; the others would put no picture on a tick.
// Internal to the media layer.

#include <cstdint>
#include <span>
#include <vector>

namespace vexel::media::detail {

class CadencePhases {
public:
    // `frameTicks` over `frameParts`: a frame's length in ticks, in lowest
    // terms, with frameTicks >= 2 x frameParts (a frame of two ticks or
    // more).
    CadencePhases(std::int64_t frameTicks, std::int64_t frameParts,
                  std::span<const std::int64_t> stamps);

    // Where a stamp lies round the circle of a frame of `frameTicks` over
    // `frameParts` ticks.
    static std::int64_t phaseOf(std::int64_t stamp, std::int64_t frameTicks,
                                std::int64_t frameParts);
    std::int64_t phaseOf(std::int64_t stamp) const;

    struct Kept {
        // From the stamp to the phase's time nearest it, in units (at most
        // half a tick either way).
        std::int64_t offset = 0;
        // How many stamps keep that phase, `stamp` among them when it is one.
        int stamps = 0;
    };
    // Of the phases `stamp` keeps, the one most stamps keep; among those,
    // the first of `preferred` (phases) that is one, else the one nearest the
    // stamp's own time, the earlier of two as near.
    Kept mostKeptNear(std::int64_t stamp, std::span<const std::int64_t> preferred = {}) const;
    // The most stamps that keep any one phase, and the phase: the first of
    // `preferred` that as many keep, else the earliest round the circle.
    Kept mostKept(std::span<const std::int64_t> preferred = {}) const;

private:
    // Units [first, last] of the circle, each kept by `stamps` stamps.
    struct Run {
        std::int64_t first = 0;
        std::int64_t last = 0;
        int stamps = 0;
    };

    // The even units of [first, last] that the runs of the most stamps
    // hold, shifted by `shift`, into `best` (emptied when more stamps keep
    // them than those already there).
    struct Span {
        std::int64_t first;
        std::int64_t last;
    };
    void collect(std::int64_t first, std::int64_t last, std::int64_t shift, int& most,
                 std::vector<Span>& best) const;

    std::int64_t ticks_ = 0;
    std::int64_t parts_ = 1;
    // The circle's length and half a tick, in units.
    std::int64_t frame_ = 0;
    std::int64_t half_ = 0;
    std::vector<Run> runs_;
};

} // namespace vexel::media::detail
