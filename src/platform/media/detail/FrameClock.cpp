#include "platform/media/detail/FrameClock.h"

#include "platform/media/detail/CadencePhases.h"
#include "platform/media/detail/CadenceSegmentation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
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
// What a piece costs, in halves of a picture (see CadenceSegmentation): one
// of the stream's own cadence on its known phase is worth holding from
// kShortestRun pictures on, any other from kSteadyRun on.
constexpr int kOwnPieceCost = 2 * static_cast<int>(kShortestRun) - 1;
constexpr int kPieceCost = 2 * static_cast<int>(kSteadyRun) - 1;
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
    const std::size_t own = grids_.size();
    // Pieces joined after the first may keep any other rate, from whatever
    // phase they begin on.
    for (const AVRational rate : ratesToTry(stream)) {
        add(FrameCadence{MediaTime::zero(), MediaTime(rate.den, rate.num)});
    }
    for (std::size_t i = own; i < grids_.size(); ++i) {
        grids_[i].originPhase.reset();
    }
    // A piece of the stream's own cadence on the phase it is known to keep
    // is told from chance by a few pictures; any other piece, at another
    // phase or rate (joined on), by more.
    lines_.reserve(grids_.size());
    for (std::size_t i = 0; i < grids_.size(); ++i) {
        const Grid& grid = grids_[i];
        lines_.push_back({grid.ticks, grid.parts, i == 0 ? grid.originPhase : std::nullopt,
                          kPieceCost, i == 0 ? kOwnPieceCost : kPieceCost});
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
    // Each rate's reading of them: how many its pieces hold, how much that
    // reading is worth (what its pieces hold less what they cost, see
    // CadenceSegmentation), and its first and longest pieces. Pieces joined
    // on at another phase of a rate, or with hiccups, count as it; a near
    // rate holds a rate's pictures only a piece at a time, and so is worth
    // less. Of readings worth as much, the longer piece, then the one with
    // more room to spare, tells.
    struct Reading {
        AVRational rate;
        FrameTicks frame;
        std::size_t held = 0;
        double worth = 0;
        CadenceSegmentation::Held longest;
        std::optional<CadenceSegmentation::Held> first;
    };
    std::vector<Reading> most;
    std::vector<Reading> steady;
    const std::vector<AVRational> rates = ratesToTry(stream);
    for (std::size_t index = 0; index < rates.size(); ++index) {
        const AVRational rate = rates[index];
        const FrameTicks frame(rate, stream.time_base);
        const std::optional<Grid> grid = gridOf(
            stream.time_base, FrameCadence{MediaTime::zero(), MediaTime(rate.den, rate.num)});
        if (!grid) {
            continue;
        }
        // Encoders number frames from the clock's zero: a piece through it
        // is that of the stream's cadence, and a hiccup in it no other's.
        const CadenceSegmentation::Line line{grid->ticks, grid->parts, std::int64_t{0}, kPieceCost,
                                             kOwnPieceCost};
        const std::vector<std::optional<CadenceSegmentation::Held>> pieces =
            CadenceSegmentation::segment(stamps, std::span(&line, 1));
        Reading reading{rate, frame, 0, 0, {}, {}};
        std::size_t count = 0;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (!pieces[i]) {
                continue;
            }
            ++reading.held;
            if (i == 0 || !pieces[i - 1] || pieces[i - 1]->phase != pieces[i]->phase) {
                ++count;
            }
            if (pieces[i]->pictures > reading.longest.pictures) {
                reading.longest = *pieces[i];
            }
            reading.first = reading.first.value_or(*pieces[i]);
        }
        reading.worth = static_cast<double>(2 * reading.held) -
                        static_cast<double>(kPieceCost) * static_cast<double>(count);
        const bool camera = index < std::size(kCameraRates);
        if (camera && reading.longest.pictures >= kSteadyRun) {
            steady.push_back(reading);
        }
        if (2 * reading.held > stamps.size()) {
            most.push_back(reading);
        }
    }
    // A rate a whole number of times another holds every picture the slower
    // one does, on every other phase or so, and pictures taken whenever
    // they came more often: it is the stream's only where it holds a piece's
    // worth more.
    const AVRational header = stream.r_frame_rate;
    auto isHeader = [&](const Reading& reading) {
        return header.num > 0 && header.den > 0 &&
               Wide{reading.rate.num} * header.den == Wide{header.num} * reading.rate.den;
    };
    auto better = [&](const Reading& a, const Reading& b) {
        const bool aFaster = Wide{a.rate.num} * b.rate.den > Wide{b.rate.num} * a.rate.den;
        const Reading& faster = aFaster ? a : b;
        const Reading& slower = aFaster ? b : a;
        const Wide over = Wide{faster.rate.num} * slower.rate.den;
        const Wide under = Wide{slower.rate.num} * faster.rate.den;
        if (over != under && over % under == 0) {
            const bool fasterHoldsMore = faster.held >= slower.held + kSteadyRun;
            return &(fasterHoldsMore ? faster : slower) == &a;
        }
        // Encoders number frames from the clock's zero: a rate whose first
        // piece goes on from it, unless another is worth a piece more; then
        // the header's rate, unless another is worth a piece more.
        auto fromZero = [](const Reading& reading) {
            return reading.first && reading.first->phase == 0;
        };
        if (fromZero(a) != fromZero(b) &&
            std::abs(a.worth - b.worth) < static_cast<double>(2 * kSteadyRun)) {
            return fromZero(a);
        }
        if (isHeader(a) != isHeader(b) &&
            std::abs(a.worth - b.worth) < static_cast<double>(2 * kSteadyRun)) {
            return isHeader(a);
        }
        if (a.worth != b.worth) {
            return a.worth > b.worth;
        }
        if (a.longest.pictures != b.longest.pictures) {
            return a.longest.pictures > b.longest.pictures;
        }
        return Wide{a.longest.room} * b.frame.denominator >
               Wide{b.longest.room} * a.frame.denominator;
    };
    auto pick = [&](const std::vector<Reading>& readings) -> const Reading* {
        const Reading* found = nullptr;
        for (const Reading& reading : readings) {
            found = !found || better(reading, *found) ? &reading : found;
        }
        return found;
    };
    const Reading* chosen = !most.empty() ? pick(most) : pick(steady);
    if (!chosen) {
        return std::nullopt;
    }
    // The cadence through the phase of its longest piece, its origin on
    // that phase: a stamp on it, or the clock's zero.
    const FrameTicks& frame = chosen->frame;
    const std::int64_t phase = chosen->first && chosen->first->pictures >= kSteadyRun
                                   ? chosen->first->phase
                                   : chosen->longest.phase;
    const MediaTime step(chosen->rate.den, chosen->rate.num);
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

