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
// How many must keep a phase of a rate other than the stream's own: a piece
// of that rate joined on, not some of the stream's own pictures that a rate
// near its own holds for a while. And how many of a stream's first pictures
// in a row must keep one phase of a camera's rate for the stream to have
// that cadence where most of them keep none: a steady start before pictures
// taken whenever they came, which are that many in a row about never.
constexpr std::size_t kSteadyRun = 2 * kShortestRun;
// How much nearer its stamps, in ticks on average, one rate's times must lie
// to be taken for another's that holds as many: rates the stream's header
// rounds (23.976 written as 22082/921) lie as near as a camera's own.
constexpr double kCloser = 1.0 / 1024;

// The rates cameras, phones and screen recorders take pictures at.
constexpr AVRational kCameraRates[] = {{24000, 1001}, {24, 1}, {25, 1}, {30000, 1001},
                                       {30, 1},       {48, 1}, {50, 1}, {60000, 1001},
                                       {60, 1},       {120, 1}};

// The rates a stream's pictures may keep: those of cameras, then what FFmpeg
// finds from the stream's timing or its header. A header's rate may be an
// average (a phone's varies, on a steady clock of its camera's) or a rounding
// of one of those (Matroska's frame length in nanoseconds makes 19001/317 of
// 60000/1001).
std::vector<AVRational> ratesToTry(const AVStream& stream) {
    std::vector<AVRational> rates(std::begin(kCameraRates), std::end(kCameraRates));
    rates.push_back(stream.r_frame_rate);
    rates.push_back(stream.avg_frame_rate);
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

FrameClock::FrameClock(const AVStream& stream, std::optional<FrameCadence> cadence,
                       const MediaTime& origin)
    : base_(stream.time_base)
    , origin_(origin) {
    if (!cadence || base_.num <= 0 || base_.den <= 0) {
        return;
    }
    auto add = [&](const FrameCadence& at) {
        std::optional<Grid> grid = gridOf(base_, at);
        if (!grid || std::any_of(grids_.begin(), grids_.end(), [&](const Grid& other) {
                return other.ticks == grid->ticks && other.parts == grid->parts;
            })) {
            return;
        }
        judges_ = judges_ || !grid->whole();
        grids_.push_back(std::move(*grid));
    };
    add(*cadence);
    if (grids_.empty()) {
        return;
    }
    const MediaTime& step = cadence->step;
    if (step.timescale() <= std::numeric_limits<std::int32_t>::max() / 2) {
        add(FrameCadence{cadence->origin, MediaTime(step.value(), 2 * step.timescale())});
    }
    ownGrids_ = grids_.size();
    // Pieces joined after the first may keep any other rate, from whatever
    // phase they begin on.
    for (const AVRational rate : ratesToTry(stream)) {
        add(FrameCadence{MediaTime::zero(), MediaTime(rate.den, rate.num)});
    }
    for (std::size_t i = ownGrids_; i < grids_.size(); ++i) {
        grids_[i].originPhase.reset();
    }
}

std::optional<FrameClock::Grid> FrameClock::gridOf(AVRational base, const FrameCadence& cadence) {
    const MediaTime& step = cadence.step;
    if (step.value() <= 0 || step.value() > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    const FrameTicks frame(step, base);
    if (!frame.countable()) {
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
    // The cadence of `rate` through `phase`, its origin on that phase.
    auto cadenceAt = [&](AVRational rate, const FrameTicks& frame, std::int64_t phase) {
        const MediaTime step(rate.den, rate.num);
        if (phase == 0) {
            return FrameCadence{MediaTime::zero(), step};
        }
        const auto onPhase = std::find_if(stamps.begin(), stamps.end(), [&](std::int64_t stamp) {
            return CadencePhases::phaseOf(stamp, frame.numerator, frame.denominator) == phase;
        });
        const std::int64_t tick =
            onPhase != stamps.end()
                ? *onPhase
                : static_cast<std::int64_t>(Wide{phase / 2} *
                                            inverseModulo(frame.denominator, frame.numerator) %
                                            frame.numerator);
        return FrameCadence{timeOf(tick, stream.time_base), step};
    };
    if (best) {
        const FrameTicks& frame = best->frame;
        const CadencePhases phases(frame.numerator, frame.denominator, stamps);
        const std::int64_t firstPhase = phases.phaseOf(stamps.front());
        const std::int64_t preferred[] = {0, firstPhase};
        return cadenceAt(best->rate, frame, phases.mostKept(preferred).phase);
    }
    // Else the longest run in a row on one phase of a camera's rate, where
    // it is long enough.
    struct Steady {
        AVRational rate;
        FrameTicks frame;
        std::int64_t phase = 0;
        int pictures = 0;
    };
    std::optional<Steady> steadiest;
    for (const AVRational rate : kCameraRates) {
        const FrameTicks frame(rate, stream.time_base);
        const std::optional<Grid> grid = gridOf(
            stream.time_base, FrameCadence{MediaTime::zero(), MediaTime(rate.den, rate.num)});
        if (!grid) {
            continue;
        }
        for (std::size_t i = 0; i < stamps.size();) {
            const Run run = longestRun(stamps[i], stamps, *grid, std::nullopt);
            if (!steadiest || run.pictures > steadiest->pictures) {
                const std::int64_t units = 2 * grid->ticks;
                const std::int64_t phase =
                    ((CadencePhases::phaseOf(stamps[i], grid->ticks, grid->parts) + run.offset) %
                         units +
                     units) %
                    units;
                steadiest = Steady{rate, frame, phase, run.pictures};
            }
            // The pictures of a long run give about the same run again.
            i += std::max<std::size_t>(1, static_cast<std::size_t>(run.pictures) / 2);
        }
    }
    if (!steadiest || steadiest->pictures < static_cast<int>(kSteadyRun)) {
        return std::nullopt;
    }
    return cadenceAt(steadiest->rate, steadiest->frame, steadiest->phase);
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
    const Grid* grid = ownGrid();
    if (!grid || !grid->originPhase || !withinReach(stamp)) {
        return ownTime(stamp);
    }
    const std::int64_t frame = 2 * grid->ticks;
    std::int64_t offset =
        (*grid->originPhase - CadencePhases::phaseOf(stamp, grid->ticks, grid->parts)) % frame;
    offset += offset > frame / 2 ? -frame : offset <= -frame / 2 ? frame : 0;
    // Within half a tick, both ends included: muxers round halves away from
    // zero.
    if (offset > grid->parts || offset < -grid->parts) {
        return ownTime(stamp);
    }
    return timeNear(stamp, offset, *grid);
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
    // How far `other` lies from the phase `offset`, in units; within half a
    // tick, both ends included, it keeps it: muxers round halves away from
    // zero.
    auto distance = [&](std::int64_t other, std::int64_t offset) {
        const std::int64_t apart = other > offset ? other - offset : offset - other;
        return std::min(apart, frame - apart);
    };
    auto keeps = [&](std::int64_t other, std::int64_t offset) {
        return distance(other, offset) <= half;
    };
    const auto self = static_cast<std::size_t>(std::lower_bound(shown.begin(), shown.end(), stamp) -
                                               shown.begin());
    const std::size_t after = self < shown.size() && shown[self] == stamp ? self + 1 : self;
    auto runOf = [&](std::int64_t offset) {
        Run run{offset, 1, std::numeric_limits<std::int64_t>::max(),
                static_cast<double>(offset < 0 ? -offset : offset)};
        auto join = [&](std::size_t i) {
            ++run.pictures;
            run.spread += static_cast<double>(distance(offsets[i], offset));
            run.apart = std::min(run.apart, shown[i] > stamp ? shown[i] - stamp : stamp - shown[i]);
        };
        // Whether the pictures from `first` on, one way, keep the phase
        // long enough in a row to carry a run of their own, or all but one
        // as many where `shown` ends with them (where the file or what is
        // read of it begins or ends).
        auto carries = [&](std::size_t first, bool back) {
            for (std::size_t k = 0; k < kShortestRun; ++k) {
                if (back ? first < k : first + k >= shown.size()) {
                    return k + 1 >= kShortestRun;
                }
                if (!keeps(offsets[back ? first - k : first + k], offset)) {
                    return false;
                }
            }
            return true;
        };
        // A single picture off the phase is passed over, and counted in the
        // run, where those beyond it carry a run: a hiccup in a steady
        // cadence, not a rate near it whose phase the pictures drift off and
        // on again.
        std::size_t first = self;
        for (std::size_t i = self; i > 0;) {
            if (keeps(offsets[i - 1], offset)) {
                join(--i);
            } else if (i > 1 && carries(i - 2, true)) {
                --i;
            } else {
                break;
            }
            first = i;
        }
        std::size_t last = after;
        for (std::size_t i = after; i < shown.size();) {
            if (keeps(offsets[i], offset)) {
                join(i++);
            } else if (carries(i + 1, false)) {
                ++i;
            } else {
                break;
            }
            last = i;
        }
        run.spread /= static_cast<double>(2 * grid.parts) * run.pictures;
        run.pictures = static_cast<int>((self - first) + (last - after)) + 1;
        run.firstStamp = first < self ? shown[first] : stamp;
        run.lastStamp = last > after ? shown[last - 1] : stamp;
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
    // the stream or the one after a key frame, the one whose times lie
    // nearer the stamps, the one nearest its own time.
    auto better = [&](const Run& a, const Run& b) {
        const bool aLong = a.pictures >= static_cast<int>(kShortestRun);
        const bool bLong = b.pictures >= static_cast<int>(kShortestRun);
        if (aLong != bLong) {
            return aLong;
        }
        if (aLong && nearer(a, b) != nearer(b, a)) {
            return nearer(a, b);
        }
        if (a.pictures != b.pictures) {
            return a.pictures > b.pictures;
        }
        if (rank(a.offset) != rank(b.offset)) {
            return rank(a.offset) < rank(b.offset);
        }
        if (closer(a, b) != closer(b, a)) {
            return closer(a, b);
        }
        return away(a.offset) < away(b.offset);
    };
    // Only phases through whole ticks, which the stamp's own place is.
    Run best{0, 0, 0, 0};
    for (std::int64_t offset = -half + (half % 2); offset <= half; offset += 2) {
        const Run run = runOf(offset);
        if (best.pictures == 0 || better(run, best)) {
            best = run;
        }
    }
    return best;
}

bool FrameClock::passedOver(std::int64_t stamp, std::span<const std::int64_t> shown,
                            std::optional<std::int64_t> newStamp) const {
    const auto self = std::lower_bound(shown.begin(), shown.end(), stamp);
    if (self == shown.begin()) {
        return false;
    }
    const std::int64_t before = *std::prev(self);
    for (std::size_t i = 0; i < ownGrids_; ++i) {
        const Run run = longestRun(before, shown, grids_[i], newStamp);
        if (run.pictures >= static_cast<int>(kShortestRun) && run.lastStamp > stamp) {
            return true;
        }
    }
    return false;
}

bool FrameClock::closer(const Run& a, const Run& b) {
    return a.spread < b.spread - kCloser;
}

MediaTime FrameClock::time(std::int64_t stamp, std::span<const std::int64_t> around,
                           std::optional<std::int64_t> newStamp) const {
    std::vector<std::int64_t> shown(around.begin(), around.end());
    std::erase_if(shown, [](std::int64_t other) { return !withinReach(other); });
    if (!judges_ || !withinReach(stamp) || shown.size() < kShortestRun) {
        return time(stamp);
    }
    std::sort(shown.begin(), shown.end());
    // Of the long runs of the rates, the one with the nearer pictures (a
    // picture where two pieces meet goes with its nearer neighbours), else
    // the one that holds more, else the stream's own cadence (or twice it);
    // of other rates, the one whose times lie nearer the stamps, else the
    // rate preferred. Near rates, 29.97 and 30 a second, hold as many for a
    // while, and a few pictures' stamps may lie nearer either by chance. A
    // run at a rate other than the stream's own is long only where a piece
    // of that rate would be: some of its pictures keep one about as often
    // by chance.
    auto isOwn = [&](const Grid& grid) {
        return static_cast<std::size_t>(&grid - grids_.data()) < ownGrids_;
    };
    auto better = [&](const Grid& grid, const Run& a, const Grid& than, const Run& b) {
        if (nearer(a, b) != nearer(b, a)) {
            return nearer(a, b);
        }
        if (a.pictures != b.pictures) {
            return a.pictures > b.pictures;
        }
        if (isOwn(grid) || isOwn(than)) {
            return isOwn(grid) && !isOwn(than);
        }
        return closer(a, b);
    };
    const Grid* held = nullptr;
    Run best;
    bool ownHolds = false;
    for (const Grid& grid : grids_) {
        const Run run = longestRun(stamp, shown, grid, newStamp);
        const std::size_t shortest = isOwn(grid) ? kShortestRun : kSteadyRun;
        ownHolds = ownHolds || (isOwn(grid) && run.pictures >= static_cast<int>(kShortestRun));
        if (run.pictures >= static_cast<int>(shortest) &&
            (!held || better(grid, run, *held, best))) {
            held = &grid;
            best = run;
        }
    }
    // A picture off the stream's own cadence that its run passes over is a
    // hiccup of it, whatever other rate it may seem to keep with some of
    // those around it; so is one that keeps no run.
    if (!held || (!ownHolds && passedOver(stamp, shown, newStamp)) || held->whole()) {
        return ownTime(stamp);
    }
    return timeNear(stamp, best.offset, *held);
}

MediaTime FrameClock::earliestTime(std::int64_t stamp) const {
    // A damaged file's stamp so far out has no cadence to stand off.
    if (!ownGrid() || !withinReach(stamp)) {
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
    if (ownGrid() && withinReach(stamp) && earliestTime(stamp + 1) <= time) {
        ++stamp;
    }
    return stamp;
}

std::optional<std::int64_t> FrameClock::ticksOf(int frames) const {
    if (!judges_) {
        return std::nullopt;
    }
    // No farther than stamps within reach lie apart: a header's rate may make
    // frames of most of the clock, whose multiples would not fit.
    const Grid& grid = grids_.front();
    return static_cast<std::int64_t>(std::min<Wide>(
        (Wide{frames} * grid.ticks + grid.parts - 1) / grid.parts, 2 * kFarthestStamp));
}

} // namespace vexel::media::detail
