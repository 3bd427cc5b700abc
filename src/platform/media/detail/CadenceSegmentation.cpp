#include "platform/media/detail/CadenceSegmentation.h"

#include "platform/media/detail/CadencePhases.h"

#include <algorithm>
#include <limits>

namespace vexel::media::detail {

namespace {

// Scores in halves of a picture: a picture held by a piece gains two, a run
// of hiccups costs four, a piece that begins off a key frame two more.
constexpr int kHeld = 2;
constexpr int kHiccup = 4;
constexpr int kOffKey = 2;
// A piece that begins at a key frame and goes on from its stamp exactly, as
// pieces joined on and encoders' first frames do, costs this much less.
constexpr int kThrough = 4;
// How many pictures in a row a hiccup may be.
constexpr std::size_t kLongestHiccup = 3;
constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::min() / 4;

// How many pictures in a row a piece goes on for, beside a hiccup at the
// window's edge.
constexpr std::size_t kSteady = 4;

// Whether picture `i` is a key frame.
bool keyAt(std::span<const char> keyed, std::size_t i) {
    return i < keyed.size() && keyed[i];
}

// One cadence at one phase: which pictures keep it, what a piece of it costs,
// and where hiccups at the window's edges cost nothing: before `startEdge`,
// from `endEdge` on.
struct Reading {
    std::size_t line;
    std::vector<char> keeps;
    int cost;
    // Which pictures lie on the phase itself, within a unit: a piece may go
    // on from their stamps exactly.
    std::vector<char> through;
    // `keeps` as bits, 64 pictures a word, to compare readings by.
    std::vector<std::uint64_t> bits;
    std::size_t startEdge = 0;
    std::size_t endEdge = 0;
};

// A piece may go on beyond the window, but a hiccup in it costs as though it
// ended there, and so do the hiccups among the first or last few pictures
// that the pieces holding those few would not go on across. Where a reading
// is kept from a window's edge by every picture but single ones off it, up
// to pictures that keep it several in a row, and no piece is joined on among
// them (no key frame lies there), those off it are its hiccups, however few
// pictures lie beyond them: at a file's end, a hiccup among the last three
// pictures keeps the last one on the cadence.
void edgesOf(Reading& reading, std::span<const char> keyed) {
    const std::vector<char>& keeps = reading.keeps;
    const std::size_t count = keeps.size();
    // From the first on: up to the first of several in a row.
    std::size_t row = 0;
    reading.startEdge = 0;
    for (std::size_t i = 0; i < count && i < 2 * kSteady + kSteady; ++i) {
        // A key frame where the reading breaks may begin another piece:
        // pictures off the reading before it may be a piece of their own
        // that the one from the key frame does not go back over.
        if (i > 0 && keyAt(keyed, i) && (!keeps[i] || !keeps[i - 1])) {
            break;
        }
        if (!keeps[i] && (i + 1 == count || !keeps[i + 1] || (i > 0 && !keeps[i - 1]))) {
            break;
        }
        row = keeps[i] ? row + 1 : 0;
        if (row == kSteady) {
            reading.startEdge = i + 1 - kSteady;
            break;
        }
    }
    // From the last back.
    row = 0;
    reading.endEdge = count;
    for (std::size_t i = count; i-- > 0 && count - i <= 2 * kSteady + kSteady;) {
        if (!keeps[i] && (i == 0 || !keeps[i - 1] || (i + 1 < count && !keeps[i + 1]))) {
            break;
        }
        row = keeps[i] ? row + 1 : 0;
        if (row == kSteady) {
            reading.endEdge = i + kSteady;
            break;
        }
    }
}

// States of a picture within a reading: held, or the k-th of a hiccup.
constexpr int kStates = 1 + static_cast<int>(kLongestHiccup);

// `to` from `from` the nearest way round a circle of `frame` units.
std::int64_t offset(std::int64_t from, std::int64_t to, std::int64_t frame) {
    std::int64_t apart = to - from;
    // Places and phases lie round one circle already, but for a few: a
    // division is the judge's costliest step.
    apart = apart < frame && apart > -frame ? apart : apart % frame;
    return apart + (apart > frame / 2 ? -frame : apart <= -frame / 2 ? frame : 0);
}

// The readings of one line worth a piece: which pictures keep each phase
// changes only where one's reach of half a tick begins or ends, so one phase
// through whole ticks (an even unit, as every stamp's own place is) between
// each two such bounds stands for all of them.
void addReadings(std::size_t index, const CadenceSegmentation::Line& line,
                 const std::vector<std::int64_t>& places, std::vector<Reading>& readings) {
    const std::int64_t frame = 2 * line.ticks;
    const std::int64_t half = line.parts;
    struct Bound {
        std::int64_t at;
        int change;
        std::size_t picture;
    };
    std::vector<Bound> bounds;
    bounds.reserve(2 * places.size());
    // Places lie round the circle, and a reach is shorter than it.
    auto round = [frame](std::int64_t at) {
        return at < 0 ? at + frame : at >= frame ? at - frame : at;
    };
    for (std::size_t i = 0; i < places.size(); ++i) {
        bounds.push_back({round(places[i] - half), 1, i});
        bounds.push_back({round(places[i] + half + 1), -1, i});
    }
    std::sort(bounds.begin(), bounds.end(),
              [](const Bound& a, const Bound& b) { return a.at < b.at; });
    // Which pictures keep the phases between two bounds, as bits, and how
    // many: those whose reach holds the first bound, then as each begins or
    // ends.
    std::vector<std::uint64_t> keeping((places.size() + 63) / 64, 0);
    int count = 0;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const std::int64_t apart = offset(places[i], bounds.front().at, frame);
        if (apart >= -half && apart <= half) {
            keeping[i / 64] |= std::uint64_t{1} << (i % 64);
            ++count;
        }
    }
    const std::size_t first = readings.size();
    for (std::size_t b = 0; b < bounds.size();) {
        const std::int64_t from = bounds[b].at;
        std::size_t next = b;
        while (next < bounds.size() && bounds[next].at == from) {
            // Those at the first bound were counted already.
            if (b > 0) {
                const Bound& bound = bounds[next];
                const std::uint64_t bit = std::uint64_t{1} << (bound.picture % 64);
                keeping[bound.picture / 64] = bound.change > 0 ? keeping[bound.picture / 64] | bit
                                                               : keeping[bound.picture / 64] & ~bit;
                count += bound.change;
            }
            ++next;
        }
        const std::int64_t to = next < bounds.size() ? bounds[next].at : bounds.front().at + frame;
        b = next;
        if (from + (from % 2) >= to) {
            continue;
        }
        const bool onOrigin =
            line.origin && (offset(from, *line.origin, frame) + frame) % frame < to - from;
        const int cost = onOrigin ? line.originCost : line.cost;
        if (kHeld * count <= cost) {
            continue;
        }
        // Those whose own place lies between the bounds: the phase may pass
        // through their stamps.
        auto through = [&](std::size_t i) {
            const std::int64_t past = offset(from, places[i], frame);
            return (past < 0 ? past + frame : past) < to - from;
        };
        const auto same =
            std::find_if(readings.begin() + static_cast<std::ptrdiff_t>(first), readings.end(),
                         [&](const Reading& other) { return other.bits == keeping; });
        if (same != readings.end()) {
            same->cost = std::min(same->cost, cost);
            for (std::size_t i = 0; i < places.size(); ++i) {
                same->through[i] = same->through[i] || through(i);
            }
            continue;
        }
        Reading reading{index, std::vector<char>(places.size()), cost,
                        std::vector<char>(places.size()), keeping};
        for (std::size_t i = 0; i < places.size(); ++i) {
            reading.keeps[i] = (keeping[i / 64] >> (i % 64)) & 1;
            reading.through[i] = through(i);
        }
        readings.push_back(std::move(reading));
    }
}

} // namespace

