// When the pictures of a stream on a coarse clock show, judged as its reader
// judges them, as a function of the stamps alone: thousands of stamp
// sequences such as recorders, phones, streaming tools and joining write,
// each picture's judged time against the time it was taken at.

#include "platform/media/detail/FrameClock.h"
#include "platform/media/detail/PacketLookahead.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace vexel::media;
using vexel::media::detail::FrameClock;
using vexel::media::detail::PacketLookahead;

namespace {

// Times the pictures are taken at, in ticks of 90 kHz, as recorders that time
// each picture keep them; the file's clock holds milliseconds.
constexpr std::int64_t kExactRate = 90000;
constexpr std::int64_t kExactPerTick = 90;

std::int64_t roundedDiv(std::int64_t value, std::int64_t by) {
    // Halves away from zero, as FFmpeg rescales stamps.
    return value >= 0 ? (value + by / 2) / by : -((-value + by / 2) / by);
}

struct Rate {
    int num;
    int den;
};

const Rate kRates[] = {{24000, 1001}, {24, 1}, {25, 1},       {30000, 1001}, {30, 1},
                       {48, 1},       {50, 1}, {60000, 1001}, {60, 1}};

std::string nameOf(Rate rate) {
    return rate.den == 1
               ? std::to_string(rate.num)
               : std::to_string(rate.num / 1000) + "." + std::to_string(rate.num % 1000 / 10) + "k";
}

// One picture: when it was taken, and which piece of one cadence it belongs
// to (-1: none, taken whenever it came), or that it is a hiccup of its piece.
struct Picture {
    std::int64_t exact = 0;
    std::int64_t stamp = 0;
    int piece = -1;
    bool hiccup = false;
};

struct Sequence {
    Sequence(std::string family, std::string name, Rate headerRate)
        : family(std::move(family))
        , name(std::move(name))
        , headerRate(headerRate) {}

