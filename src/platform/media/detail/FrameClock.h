#pragma once

// The times of a stream's stamps on its asset's timeline, and back: for a video
// stream, when its pictures show. Matroska, WebM and FLV keep time in whole
// milliseconds, coarser than the frames of most rates: frame n of 30 a second
// is stored at round(n x 33.333) ms, so every third frame sits a third of a
// millisecond after its own time, and the frame showing at that time would be
// taken for the one before it, shown twice while its own never shows. Where a
// stream's pictures keep a steady cadence, a picture stored within half a tick
// of one of its times shows at that time.
//
// Which of the cadence's phases a picture keeps is judged among the pictures
// around it: a recorder's hiccup leaves one picture off the cadence, which
// keeps the time it is stored at and moves no other, nor breaks the run of
// those around it; pieces joined end to end each go on from their first
// picture's stamp, at a rate of their own; a cadence that gives way to
// pictures taken whenever they came leaves those at their stored times, as
// every picture of a truly variable rate is. Internal to the media layer.

#include "platform/media/AssetTrack.h"
#include "platform/media/MediaTime.h"
#include "platform/media/detail/CadenceSegmentation.h"
#include "platform/media/detail/FFmpeg.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vexel::media::detail {

// `ticks` of `base`, exactly.
MediaTime timeOf(std::int64_t ticks, AVRational base);

class FrameClock {
public:
    // The stream's stamps; times count from `origin` on its clock (an
    // asset's timeline start). `cadence` as cadenceOf finds it.
    FrameClock(const AVStream& stream, std::optional<FrameCadence> cadence,
               const MediaTime& origin = MediaTime::zero());

    // Whether the stream's stamps may stand off the times its pictures are
    // asked at: some rate its pictures may keep (one of a camera's, or the
    // one FFmpeg finds) gives frames of no whole number of ticks of its time
    // base, whose ticks do not divide the composition's timescale either.
    static bool standsOffPictures(const AVStream& stream);
    // The cadence that most of `stamps` (those of the stream's first
    // pictures, in any order) keep: of the rates whose pieces (read as the
    // pictures around one are, from the clock's zero) hold more than half
    // of them, the one whose reading is worth the most; of two rates one a
    // whole number of times the other, the slower unless the faster holds a
    // piece more; else one whose first piece goes on from the clock's zero,
    // then the header's rate, unless another is worth a piece more. Its origin on the phase of the
    // stamps' first piece, where that is long enough to tell, else of their longest, counted from
    // the clock's zero as encoders number frames where that is the one. Where no rate holds most,
    // the camera's rate whose pieces are worth the most of those with a piece of 8 or more: a
    // steady start that gives way to pictures taken whenever they came. Nothing when none holds:
    // the pictures are then taken whenever they came, and keep their stamps.
    static std::optional<FrameCadence> cadenceOf(const AVStream& stream,
                                                 std::vector<std::int64_t> stamps);

    // Whether times are judged among neighbours: the stream has a cadence,
    // and some rate its pictures may keep gives frames of no whole number
    // of ticks (whole ones stand where they are stored).
    bool judgesNeighbours() const { return judges_; }

    // When the picture stamped `stamp` shows, judged from the stamp alone: at
    // the cadence's time within half a tick of it, else at its own.
    MediaTime time(std::int64_t stamp) const;
    // When the picture stamped `stamp` shows, judged among `around`: the
    // stamps of the pictures around it, itself among them, `keys` those of
    // them that are key frames. The pictures are read as pieces of cadences
    // (see CadenceSegmentation): one of the stream's own cadence on its
    // known phase is told from chance by a few pictures, one at any other
    // phase or rate a camera or the stream gives (a piece joined on) by
    // more, one that begins at a key frame on its stamp exactly by fewer. A
    // piece goes on across a hiccup of a few pictures off it, which keep
    // their own times; at the first or last of `around` across single ones,
    // however few pictures lie beyond. A picture at the meeting of two
    // pieces that both hold it, where no key frame tells which, shows at
    // its own time, as one no piece holds does.
    MediaTime time(std::int64_t stamp, std::span<const std::int64_t> around,
                   std::span<const std::int64_t> keys = {}) const;
    // The earliest the picture stamped `stamp` may show, whatever its
    // neighbours: a stamp's time lies within half a tick of it.
    MediaTime earliestTime(std::int64_t stamp) const;
    // The latest stamp that may show at or before `time`: pictures show in
    // the order of their stamps.
    std::int64_t lastStampAtOrBefore(const MediaTime& time) const;
    // How many ticks `frames` frames of the cadence last, at least, up to as
    // far apart as stamps within reach lie; nothing without a cadence or
    // without neighbours to judge.
    std::optional<std::int64_t> ticksOf(int frames) const;
    // Whether the stamp is far enough in for a cadence's arithmetic: a
    // damaged file's may lie anywhere.
    static bool withinReach(std::int64_t stamp);

private:
    // A frame of a cadence in ticks, its phase where it passes through
    // whole ticks (see CadencePhases), and the inverse of its denominator
    // that finds a whole tick on any such phase.
    struct Grid {
        FrameCadence cadence;
        std::int64_t ticks = 0;
        std::int64_t parts = 1;
        std::int64_t inverseParts = 0;
        std::optional<std::int64_t> originPhase;
        // The origin's place in units of 1/(2 x parts) of a tick.
        std::int64_t originUnits = 0;
        // Frames of whole ticks: its pictures show at their stamps.
        bool whole() const { return parts == 1; }
    };
    static std::optional<Grid> gridOf(AVRational base, const FrameCadence& cadence);

    // The time of `grid`'s cadence `offset` units from `stamp`, on the phase
    // there; the stamp's own time when that does not fit.
    MediaTime timeNear(std::int64_t stamp, std::int64_t offset, const Grid& grid) const;
    MediaTime ownTime(std::int64_t stamp) const;
    // The stream's cadence, where its frames are of no whole number of ticks:
    // the one a picture judged alone keeps.
    const Grid* ownGrid() const {
        return !grids_.empty() && !grids_.front().whole() ? grids_.data() : nullptr;
    }

    AVRational base_;
    MediaTime origin_;
    // The cadences a picture judged among its neighbours may keep: the
    // stream's (whole or not) first, then each other rate its pictures may
    // keep (a piece joined on, a game recorded at 30 a second, then at 60).
    std::vector<Grid> grids_;
    // Each grid's cadence as the pictures around one are read on it.
    std::vector<CadenceSegmentation::Line> lines_;
    bool judges_ = false;
};

} // namespace vexel::media::detail
