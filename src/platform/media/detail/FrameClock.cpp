#include "platform/media/detail/FrameClock.h"

#include "platform/media/detail/CadencePhases.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <utility>

namespace vexel::media::detail {

namespace {

__extension__ using Wide = __int128;

// Stamps further from the clock's zero are left where they are: their
// arithmetic would not fit (2^50 ticks of a nanosecond clock are 13 days).
constexpr std::int64_t kFarthestStamp = std::int64_t{1} << 50;
// A frame cut into more parts of a tick than this is counted no finer: no
// camera's rate on any container's clock comes near it.
constexpr std::int64_t kFinestParts = std::int64_t{1} << 10;
// How many pictures in a row, one after another as they show, must keep a
// phase for each of them to show on it: enough that pictures taken whenever
// they came almost never do by chance (each lies within half a tick of a
// phase one time in tens), few enough that a piece of a recording ending soon
// after a key frame, where what is read of it begins, still has as many.
constexpr std::size_t kShortestRun = 4;

// The rates a stream's pictures may keep: those cameras, phones and screen
// recorders take pictures at, then what FFmpeg finds from the stream's timing
// or its header. A header's rate may be an average (a phone's varies, on a
// steady clock of its camera's) or a rounding of one of those (Matroska's
// frame length in nanoseconds makes 19001/317 of 60000/1001).
std::vector<AVRational> ratesToTry(const AVStream& stream) {
    std::vector<AVRational> rates{
        AVRational{24000, 1001}, AVRational{24, 1},  AVRational{25, 1},   AVRational{30000, 1001},
        AVRational{30, 1},       AVRational{48, 1},  AVRational{50, 1},   AVRational{60000, 1001},
        AVRational{60, 1},       AVRational{120, 1}, stream.r_frame_rate, stream.avg_frame_rate};
    std::erase_if(rates, [](AVRational rate) { return rate.num <= 0 || rate.den <= 0; });
    return rates;
}

// A frame at `rate`, or lasting `step`, in ticks of `base`: numerator /
// denominator, in lowest terms.
struct FrameTicks {
    std::int64_t numerator = 0;
    std::int64_t denominator = 1;

    FrameTicks(AVRational rate, AVRational base)
        : FrameTicks(MediaTime(rate.den, rate.num), base) {}
    FrameTicks(const MediaTime& step, AVRational base)
        : numerator(step.value() * base.den)
        , denominator(std::int64_t{step.timescale()} * base.num) {
        const std::int64_t common = std::max<std::int64_t>(std::gcd(numerator, denominator), 1);
        numerator /= common;
        denominator /= common;
    }