    std::string family;
    std::string name;
    // What the stream's header gives as its rate, and its average.
    Rate headerRate{30, 1};
    Rate averageRate{0, 0};
    std::vector<Picture> pictures;
    // How many B-frames stand between references (0: none), and the key
    // frame interval.
    int bFrames = 0;
    int keyInterval = 60;
};

// Frame `k` of `rate` in ticks of 90 kHz, from zero.
std::int64_t frameTime(Rate rate, std::int64_t k) {
    return roundedDiv(k * rate.den * kExactRate, rate.num);
}

// Stamps pictures straight from their exact times.
void stampAll(Sequence& sequence) {
    for (Picture& picture : sequence.pictures) {
        picture.stamp = roundedDiv(picture.exact, kExactPerTick);
    }
}

// Appends `count` pictures of `rate` from `start` (90 kHz), as piece
// `piece`; their stamps as a file of their own would hold them, moved by
// `offsetTicks` (the concat demuxer's shift, in the file's ticks).
void appendPiece(Sequence& sequence, Rate rate, int count, std::int64_t start, int piece,
                 std::int64_t offsetTicks) {
    for (int k = 0; k < count; ++k) {
        const std::int64_t local = frameTime(rate, k);
        sequence.pictures.push_back(
            {start + local, roundedDiv(local, kExactPerTick) + offsetTicks, piece, false});
    }
}

Sequence regular(const std::string& family, Rate rate, int count) {
    Sequence sequence{family, nameOf(rate) + " x" + std::to_string(count), rate};
    appendPiece(sequence, rate, count, 0, 0, 0);
    return sequence;
}

// Moves picture `at` by `by` ticks of 90 kHz: a recorder's hiccup.
void hiccup(Sequence& sequence, std::size_t at, std::int64_t by) {
    Picture& picture = sequence.pictures[at];
    picture.exact += by;
    picture.stamp = roundedDiv(picture.exact, kExactPerTick);
    picture.hiccup = true;
}

std::vector<Sequence> singleRates() {
    std::vector<Sequence> sequences;
    for (const Rate rate : kRates) {
        for (const int count : {5, 9, 17, 31, 60, 91, 150}) {
            for (const int b : {0, 2}) {
                Sequence sequence = regular("one rate", rate, count);
                sequence.bFrames = b;
                sequence.name += " b" + std::to_string(b);
                sequences.push_back(sequence);
            }
        }
    }
    return sequences;
}

std::vector<Sequence> oneStampOff() {
    std::vector<Sequence> sequences;
    for (const Rate rate :
         {Rate{30, 1}, Rate{25, 1}, Rate{30000, 1001}, Rate{60, 1}, Rate{24000, 1001}}) {
        const int count = 45;
        for (int at = 0; at < count; ++at) {
            for (const int ms : {-20, -1, 1, 5}) {
                Sequence sequence = regular("one stamp off", rate, count);
                hiccup(sequence, static_cast<std::size_t>(at), ms * kExactPerTick);
                sequence.name += " #" + std::to_string(at) + " by " + std::to_string(ms) + "ms";
                sequence.bFrames = at % 3 == 0 ? 2 : 0;
                sequences.push_back(sequence);
            }
        }
    }
    // At the end of a longer file, where every later picture is one of the
    // last few.
    for (const int count : {90, 180}) {
        for (int back = 1; back <= 8; ++back) {
            for (const int ms : {-4, -1, 1, 4}) {
                Sequence sequence = regular("one stamp off", Rate{30, 1}, count);
                hiccup(sequence, static_cast<std::size_t>(count - back), ms * kExactPerTick);
                sequence.name += " last-" + std::to_string(back) + " by " + std::to_string(ms);
                sequences.push_back(sequence);
            }
        }
    }
    return sequences;
}

std::vector<Sequence> twoHiccups() {
    std::vector<Sequence> sequences;
    for (const Rate rate : {Rate{30, 1}, Rate{25, 1}, Rate{30000, 1001}}) {
        {
            const int count = 60;
            for (const int first : {0, 1, 2, 3, 20, 40, count - 10, count - 5}) {
                for (int apart = 1; apart <= 8; ++apart) {
                    if (first + apart >= count) {
                        continue;
                    }
                    for (const int ms : {-2, 1, 4}) {
                        Sequence sequence = regular("two hiccups", rate, count);
                        hiccup(sequence, static_cast<std::size_t>(first), ms * kExactPerTick);
                        hiccup(sequence, static_cast<std::size_t>(first + apart),
                               ms * kExactPerTick);
                        sequence.name += " #" + std::to_string(first) + "+" +
                                         std::to_string(apart) + " by " + std::to_string(ms);
                        sequences.push_back(sequence);
                    }
                }
            }
        }
    }
    return sequences;
}

// Pieces joined as the concat demuxer joins files of their own: each piece
// begins where the one before it ends, by its length (a list's "duration"
// line, in microseconds) or, without one, its last picture's end, and its
// stamps are its own file's moved by that much in whole ticks.
Sequence joined(const std::string& family, const std::vector<std::pair<Rate, int>>& pieces,
                bool durationLines) {
    Sequence sequence{family, {}, pieces.front().first};
    std::int64_t startMicros = 0;
    int piece = 0;
    for (const auto& [rate, count] : pieces) {
        sequence.name += (piece ? "+" : "") + nameOf(rate) + "x" + std::to_string(count);
        const std::int64_t start90k = roundedDiv(startMicros * 9, 100);
        appendPiece(sequence, rate, count, start90k, piece, roundedDiv(startMicros, 1000));
        if (durationLines) {
            startMicros += roundedDiv(std::int64_t{count} * rate.den * 1000000, rate.num);
        } else {
            // The piece's file lasts up to its last picture's end, as its
            // own stamps have it.
            const std::int64_t last =
                sequence.pictures.back().stamp - roundedDiv(startMicros, 1000);
            const std::int64_t frameMs = roundedDiv(std::int64_t{rate.den} * 1000, rate.num);
            startMicros += (last + frameMs) * 1000;
        }
        ++piece;
    }
    sequence.name += durationLines ? " (lengths)" : "";
    return sequence;
}

std::vector<Sequence> joins() {
    std::vector<Sequence> sequences;
    const int lengths[] = {5, 8, 12, 30, 120};
    for (const Rate a : kRates) {
        for (const Rate b : kRates) {
            for (const int na : {20, 90}) {
                for (const int nb : lengths) {
                    sequences.push_back(
                        joined("joins of two rates", {{a, na}, {b, nb}}, (na + nb) % 3 != 0));
                }
            }
        }
    }
    // A short piece between two longer ones, and one of the first rate on
    // another phase.
    for (const Rate a : {Rate{30, 1}, Rate{25, 1}, Rate{30000, 1001}, Rate{60, 1}}) {
        for (const Rate b : kRates) {
            for (const int na : {45, 90}) {
                for (const int nb : {5, 7, 8}) {
                    for (const bool lines : {true, false}) {
                        sequences.push_back(
                            joined("short piece between", {{a, na}, {b, nb}, {a, 60}}, lines));
                    }
                }
            }
        }
    }
    // Joins of near rates, or of pieces shorter than the window, early.
    for (const auto& [a, b] :
         {std::pair{Rate{30, 1}, Rate{30000, 1001}}, std::pair{Rate{30000, 1001}, Rate{30, 1}},
          std::pair{Rate{60, 1}, Rate{60000, 1001}}, std::pair{Rate{60000, 1001}, Rate{60, 1}},
          std::pair{Rate{24, 1}, Rate{24000, 1001}}}) {
        for (int na = 3; na <= 20; ++na) {
            for (const bool lines : {true, false}) {
                sequences.push_back(joined("near rates joined early", {{a, na}, {b, 90}}, lines));
            }
        }
    }
    return sequences;
}

// `steady` pictures of `rate`, then pictures taken whenever they came: each
// up to `wander` ms off the cadence.
std::vector<Sequence> steadyThenWander() {
    std::vector<Sequence> sequences;
    std::mt19937 random(89);
    for (const Rate rate : {Rate{30, 1}, Rate{60, 1}, Rate{25, 1}, Rate{30000, 1001}}) {
        for (const int steady : {4, 6, 8, 10, 12, 16, 30, 60, 100}) {
            for (const int wander : {2, 3, 5}) {
                for (const int b : {0, 2}) {
                    Sequence sequence{"steady then wander",
                                      nameOf(rate) + " steady " + std::to_string(steady) + " ±" +
                                          std::to_string(wander) + "ms b" + std::to_string(b),
                                      rate};
                    sequence.bFrames = b;
                    std::uniform_int_distribution<std::int64_t> off(-wander * kExactPerTick,
                                                                    wander * kExactPerTick);
                    for (int k = 0; k < steady + 60; ++k) {
                        Picture picture{frameTime(rate, k), 0, 0, false};
                        if (k >= steady) {
                            picture.exact += off(random);
                            picture.piece = -1;
                        }
                        sequence.pictures.push_back(picture);
                    }
                    stampAll(sequence);
                    sequences.push_back(sequence);
                }
            }
        }
    }
    return sequences;
}

// Phones and screen recorders: pictures at whatever step came, or a steady
// cadence with spans of pictures dropped.
std::vector<Sequence> variableAndDropped() {
    std::vector<Sequence> sequences;
    std::mt19937 random(1789);
    for (int n = 0; n < 60; ++n) {
        Sequence sequence{"truly variable", "random steps #" + std::to_string(n), Rate{30, 1}};
        std::uniform_int_distribution<std::int64_t> step(20 * kExactPerTick, 50 * kExactPerTick);
        std::int64_t at = 0;
        for (int k = 0; k < 90; ++k) {
            sequence.pictures.push_back({at, 0, -1, false});
            at += step(random);
        }
        sequence.bFrames = n % 2 ? 2 : 0;
        stampAll(sequence);
        sequences.push_back(sequence);
    }
    for (const Rate rate : {Rate{30, 1}, Rate{60, 1}, Rate{30000, 1001}}) {
        for (int n = 0; n < 20; ++n) {
            Sequence sequence{"dropped spans", nameOf(rate) + " #" + std::to_string(n), rate};
            std::uniform_int_distribution<int> drop(0, 9);
            for (int k = 0; k < 150; ++k) {
                // Spans of a few pictures dropped every so often.
                if (k > 5 && drop(random) == 0) {
                    k += drop(random) % 4;
                    continue;
                }
                sequence.pictures.push_back({frameTime(rate, k), 0, 0, false});
            }
            stampAll(sequence);
            sequences.push_back(sequence);
        }
    }
    return sequences;
}

// The packets of `sequence` in file order: with B-frames, each reference
// picture comes before the pictures shown before it.
std::deque<PacketLookahead::Seen> packetsOf(const Sequence& sequence) {
    const std::size_t count = sequence.pictures.size();
    // Each piece joined on begins with a key frame of its own.
    auto isKey = [&](std::size_t i) {
        return i % static_cast<std::size_t>(sequence.keyInterval) == 0 ||
               (i > 0 && sequence.pictures[i].piece != sequence.pictures[i - 1].piece &&
                sequence.pictures[i].piece >= 0);
    };
    std::vector<std::size_t> order;
    const std::size_t group = static_cast<std::size_t>(sequence.bFrames) + 1;
    for (std::size_t i = 0; i < count;) {
        const bool key = isKey(i);
        if (key || group == 1) {
            order.push_back(i++);
            continue;
        }
        std::size_t reference = std::min(i + group - 1, count - 1);
        for (std::size_t k = i + 1; k <= reference; ++k) {
            if (isKey(k)) {
                reference = k - 1;
                break;
            }
        }
        order.push_back(reference);
        for (std::size_t b = i; b < reference; ++b) {
            order.push_back(b);
        }
        i = reference + 1;
    }
    std::deque<PacketLookahead::Seen> packets;
    for (const std::size_t i : order) {
        packets.push_back({sequence.pictures[i].stamp, isKey(i)});
    }
    return packets;
}

struct StreamHolder {
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> format{
        avformat_alloc_context(), [](AVFormatContext* f) { avformat_free_context(f); }};
    AVStream* stream = nullptr;