std::vector<std::optional<CadenceSegmentation::Held>>
CadenceSegmentation::segment(std::span<const std::int64_t> stamps, std::span<const Line> lines,
                             std::span<const char> keyed) {
    const std::size_t count = stamps.size();
    std::vector<std::optional<Held>> held(count);
    if (count == 0) {
        return held;
    }
    std::vector<std::vector<std::int64_t>> places(lines.size());
    std::vector<Reading> readings;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        for (const std::int64_t stamp : stamps) {
            places[l].push_back(CadencePhases::phaseOf(stamp, line.ticks, line.parts));
        }
        addReadings(l, line, places[l], readings);
    }
    // A reading of a line that keeps only some of the pictures another of
    // it keeps, at no less a cost, never scores more: it is left out.
    // Each line's readings lie together.
    std::vector<char> dominated(readings.size());
    for (std::size_t a = 0; a < readings.size(); ++a) {
        std::size_t from = a;
        while (from > 0 && readings[from - 1].line == readings[a].line) {
            --from;
        }
        for (std::size_t b = from;
             b < readings.size() && readings[b].line == readings[a].line && !dominated[a]; ++b) {
            if (a == b || dominated[b] || readings[b].cost > readings[a].cost) {
                continue;
            }
            bool within = true;
            for (std::size_t w = 0; w < readings[a].bits.size() && within; ++w) {
                within = (readings[a].bits[w] & ~readings[b].bits[w]) == 0;
            }
            dominated[a] = within;
        }
    }
    std::size_t kept = 0;
    for (std::size_t r = 0; r < readings.size(); ++r) {
        if (!dominated[r]) {
            if (kept != r) {
                readings[kept] = std::move(readings[r]);
            }
            ++kept;
        }
    }
    readings.resize(kept);
    const std::size_t readingCount = readings.size();
    if (readingCount == 0) {
        return held;
    }
    for (Reading& reading : readings) {
        edgesOf(reading, keyed);
    }
    // Pictures off a reading near an edge are no hiccups where a piece of
    // another reading lies there: one that keeps every picture from a key
    // frame on to the window's end (or up to one from its start), them
    // among them, and is worth a piece.
    auto keepsAll = [&](const Reading& reading, std::size_t from, std::size_t to) {
        if (kHeld * static_cast<int>(to - from) <= reading.cost) {
            return false;
        }
        for (std::size_t i = from; i < to; ++i) {
            if (!reading.keeps[i]) {
                return false;
            }
        }
        return true;
    };
    for (Reading& reading : readings) {
        for (std::size_t i = 0; i < reading.startEdge; ++i) {
            std::size_t next = i + 1;
            while (next < count && !keyAt(keyed, next)) {
                ++next;
            }
            std::size_t row = 0;
            while (row < next && reading.keeps[next - 1 - row]) {
                ++row;
            }
            if (!reading.keeps[i] && next < count && row < kSteady &&
                std::any_of(readings.begin(), readings.end(), [&](const Reading& other) {
                    return &other != &reading && keepsAll(other, 0, next);
                })) {
                reading.startEdge = 0;
            }
        }
        for (std::size_t i = reading.endEdge; i < count; ++i) {
            std::size_t key = i;
            while (key > 0 && !keyAt(keyed, key)) {
                --key;
            }
            // A reading kept several in a row from the key frame on goes
            // on there, whatever else keeps those pictures.
            std::size_t row = 0;
            while (key + row < count && reading.keeps[key + row]) {
                ++row;
            }
            if (!reading.keeps[i] && keyAt(keyed, key) && row < kSteady &&
                std::any_of(readings.begin(), readings.end(), [&](const Reading& other) {
                    return &other != &reading && keepsAll(other, key, count);
                })) {
                reading.endEdge = count;
            }
        }
    }
    // The best score of the pictures up to each, in each state of each
    // reading (index r * kStates + s) or on none (the last index), and
    // where it came from.
    const std::size_t states = readingCount * kStates + 1;
    const std::size_t none = states - 1;
    std::vector<std::int64_t> score(states, kNone);
    std::vector<std::int64_t> before(states);
    std::vector<std::size_t> from(count * states, none);
    std::vector<std::size_t> bestOf(readingCount);
    for (std::size_t r = 0; r < readingCount; ++r) {
        if (readings[r].keeps[0]) {
            score[r * kStates] = kHeld - readings[r].cost +
                                 (readings[r].through[0] && keyAt(keyed, 0) ? kThrough : 0);
        }
    }
    score[none] = 0;
    for (std::size_t i = 1; i < count; ++i) {
        before.swap(score);
        // The two best readings to come from, and the best state of each.
        std::size_t top = readingCount;
        std::size_t second = readingCount;
        for (std::size_t r = 0; r < readingCount; ++r) {
            std::size_t best = r * kStates;
            for (int s = 1; s < kStates; ++s) {
                if (before[r * kStates + static_cast<std::size_t>(s)] > before[best]) {
                    best = r * kStates + static_cast<std::size_t>(s);
                }
            }
            bestOf[r] = best;
            if (top == readingCount || before[best] > before[bestOf[top]]) {
                second = top;
                top = r;
            } else if (second == readingCount || before[best] > before[bestOf[second]]) {
                second = r;
            }
        }
        // Pieces are joined at key frames: one that begins between them
        // costs a little more, and one joined on that begins at one a
        // little less (a piece of the stream's own on its known phase is
        // told by few pictures already).
        auto keyCost = [&](const Reading& reading) {
            const Line& line = lines[reading.line];
            const bool known =
                line.origin && line.originCost < line.cost && reading.cost == line.originCost;
            return keyed.empty() ? 0 : !keyAt(keyed, i) ? kOffKey : known ? 0 : -kOffKey;
        };
        const std::span<std::size_t> came(from.data() + i * states, states);
        std::fill(score.begin(), score.end(), kNone);
        // On none: left whatever came before.
        std::size_t left = none;
        for (std::size_t r = 0; r < readingCount; ++r) {
            if (before[bestOf[r]] > before[left]) {
                left = bestOf[r];
            }
        }
        score[none] = before[left];
        came[none] = left;
        for (std::size_t r = 0; r < readingCount; ++r) {
            const std::size_t at = r * kStates;
            const Reading& reading = readings[r];
            if (reading.keeps[i]) {
                // Going on with the piece (after a hiccup, for its cost),
                // or beginning one after none or another reading's.
                std::size_t go = at;
                std::int64_t value = before[at];
                for (std::size_t s = 1; s < kStates; ++s) {
                    if (before[at + s] == kNone) {
                        continue;
                    }
                    // Hiccups among the first or last few pictures cost
                    // nothing (see edgesOf).
                    const std::size_t gap = i - s;
                    const bool edge = gap < reading.startEdge || gap >= reading.endEdge;
                    const std::int64_t resumed = before[at + s] - (edge ? 0 : kHiccup);
                    if (resumed > value) {
                        value = resumed;
                        go = at + s;
                    }
                }
                const std::size_t other = top != r ? top : second;
                std::size_t begin = none;
                if (other != readingCount && before[bestOf[other]] > before[none]) {
                    begin = bestOf[other];
                }
                const std::int64_t begun =
                    before[begin] == kNone
                        ? kNone
                        : before[begin] - reading.cost - keyCost(reading) +
                              (reading.through[i] && keyAt(keyed, i) ? kThrough : 0);
                if (begun > value) {
                    value = begun;
                    go = begin;
                }
                if (value != kNone) {
                    score[at] = value + kHeld;
                    came[at] = go;
                }
            }
            // A hiccup: the first picture off the piece after one held, or
            // the next of a few in a row.
            if (reading.keeps[i]) {
                continue;
            }
            if (before[at] != kNone) {
                score[at + 1] = before[at];
                came[at + 1] = at;
            }
            for (std::size_t s = 2; s < kStates; ++s) {
                if (before[at + s - 1] != kNone) {
                    score[at + s] = before[at + s - 1];
                    came[at + s] = at + s - 1;
                }
            }
        }
    }
    // Back from the best ending.
    std::size_t state =
        static_cast<std::size_t>(std::max_element(score.begin(), score.end()) - score.begin());
    std::vector<std::size_t> path(count);
    for (std::size_t i = count; i-- > 0;) {
        path[i] = state;
        state = i > 0 ? from[i * states + state] : none;
    }

    // Each piece: the pictures in a row on one reading, its phase the one
    // amid those its held pictures keep, or the line's known one.
    for (std::size_t i = 0; i < count;) {
        if (path[i] == none) {
            ++i;
            continue;
        }
        const std::size_t r = path[i] / kStates;
        std::size_t end = i;
        while (end < count && path[end] != none && path[end] / kStates == r) {
            ++end;
        }
        const Reading& reading = readings[r];
        const Line& line = lines[reading.line];
        const std::vector<std::int64_t>& at = places[reading.line];
        const std::int64_t frame = 2 * line.ticks;
        const std::int64_t half = line.parts;
        std::int64_t low = -half;
        std::int64_t high = half;
        std::size_t pictures = 0;
        std::optional<std::int64_t> reference;
        for (std::size_t k = i; k < end; ++k) {
            if (path[k] % kStates != 0) {
                continue;
            }
            reference = reference.value_or(at[k]);
            const std::int64_t apart = offset(*reference, at[k], frame);
            low = std::max(low, apart - half);
            high = std::min(high, apart + half);
            ++pictures;
        }
        // The line's known phase where it holds them all, else the first
        // picture's own (a piece joined on goes on from its first stamp),
        // else the whole tick's amid them.
        std::int64_t chosen = (low + high) / 2;
        chosen -= (chosen % 2 + 2) % 2;
        chosen += chosen < low ? 2 : 0;
        chosen = low <= 0 && 0 <= high ? 0 : chosen;
        if (line.origin) {
            const std::int64_t origin = offset(*reference, *line.origin, frame);
            chosen = origin >= low && origin <= high ? origin : chosen;
        }
        const Held piece{reading.line, ((*reference + chosen) % frame + frame) % frame, pictures,
                         high - low};
        for (std::size_t k = i; k < end; ++k) {
            if (path[k] % kStates == 0) {
                held[k] = piece;
            }
        }
        i = end;
    }
    // Where two pieces meet, a picture at the meeting that the other piece's
    // reading keeps as well could be either's: its stamps cannot tell, and
    // it keeps its own time. A key frame tells where the later piece
    // begins, unless the picture before it lies on the later piece's phase
    // exactly, as its first would (an encoder may place its key frame a
    // picture late).
    for (std::size_t i = 1; i < count; ++i) {
        if (path[i - 1] == none || path[i] == none || path[i - 1] / kStates == path[i] / kStates) {
            continue;
        }
        const Reading& before = readings[path[i - 1] / kStates];
        const Reading& after = readings[path[i] / kStates];
        if (held[i] && before.keeps[i] && !keyAt(keyed, i)) {
            held[i].reset();
        }
        if (held[i - 1] && after.keeps[i - 1] && (!keyAt(keyed, i) || after.through[i - 1])) {
            held[i - 1].reset();
        }
    }
    return held;
}

} // namespace vexel::media::detail