    bool whole() const { return denominator == 1; }
    // One shorter than two ticks leaves no room to tell its neighbours
    // apart within half a tick.
    bool distinct() const { return numerator >= 2 * denominator; }
    bool countable() const {
        return distinct() && denominator <= kFinestParts &&
               numerator <= std::numeric_limits<std::int64_t>::max() / 8;
    }
};

// How many of a stream's first pictures must keep one phase of a rate for it
// to count: a third, so that a recording joined from pieces within them, or
// one whose frames alternate between two phases of a rate half their own (60
// a second counted at 30), still does; pictures taken whenever they came come
// nowhere near it by chance.
int keepingThreshold(std::size_t around) {
    return std::max<int>(3, static_cast<int>((around + 2) / 3));
}

// `value`'s inverse modulo `modulus`, which it has no common factor with.
std::int64_t inverseModulo(std::int64_t value, std::int64_t modulus) {
    Wide r0 = modulus;
    Wide r1 = value % modulus;
    Wide t0 = 0;
    Wide t1 = 1;
    while (r1 != 0) {
        const Wide q = r0 / r1;
        r0 = std::exchange(r1, r0 - q * r1);
        t0 = std::exchange(t1, t0 - q * t1);
    }
    return static_cast<std::int64_t>(t0 < 0 ? t0 + modulus : t0);
}

} // namespace

MediaTime timeOf(std::int64_t ticks, AVRational base) {
    return MediaTime(ticks, base.den).multipliedByRatio(base.num, 1);
}

FrameClock::FrameClock(AVRational base, std::optional<FrameCadence> cadence,
                       const MediaTime& origin)
    : base_(base)
    , origin_(origin) {
    if (!cadence || base.num <= 0 || base.den <= 0) {
        return;
    }
    grid_ = gridOf(base, *cadence);
    const MediaTime& step = cadence->step;
    if (grid_ && step.timescale() <= std::numeric_limits<std::int32_t>::max() / 2) {
        doubledGrid_ = gridOf(
            base, FrameCadence{cadence->origin, MediaTime(step.value(), 2 * step.timescale())});
    }
}

std::optional<FrameClock::Grid> FrameClock::gridOf(AVRational base, const FrameCadence& cadence) {
    const MediaTime& step = cadence.step;
    if (step.value() <= 0 || step.value() > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    const FrameTicks frame(step, base);
    if (frame.whole() || !frame.countable()) {
        return std::nullopt;
    }
    Grid grid;
    grid.cadence = cadence;
    grid.ticks = frame.numerator;
    grid.parts = frame.denominator;
    grid.inverseParts = inverseModulo(grid.parts, grid.ticks);
    // The origin in units, where it falls on one: seconds x base.den /
    // base.num ticks, 2 x parts units each.
    const MediaTime& origin = cadence.origin;
    const Wide top = Wide{2} * grid.parts * origin.value() * base.den;
    const Wide bottom = Wide{origin.timescale()} * base.num;
    if (top % bottom == 0 && top / bottom > -(Wide{1} << 62) && top / bottom < (Wide{1} << 62)) {
        grid.originUnits = static_cast<std::int64_t>(top / bottom);
        const std::int64_t frame = 2 * grid.ticks;
        const std::int64_t phase = ((grid.originUnits % frame) + frame) % frame;
        if (phase % 2 == 0) {
            grid.originPhase = phase;
        }
    }
    return grid;
}

bool FrameClock::standsOffPictures(const AVStream& stream) {
    const AVRational base = stream.time_base;
    if (stream.codecpar->codec_type != AVMEDIA_TYPE_VIDEO || base.num <= 0 || base.den <= 0) {
        return false;
    }
    // On a clock whose ticks divide the composition's timescale (90 kHz,
    // QuickTime's 600) every time a picture is asked at is a tick, at or
    // after the stamp of every picture whose own time is at or before it.
    if (base.den % (std::int64_t{MediaTime::defaultTimescale} * base.num) == 0) {
        return false;
    }
    const std::vector<AVRational> rates = ratesToTry(stream);
    return std::any_of(rates.begin(), rates.end(), [&](AVRational rate) {
        const FrameTicks frame(rate, base);
        return frame.distinct() && !frame.whole();
    });
}

std::optional<FrameCadence> FrameClock::cadenceOf(const AVStream& stream,
                                                  std::vector<std::int64_t> stamps) {
    std::erase_if(stamps, [](std::int64_t stamp) { return !withinReach(stamp); });
    std::sort(stamps.begin(), stamps.end());
    stamps.erase(std::unique(stamps.begin(), stamps.end()), stamps.end());
    if (!standsOffPictures(stream) || stamps.empty()) {
        return std::nullopt;
    }
    const int threshold = keepingThreshold(stamps.size());
    struct Held {
        AVRational rate;
        FrameTicks frame;
        int most;
    };
    std::optional<Held> best;
    for (const AVRational rate : ratesToTry(stream)) {
        const FrameTicks frame(rate, stream.time_base);
        if (!frame.countable()) {
            continue;
        }
        const CadencePhases phases(frame.numerator, frame.denominator, stamps);
        const int most = phases.mostKept().stamps;
        if (most < threshold || (best && most <= best->most)) {
            continue;
        }
        // Where one phase is kept by most, so is the cadence.
        const int keeping = 2 * static_cast<std::size_t>(most) > stamps.size()
                                ? most
                                : phases.keptByAtLeast(threshold);
        if (2 * static_cast<std::size_t>(keeping) > stamps.size()) {
            best = Held{rate, frame, most};
        }
        // No rate holds more than all of them.
        if (best && static_cast<std::size_t>(best->most) == stamps.size()) {
            break;
        }
    }
    // Frames of whole ticks stand where they are stored.
    if (!best || best->frame.whole()) {
        return std::nullopt;
    }
    const FrameTicks& frame = best->frame;
    const CadencePhases phases(frame.numerator, frame.denominator, stamps);
    const std::int64_t firstPhase = phases.phaseOf(stamps.front());
    const std::int64_t preferred[] = {0, firstPhase};
    const std::int64_t phase = phases.mostKept(preferred).phase;
    const MediaTime step(best->rate.den, best->rate.num);
    if (phase == 0) {
        return FrameCadence{MediaTime::zero(), step};
    }
    const auto onPhase = std::find_if(stamps.begin(), stamps.end(), [&](std::int64_t stamp) {
        return phases.phaseOf(stamp) == phase;
    });
    const std::int64_t tick =
        onPhase != stamps.end()
            ? *onPhase
            : static_cast<std::int64_t>(Wide{phase / 2} *
                                        inverseModulo(frame.denominator, frame.numerator) %
                                        frame.numerator);
    return FrameCadence{timeOf(tick, stream.time_base), step};
}

bool FrameClock::withinReach(std::int64_t stamp) {
    return stamp != AV_NOPTS_VALUE && stamp <= kFarthestStamp && stamp >= -kFarthestStamp;
}

MediaTime FrameClock::ownTime(std::int64_t stamp) const {
    return timeOf(stamp, base_) - origin_;
}

MediaTime FrameClock::timeNear(std::int64_t stamp, std::int64_t offset, const Grid& grid) const {
    const Wide frame = Wide{2} * grid.ticks;
    const Wide units = Wide{2} * grid.parts * stamp + offset;
    Wide phase = units % frame;
    phase += phase < 0 ? frame : 0;
    if (phase % 2 != 0) {
        return ownTime(stamp);
    }
    // The cadence's time there counts whole frames from a time of its
    // phase: the origin's, where it is that phase, so that a cadence from
    // the clock's zero lands on its own frames' times exactly; else a whole
    // tick's.
    MediaTime anchor = grid.cadence.origin;
    Wide anchorUnits = grid.originUnits;
    if (grid.originPhase != phase) {
        const std::int64_t tick = static_cast<std::int64_t>(
            Wide{static_cast<std::int64_t>(phase / 2)} * grid.inverseParts % grid.ticks);
        anchor = timeOf(tick, base_);
        anchorUnits = Wide{2} * grid.parts * tick;
    }
    const Wide frames = (units - anchorUnits) / frame;
    const MediaTime& step = grid.cadence.step;
    const Wide limit = Wide{std::numeric_limits<std::int64_t>::max() / 4} / step.value();
    if (frames > limit || frames < -limit) {
        return ownTime(stamp);
    }
    return anchor + MediaTime(static_cast<std::int64_t>(frames) * step.value(), step.timescale()) -
           origin_;
}

MediaTime FrameClock::time(std::int64_t stamp) const {
    if (!grid_ || !grid_->originPhase || !withinReach(stamp)) {
        return ownTime(stamp);
    }
    const std::int64_t frame = 2 * grid_->ticks;
    std::int64_t offset =
        (*grid_->originPhase - CadencePhases::phaseOf(stamp, grid_->ticks, grid_->parts)) % frame;
    offset += offset > frame / 2 ? -frame : offset <= -frame / 2 ? frame : 0;
    // Within half a tick, both ends included: muxers round halves away from
    // zero.
    if (offset > grid_->parts || offset < -grid_->parts) {
        return ownTime(stamp);
    }
    return timeNear(stamp, offset, *grid_);
}

FrameClock::Run FrameClock::longestRun(std::int64_t stamp, std::span<const std::int64_t> shown,
                                       const Grid& grid, std::optional<std::int64_t> newStamp) {
    std::vector<std::int64_t> preferred;
    if (grid.originPhase) {
        preferred.push_back(*grid.originPhase);
    }
    if (newStamp && withinReach(*newStamp)) {
        preferred.push_back(CadencePhases::phaseOf(*newStamp, grid.ticks, grid.parts));
    }
    const std::int64_t frame = 2 * grid.ticks;
    const std::int64_t half = grid.parts;
    const std::int64_t at = CadencePhases::phaseOf(stamp, grid.ticks, grid.parts);
    // Round the circle from the stamp's own place, nearest way.
    auto offsetTo = [&](std::int64_t phase) {
        std::int64_t offset = (phase - at) % frame;
        return offset + (offset > frame / 2 ? -frame : offset <= -frame / 2 ? frame : 0);
    };
    std::vector<std::int64_t> offsets;
    offsets.reserve(shown.size());
    for (const std::int64_t other : shown) {
        offsets.push_back(offsetTo(CadencePhases::phaseOf(other, grid.ticks, grid.parts)));
    }
    auto keeps = [&](std::int64_t other, std::int64_t offset) {
        const std::int64_t apart = other > offset ? other - offset : offset - other;
        return apart <= half || apart >= frame - half;
    };
    const auto self = static_cast<std::size_t>(std::lower_bound(shown.begin(), shown.end(), stamp) -
                                               shown.begin());
    const std::size_t after = self < shown.size() && shown[self] == stamp ? self + 1 : self;
    auto runOf = [&](std::int64_t offset) {
        Run run{offset, 1, std::numeric_limits<std::int64_t>::max()};
        std::size_t first = self;
        while (first > 0 && keeps(offsets[first - 1], offset)) {
            --first;
        }
        std::size_t last = after;
        while (last < shown.size() && keeps(offsets[last], offset)) {
            ++last;
        }
        run.pictures += static_cast<int>((self - first) + (last - after));
        if (first < self) {
            run.apart = stamp - shown[self - 1];
        }
        if (last > after) {
            run.apart = std::min(run.apart, shown[after] - stamp);
        }
        return run;
    };
    auto rank = [&](std::int64_t offset) {
        const auto preference =
            std::find_if(preferred.begin(), preferred.end(),
                         [&](std::int64_t phase) { return offsetTo(phase) == offset; });
        return preference - preferred.begin();
    };
    const auto away = [](std::int64_t offset) { return offset < 0 ? -offset : offset; };
    // Where two runs meet, a picture on both goes with the nearer pictures:
    // the cadence goes on from the first picture after a jump, and the last
    // one before it ends its own. Then the longer run, the phase known for
    // the stream or the one after a key frame, the one nearest its own time.
    auto better = [&](const Run& a, const Run& b) {
        const bool aLong = a.pictures >= static_cast<int>(kShortestRun);
        const bool bLong = b.pictures >= static_cast<int>(kShortestRun);
        if (aLong != bLong) {
            return aLong;
        }
        if (aLong && a.apart != b.apart) {
            return a.apart < b.apart;
        }
        if (a.pictures != b.pictures) {
            return a.pictures > b.pictures;
        }
        if (rank(a.offset) != rank(b.offset)) {
            return rank(a.offset) < rank(b.offset);
        }
        return away(a.offset) < away(b.offset);
    };
    // Only phases through whole ticks, which the stamp's own place is.
    Run best{0, 0, 0};
    for (std::int64_t offset = -half + (half % 2); offset <= half; offset += 2) {
        const Run run = runOf(offset);
        if (best.pictures == 0 || better(run, best)) {
            best = run;
        }
    }
    return best;
}

MediaTime FrameClock::time(std::int64_t stamp, std::span<const std::int64_t> around,
                           std::optional<std::int64_t> newStamp) const {
    std::vector<std::int64_t> shown(around.begin(), around.end());
    std::erase_if(shown, [](std::int64_t other) { return !withinReach(other); });
    if (!grid_ || !withinReach(stamp) || shown.size() < kShortestRun) {
        return time(stamp);
    }
    std::sort(shown.begin(), shown.end());
    // A cadence that doubles its rate (a game recorded at 30 a second, then
    // at 60) alternates between two of its phases, and keeps one at twice
    // the rate.
    for (const std::optional<Grid>& grid : {grid_, doubledGrid_}) {
        if (!grid) {
            continue;
        }
        const Run run = longestRun(stamp, shown, *grid, newStamp);
        if (run.pictures >= static_cast<int>(kShortestRun)) {
            return timeNear(stamp, run.offset, *grid);
        }
    }
    return ownTime(stamp);
}

MediaTime FrameClock::earliestTime(std::int64_t stamp) const {
    // A damaged file's stamp so far out has no cadence to stand off.
    if (!grid_ || !withinReach(stamp)) {
        return ownTime(stamp);
    }
    if (base_.den <= std::numeric_limits<std::int32_t>::max() / 2) {
        return timeOf(2 * stamp - 1, AVRational{base_.num, 2 * base_.den}) - origin_;
    }
    return ownTime(stamp - 1);
}

std::int64_t FrameClock::lastStampAtOrBefore(const MediaTime& time) const {
    const MediaTime onClock = time + origin_;
    std::int64_t stamp =
        av_rescale_q_rnd(onClock.value(), AVRational{1, onClock.timescale()}, base_, AV_ROUND_DOWN);
    if (grid_ && withinReach(stamp) && earliestTime(stamp + 1) <= time) {
        ++stamp;
    }
    return stamp;
}

std::optional<std::int64_t> FrameClock::ticksOf(int frames) const {
    if (!grid_) {
        return std::nullopt;
    }
    // No farther than stamps within reach lie apart: a header's rate may make
    // frames of most of the clock, whose multiples would not fit.
    return static_cast<std::int64_t>(std::min<Wide>(
        (Wide{frames} * grid_->ticks + grid_->parts - 1) / grid_->parts, 2 * kFarthestStamp));
}

} // namespace vexel::media::detail