    explicit StreamHolder(const Sequence& sequence) {
        stream = avformat_new_stream(format.get(), nullptr);
        stream->time_base = AVRational{1, 1000};
        stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
        stream->r_frame_rate = AVRational{sequence.headerRate.num, sequence.headerRate.den};
        stream->avg_frame_rate = AVRational{sequence.averageRate.num, sequence.averageRate.den};
    }
};

// Ticks of 90 kHz of a judged time.
double exactTicks(const MediaTime& time) {
    return static_cast<double>(time.value()) * kExactRate / time.timescale();
}

// Where the pictures of a piece keep a cadence of some rate (the piece's own
// or another that also holds all of them within half a tick), on which phases:
// a time on one of them is right for each of its pictures.
bool onAFittingCadence(const Sequence& sequence, int piece, double judged) {
    std::vector<double> stamps;
    for (const Picture& picture : sequence.pictures) {
        if (picture.piece == piece && !picture.hiccup) {
            stamps.push_back(static_cast<double>(picture.stamp * kExactPerTick));
        }
    }
    const double half = kExactPerTick / 2.0 + 1e-6;
    for (const Rate rate : kRates) {
        const double frame = static_cast<double>(rate.den) * kExactRate / rate.num;
        // The judged time's phase against each stamp: within half a tick of
        // every stamp's, a whole number of frames apart.
        bool fits = true;
        for (const double stamp : stamps) {
            const double frames = (stamp - judged) / frame;
            const double off = (frames - std::round(frames)) * frame;
            if (std::abs(off) > half) {
                fits = false;
                break;
            }
        }
        if (fits) {
            return true;
        }
    }
    return false;
}

// How many of a sequence's pictures were judged wrong among their neighbours
// and from their stamps alone, and how many of those right alone went wrong.
struct Judged {
    int wrong = 0;
    int wrongAlone = 0;
    int harmed = 0;
};

// Judges every picture of `sequence` as its reader does, and from its stamp
// alone.
Judged judgeSequence(const Sequence& sequence, bool verbose) {
    const StreamHolder holder(sequence);
    const std::deque<PacketLookahead::Seen> packets = packetsOf(sequence);
    // The asset finds the cadence among the first 90 packets' stamps, and
    // judges the stream's start among them.
    const std::deque<PacketLookahead::Seen> firstPackets(
        packets.begin(),
        packets.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(packets.size(), 90)));
    std::vector<std::int64_t> firstStamps;
    for (const auto& packet : firstPackets) {
        firstStamps.push_back(packet.stamp);
    }
    const FrameClock clock(*holder.stream, FrameClock::cadenceOf(*holder.stream, firstStamps));

