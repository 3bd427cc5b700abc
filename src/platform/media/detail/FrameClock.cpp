#include "platform/media/detail/FrameClock.h"

#include <algorithm>
#include <limits>

namespace vexel::media::detail {

namespace {

__extension__ using Wide = __int128;

// Rounded down, for either sign; `bottom` is positive.
Wide floorDivide(Wide top, Wide bottom) {
    Wide quotient = top / bottom;
    if (top % bottom != 0 && top < 0) {
        --quotient;
    }
    return quotient;
}

// Stamps further from the cadence's origin are left where they are: their
// arithmetic would not fit (2^50 ticks of a nanosecond clock are 13 days).
constexpr std::int64_t kFarthestStamp = std::int64_t{1} << 50;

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

// A frame at `rate` in ticks of `base`: numerator / denominator.
struct FrameTicks {
    std::int64_t numerator = 0;
    std::int64_t denominator = 1;

    FrameTicks(AVRational rate, AVRational base)
        : numerator(std::int64_t{rate.den} * base.den)
        , denominator(std::int64_t{rate.num} * base.num) {}

    bool whole() const { return numerator % denominator == 0; }
    // One shorter than two ticks leaves no room to tell its neighbours
    // apart within half a tick.
    bool distinct() const { return numerator >= 2 * denominator; }
};

} // namespace

MediaTime timeOf(std::int64_t ticks, AVRational base) {
    return MediaTime(ticks, base.den).multipliedByRatio(base.num, 1);
}

FrameClock::FrameClock(AVRational base, std::optional<FrameCadence> cadence,
                       const MediaTime& origin)
    : base_(base)
    , cadence_(base.num > 0 && base.den > 0 ? std::move(cadence) : std::nullopt)
    , origin_(origin) {}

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
                                                  const std::vector<std::int64_t>& stamps) {
    if (!standsOffPictures(stream) || stamps.empty()) {
        return std::nullopt;
    }
    std::vector<MediaTime> origins{MediaTime::zero()};
    for (const std::int64_t stamp : stamps) {
        origins.push_back(timeOf(stamp, stream.time_base));
    }
    for (const AVRational rate : ratesToTry(stream)) {
        const FrameTicks frame(rate, stream.time_base);
        if (!frame.distinct()) {
            continue;
        }
        const MediaTime step(rate.den, rate.num);
        for (const MediaTime& origin : origins) {
            const FrameClock clock(stream.time_base, FrameCadence{origin, step});
            if (std::all_of(stamps.begin(), stamps.end(), [&](std::int64_t stamp) {
                    return clock.frameNear(stamp).has_value();
                })) {
                // Frames of whole ticks stand where they are stored.
                return frame.whole() ? std::nullopt : std::optional(FrameCadence{origin, step});
            }
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> FrameClock::frameNear(std::int64_t stamp) const {
    if (!cadence_ || stamp == AV_NOPTS_VALUE || stamp > kFarthestStamp || stamp < -kFarthestStamp) {
        return std::nullopt;
    }
    const Wide bn = base_.num;
    const Wide bd = base_.den;
    const Wide av = cadence_->origin.value();
    const Wide at = cadence_->origin.timescale();
    const Wide sv = cadence_->step.value();
    const Wide st = cadence_->step.timescale();
    if (sv <= 0) {
        return std::nullopt;
    }
    // Scaled by bd x at x st: the stamp's distance from the origin, and a
    // step of the cadence.
    const Wide offset = (Wide{stamp} * bn * at - av * bd) * st;
    const Wide frame = bd * at * sv;
    const Wide number = floorDivide(2 * offset + frame, 2 * frame);
    const Wide off = offset - number * frame;
    // Within half a tick, both ends included: muxers round halves away from
    // zero.
    if (2 * (off < 0 ? -off : off) > bn * at * st) {
        return std::nullopt;
    }
    // Its time, number x step, must fit.
    const Wide limit = Wide{std::numeric_limits<std::int64_t>::max() / 4} / sv;
    if (number > limit || number < -limit) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(number);
}

MediaTime FrameClock::time(std::int64_t stamp) const {
    if (const std::optional<std::int64_t> number = frameNear(stamp)) {
        const MediaTime& step = cadence_->step;
        return cadence_->origin + MediaTime(*number * step.value(), step.timescale()) - origin_;
    }
    return timeOf(stamp, base_) - origin_;
}

std::int64_t FrameClock::stampAt(const MediaTime& time, AVRounding rounding) const {
    const MediaTime onClock = time + origin_;
    return av_rescale_q_rnd(onClock.value(), AVRational{1, onClock.timescale()}, base_, rounding);
}

std::int64_t FrameClock::lastStampAtOrBefore(const MediaTime& time) const {
    std::int64_t stamp = stampAt(time, AV_ROUND_DOWN);
    if (!cadence_) {
        return stamp;
    }
    // A picture shows within half a tick of its stamp: the stamp after the
    // time's may show at it, the time's own only after it.
    ++stamp;
    while (this->time(stamp) > time) {
        --stamp;
    }
    return stamp;
}

std::int64_t FrameClock::firstStampAtOrAfter(const MediaTime& time) const {
    std::int64_t stamp = stampAt(time, AV_ROUND_UP);
    if (!cadence_) {
        return stamp;
    }
    --stamp;
    while (this->time(stamp) < time) {
        ++stamp;
    }
    return stamp;
}

} // namespace vexel::media::detail
