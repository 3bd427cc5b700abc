/*
 * Builds, from stamps' places round a cadence's circle, a sorted list of runs of units, each with
 * how many stamps' half-tick arcs cover it, and answers lookups on them. The constructor turns
 * each stamp into an arc, sweeps the arcs' begins and ends from the zero, and fills `runs_`
 * (consecutive, ascending, covering the whole circle) and `places_` once. Every query after that
 * reads only these two vectors: `mostKept` and `keptByAtLeast` walk the runs' even units through
 * `visitEven`, and `keeping` binary-searches the runs.
 */
#include "platform/media/detail/CadencePhases.h"

#include <algorithm>
#include <utility>

namespace vexel::media::detail {

namespace {

// Used only when a product may not fit 64 bits; `__extension__` lets the compiler accept the
// non-standard type.
__extension__ using Wide = __int128;

bool even(std::int64_t unit) {
    return unit % 2 == 0;
}

} // namespace

CadencePhases::CadencePhases(std::int64_t frameTicks, std::int64_t frameParts,
                             std::span<const std::int64_t> stamps)
    : ticks_(frameTicks)
    , parts_(frameParts)
    , frame_(2 * frameTicks)
    , half_(frameParts) {
    // Each stamp keeps the phases within half a tick of it: an arc of the
    // circle. Walking round it from its zero, arcs begin and end in the
    // order of their stamps' places, turned where they pass the zero.
    std::vector<std::int64_t>& places = places_;
    places.reserve(stamps.size());
    for (const std::int64_t stamp : stamps) {
        places.push_back(phaseOf(stamp));
    }
    std::sort(places.begin(), places.end());
    std::vector<std::int64_t> begins;
    std::vector<std::int64_t> ends;
    begins.reserve(places.size());
    ends.reserve(places.size());
    // Arcs that cover unit 0 are counted before the sweep. A frame of at least two ticks makes the
    // circle at least four half-ticks long, so no arc can be counted twice here.
    int keeping = 0;
    // Each arc is [place - half_, place + half_], with its end pushed one past. Begins and ends
    // that wrap below zero come out in this loop, and those that wrap past the frame come out in
    // the next. Since `places` is sorted, both vectors end up ascending. For example, with ticks 5
    // and parts 2 (frame 10, half 2), place 8 begins at 6 and ends at 1.
    for (const std::int64_t place : places) {
        if (place >= half_) {
            begins.push_back(place - half_);
        }
        if (place + half_ + 1 >= frame_) {
            ends.push_back(place + half_ + 1 - frame_);
        }
        keeping += place <= half_ || place >= frame_ - half_ ? 1 : 0;
    }
    for (const std::int64_t place : places) {
        if (place < half_) {
            begins.push_back(place - half_ + frame_);
        }
        if (place + half_ + 1 < frame_) {
            ends.push_back(place + half_ + 1);
        }
    }
    // From the zero on, with the arcs over it already counted.
    runs_.reserve(begins.size() + ends.size() + 1);
    std::int64_t from = 0;
    std::size_t b = 0;
    std::size_t e = 0;
    while (b < begins.size() || e < ends.size()) {
        const std::int64_t at =
            e == ends.size() || (b < begins.size() && begins[b] < ends[e]) ? begins[b] : ends[e];
        if (at > from) {
            runs_.push_back({from, at - 1, keeping});
            from = at;
        }
        for (; b < begins.size() && begins[b] == at; ++b) {
            // A bound at 0 belongs to an arc already settled by the count before the sweep, so it
            // does not change `keeping`.
            keeping += at > 0 ? 1 : 0;
        }
        for (; e < ends.size() && ends[e] == at; ++e) {
            keeping -= at > 0 ? 1 : 0;
        }
    }
    if (from < frame_) {
        runs_.push_back({from, frame_ - 1, keeping});
    }
}

std::int64_t CadencePhases::phaseOf(std::int64_t stamp, std::int64_t frameTicks,
                                    std::int64_t frameParts) {
    // Most stamps' units fit 64 bits, whose division is much the quicker.
    constexpr std::int64_t kNarrow = std::int64_t{1} << 50;
    // Below 2^50 and with at most 1024 parts, 2 x parts x stamp stays under 2^61.
    if (frameParts <= 1024 && stamp < kNarrow && stamp > -kNarrow) {
        const std::int64_t frame = 2 * frameTicks;
        const std::int64_t at = 2 * frameParts * stamp % frame;
        // `%` keeps the sign of a negative stamp, so one frame is added to bring the result into
        // [0, frame_).
        return at < 0 ? at + frame : at;
    }
    const Wide frame = Wide{2} * frameTicks;
    const Wide at = Wide{2} * frameParts * stamp % frame;
    return static_cast<std::int64_t>(at < 0 ? at + frame : at);
}

std::int64_t CadencePhases::phaseOf(std::int64_t stamp) const {
    return phaseOf(stamp, ticks_, parts_);
}

template <typename Visit> void CadencePhases::visitEven(const Visit& visit) const {
    for (const Run& run : runs_) {
        // The run is trimmed inward to even ends. Run [3, 8] becomes [4, 8], and run [5, 5] is
        // skipped because 6 > 4.
        const std::int64_t from = run.first + (even(run.first) ? 0 : 1);
        const std::int64_t to = run.last - (even(run.last) ? 0 : 1);
        if (from <= to) {
            visit(from, to, run.stamps);
        }
    }
}

int CadencePhases::keeping(std::int64_t phase) const {
    // Because the runs are consecutive and ascending, the first run ending at or after `phase` is
    // the one that holds it.
    const auto run =
        std::lower_bound(runs_.begin(), runs_.end(), phase,
                         [](const Run& r, std::int64_t unit) { return r.last < unit; });
    return run != runs_.end() && run->first <= phase ? run->stamps : 0;
}

CadencePhases::Kept CadencePhases::mostKept(std::span<const std::int64_t> preferred) const {
    Kept first{0, 0};
    bool found = false;
    visitEven([&](std::int64_t from, std::int64_t, int stamps) {
        // A strict `>` keeps the earliest run among those with equal counts.
        if (!found || stamps > first.stamps) {
            first = {from, stamps};
            found = true;
        }
    });
    for (const std::int64_t phase : preferred) {
        if (keeping(phase) == first.stamps) {
            return {phase, first.stamps};
        }
    }
    return first;
}

int CadencePhases::keptByAtLeast(int many) const {
    // The even units that many keep, in order round the circle.
    std::vector<std::pair<std::int64_t, std::int64_t>> kept;
    visitEven([&](std::int64_t from, std::int64_t to, int stamps) {
        if (stamps >= many) {
            kept.emplace_back(from, to);
        }
    });
    if (kept.empty()) {
        return 0;
    }
    // Whether any of those lies within [first, last] of the circle's units.
    auto within = [&](std::int64_t first, std::int64_t last) {
        // `kept` is in circle order and its spans do not overlap, so the first span ending at or
        // after `first` is the only one to test.
        const auto span = std::lower_bound(kept.begin(), kept.end(), first,
                                           [](const std::pair<std::int64_t, std::int64_t>& k,
                                              std::int64_t unit) { return k.second < unit; });
        return span != kept.end() && span->first <= last;
    };
    int stamps = 0;
    for (const std::int64_t place : places_) {
        const std::int64_t first = place - half_;
        const std::int64_t last = place + half_;
        // An arc that passes the zero is split into its two pieces, and each piece is tested on
        // its own.
        const bool keeps = within(std::max<std::int64_t>(first, 0), std::min(last, frame_ - 1)) ||
                           (first < 0 && within(first + frame_, frame_ - 1)) ||
                           (last >= frame_ && within(0, last - frame_));
        stamps += keeps ? 1 : 0;
    }
    return stamps;
}

} // namespace vexel::media::detail