MediaTime FrameClock::time(std::int64_t stamp, std::span<const std::int64_t> around,
                           std::span<const std::int64_t> keys) const {
    std::vector<std::int64_t> shown(around.begin(), around.end());
    std::erase_if(shown, [](std::int64_t other) { return !withinReach(other); });
    if (!judges_ || !withinReach(stamp) || shown.size() < kShortestRun) {
        return time(stamp);
    }
    std::sort(shown.begin(), shown.end());
    const auto found = std::lower_bound(shown.begin(), shown.end(), stamp);
    if (found == shown.end() || *found != stamp) {
        return time(stamp);
    }
    const auto self = static_cast<std::size_t>(found - shown.begin());
    std::vector<char> keyed(shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        keyed[i] = std::binary_search(keys.begin(), keys.end(), shown[i]);
    }
    const std::optional<CadenceSegmentation::Held> held =
        CadenceSegmentation::segment(shown, lines_, keyed)[self];
    if (!held) {
        return ownTime(stamp);
    }
    const Grid& grid = grids_[held->line];
    if (grid.whole()) {
        return ownTime(stamp);
    }
    const std::int64_t frame = 2 * grid.ticks;
    std::int64_t offset =
        (held->phase - CadencePhases::phaseOf(stamp, grid.ticks, grid.parts)) % frame;
    offset += offset > frame / 2 ? -frame : offset <= -frame / 2 ? frame : 0;
    return timeNear(stamp, offset, grid);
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
