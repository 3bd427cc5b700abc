#include "platform/media/detail/CadencePhases.h"

#include <algorithm>
#include <utility>

namespace vexel::media::detail {

namespace {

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
    // circle, in at most two pieces where it passes the circle's zero. The
    // circle is then cut where arcs begin and end.
    std::vector<std::pair<std::int64_t, int>> edges;
    edges.reserve(4 * stamps.size());
    auto arc = [&](std::int64_t first, std::int64_t last) {
        edges.emplace_back(first, 1);
        edges.emplace_back(last + 1, -1);
    };
    for (const std::int64_t stamp : stamps) {
        const std::int64_t at = phaseOf(stamp);
        const std::int64_t first = at - half_;
        const std::int64_t last = at + half_;
        if (first < 0) {
            arc(first + frame_, frame_ - 1);
            arc(0, last);
        } else if (last >= frame_) {
            arc(first, frame_ - 1);
            arc(0, last - frame_);
        } else {
            arc(first, last);
        }
    }
    std::sort(edges.begin(), edges.end());
    std::int64_t from = 0;
    int keeping = 0;
    for (std::size_t i = 0; i < edges.size();) {
        const std::int64_t at = edges[i].first;
        if (at > from) {
            runs_.push_back({from, at - 1, keeping});
            from = at;
        }
        for (; i < edges.size() && edges[i].first == at; ++i) {
            keeping += edges[i].second;
        }
    }
    if (from < frame_) {
        runs_.push_back({from, frame_ - 1, keeping});
    }
}

std::int64_t CadencePhases::phaseOf(std::int64_t stamp, std::int64_t frameTicks,
                                    std::int64_t frameParts) {
    const Wide frame = Wide{2} * frameTicks;
    const Wide at = Wide{2} * frameParts * stamp % frame;
    return static_cast<std::int64_t>(at < 0 ? at + frame : at);
}

std::int64_t CadencePhases::phaseOf(std::int64_t stamp) const {
    return phaseOf(stamp, ticks_, parts_);
}

void CadencePhases::collect(std::int64_t first, std::int64_t last, std::int64_t shift, int& most,
                            std::vector<Span>& best) const {
    auto run = std::lower_bound(runs_.begin(), runs_.end(), first,
                                [](const Run& r, std::int64_t unit) { return r.last < unit; });
    for (; run != runs_.end() && run->first <= last; ++run) {
        std::int64_t from = std::max(run->first, first);
        std::int64_t to = std::min(run->last, last);
        from += even(from) ? 0 : 1;
        to -= even(to) ? 0 : 1;
        if (from > to || run->stamps < most) {
            continue;
        }
        if (run->stamps > most) {
            most = run->stamps;
            best.clear();
        }
        best.push_back({from + shift, to + shift});
    }
}

CadencePhases::Kept CadencePhases::mostKeptNear(std::int64_t stamp,
                                                std::span<const std::int64_t> preferred) const {
    const std::int64_t at = phaseOf(stamp);
    const std::int64_t first = at - half_;
    const std::int64_t last = at + half_;
    int most = 0;
    std::vector<Span> best;
    if (first < 0) {
        collect(first + frame_, frame_ - 1, -frame_ - at, most, best);
        collect(0, last, -at, most, best);
    } else if (last >= frame_) {
        collect(first, frame_ - 1, -at, most, best);
        collect(0, last - frame_, frame_ - at, most, best);
    } else {
        collect(first, last, -at, most, best);
    }
    auto holds = [&](std::int64_t offset) {
        return std::any_of(best.begin(), best.end(), [&](const Span& span) {
            return span.first <= offset && offset <= span.last;
        });
    };
    for (const std::int64_t phase : preferred) {
        // The phase's time nearest the stamp.
        std::int64_t offset = (phase - at) % frame_;
        offset += offset > frame_ / 2 ? -frame_ : offset <= -frame_ / 2 ? frame_ : 0;
        if (holds(offset)) {
            return {offset, most};
        }
    }
    Kept nearest{0, most};
    std::int64_t distance = -1;
    for (const Span& span : best) {
        const std::int64_t offset = std::clamp<std::int64_t>(0, span.first, span.last);
        const std::int64_t away = offset < 0 ? -offset : offset;
        if (distance < 0 || away < distance || (away == distance && offset < nearest.offset)) {
            nearest.offset = offset;
            distance = away;
        }
    }
    return nearest;
}

CadencePhases::Kept CadencePhases::mostKept(std::span<const std::int64_t> preferred) const {
    int most = 0;
    std::vector<Span> best;
    collect(0, frame_ - 1, 0, most, best);
    for (const std::int64_t phase : preferred) {
        const bool held = std::any_of(best.begin(), best.end(), [&](const Span& span) {
            return span.first <= phase && phase <= span.last;
        });
        if (held) {
            return {phase, most};
        }
    }
    return {best.empty() ? 0 : best.front().first, most};
}

} // namespace vexel::media::detail
