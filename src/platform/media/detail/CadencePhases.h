#pragma once

// How many of a set of stamps keep each phase of a cadence: a stamp keeps a
// phase when it lies within half a tick of one of that phase's times. A frame
// of the cadence lasts N/D ticks (in lowest terms); phases are counted round
// a circle one frame long, in units of 1/(2D) of a tick, so that every time
// of the cadence falls on a unit and half a tick is D units. A stamp's own
// time lies on an even unit, and so does every phase whose times pass
// through whole ticks: one that goes on from a picture stamped on time, or
// from the clock's zero, as a cadence does; only those are counted.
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
        // The phase.
        std::int64_t phase = 0;
        // How many stamps keep it.
        int stamps = 0;
    };
    // The most stamps that keep any one phase, and the phase: the first of
    // `preferred` that as many keep, else the earliest round the circle.
    Kept mostKept(std::span<const std::int64_t> preferred = {}) const;
    // How many of the stamps keep a phase that `many` of them or more keep.
    int keptByAtLeast(int many) const;

private:
    // Units [first, last] of the circle, each kept by `stamps` stamps.
    struct Run {
        std::int64_t first = 0;
        std::int64_t last = 0;
        int stamps = 0;
    };

    // Calls `visit(from, to, stamps)` for each run's even units.
    template <typename Visit> void visitEven(const Visit& visit) const;
    // How many stamps keep the even unit `phase`.
    int keeping(std::int64_t phase) const;

    std::int64_t ticks_ = 0;
    std::int64_t parts_ = 1;
    // The circle's length and half a tick, in units.
    std::int64_t frame_ = 0;
    std::int64_t half_ = 0;
    std::vector<Run> runs_;
    // The stamps' places round the circle, in order.
    std::vector<std::int64_t> places_;
};

} // namespace vexel::media::detail