    std::map<int, int> pieceSizes;
    for (const Picture& picture : sequence.pictures) {
        if (picture.piece >= 0 && !picture.hiccup) {
            ++pieceSizes[picture.piece];
        }
    }
    auto right = [&](std::size_t i, const MediaTime& judgedTime) {
        const Picture& picture = sequence.pictures[i];
        const double judged = exactTicks(judgedTime);
        const double exact = static_cast<double>(picture.exact);
        const double stamped = static_cast<double>(picture.stamp * kExactPerTick);
        // On a cadence that holds all of a piece, within half a tick of the
        // stamp: the stamps cannot tell such a picture from one of the piece.
        auto onPiece = [&](int piece) {
            return piece >= 0 && pieceSizes[piece] >= 8 &&
                   std::abs(judged - stamped) <= kExactPerTick / 2.0 + 1e-6 &&
                   onAFittingCadence(sequence, piece, judged);
        };
        if (picture.piece >= 0 && !picture.hiccup && pieceSizes[picture.piece] >= 8) {
            return std::abs(judged - exact) <= 1.0 || onPiece(picture.piece);
        }
        // A hiccup, a picture taken whenever it came, or one of a piece too
        // short to tell: near its own time, or indistinguishable from the
        // piece next to it.
        return std::abs(judged - exact) <=
                   std::max(kExactPerTick / 2.0, std::abs(stamped - exact)) + 1e-6 ||
               onPiece(picture.piece) || (i > 0 && onPiece(sequence.pictures[i - 1].piece)) ||
               (i + 1 < sequence.pictures.size() && onPiece(sequence.pictures[i + 1].piece));
    };
    Judged judged;
    auto check = [&](std::size_t i, const MediaTime& amongNeighbours, const MediaTime& alone,
                     const char* what) {
        const bool rightAmong = right(i, amongNeighbours);
        const bool rightAlone = right(i, alone);
        judged.wrong += rightAmong ? 0 : 1;
        judged.wrongAlone += rightAlone ? 0 : 1;
        judged.harmed += rightAlone && !rightAmong ? 1 : 0;
        if (!rightAmong && verbose) {
            const Picture& picture = sequence.pictures[i];
            std::cout << "  " << sequence.family << " / " << sequence.name << ": " << what << " #"
                      << i << " stamp " << picture.stamp << " exact "
                      << static_cast<double>(picture.exact) / kExactPerTick << " judged "
                      << exactTicks(amongNeighbours) / kExactPerTick
                      << (rightAlone ? " (right alone)" : "") << "\n";
        }
    };
    for (std::size_t i = 0; i < sequence.pictures.size(); ++i) {
        const std::int64_t stamp = sequence.pictures[i].stamp;
        check(i, PacketLookahead::timeAmongRead(clock, packets, true, stamp), clock.time(stamp),
              "picture");
    }
    // The stream's start, where its first picture shows.
    const std::int64_t first = sequence.pictures.front().stamp;
    check(0, PacketLookahead::firstTime(clock, firstPackets, first), clock.time(first), "start");
    return judged;
}

} // namespace

// Every picture of a piece of 8 or more on one cadence shows at its own time,
// or at that of another cadence that holds the whole piece as well; every
// other picture within its stamp's rounding of its own time. A picture whose
// time its stamp alone gives right is never judged wrong among neighbours,
// and where the judge cannot tell (near rates joined, a short piece among
// pieces of a rate it fits), no family is judged worse than stamps alone.
TEST(FrameClock, EachPictureShowsAtItsCadencesTimeOrWithinItsStampsRounding) {
    std::vector<Sequence> all;
    for (auto family :
         {singleRates, oneStampOff, twoHiccups, joins, steadyThenWander, variableAndDropped}) {
        std::vector<Sequence> some = family();
        all.insert(all.end(), some.begin(), some.end());
    }
    // Families the judge places every picture of: each wrong one is named.
    const std::set<std::string> exact{"one rate", "one stamp off", "two hiccups", "truly variable",
                                      "dropped spans"};
    struct Outcome {
        int sequences = 0;
        int pictures = 0;
        Judged judged;
    };
    std::map<std::string, Outcome> outcomes;
    // Under the sanitizers, which run each judgement several times slower,
    // every third sequence of each family.
#if defined(__SANITIZE_ADDRESS__)
    const std::size_t every = 3;
#else
    const std::size_t every = 1;
#endif
    for (std::size_t index = 0; index < all.size(); index += every) {
        const Sequence& sequence = all[index];
        Outcome& outcome = outcomes[sequence.family];
        const Judged judged = judgeSequence(sequence, exact.contains(sequence.family));
        ++outcome.sequences;
        outcome.pictures += static_cast<int>(sequence.pictures.size());
        outcome.judged.wrong += judged.wrong;
        outcome.judged.wrongAlone += judged.wrongAlone;
        outcome.judged.harmed += judged.harmed;
    }
    for (const auto& [family, outcome] : outcomes) {
        std::cout << family << ": " << outcome.sequences << " sequences, " << outcome.pictures
                  << " pictures, wrong " << outcome.judged.wrong << " (stamps alone "
                  << outcome.judged.wrongAlone << "), right alone but not among neighbours "
                  << outcome.judged.harmed << "\n";
        EXPECT_LE(outcome.judged.wrong, outcome.judged.wrongAlone) << family;
    }
    for (const std::string& family : exact) {
        EXPECT_EQ(outcomes[family].judged.wrong, 0) << family;
    }
    EXPECT_EQ(outcomes.size(), 9u);
}
