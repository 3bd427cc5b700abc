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
    // pictures, in any order) keep: of those rates at which most of them keep
    // one phase or a few, the first at which one phase holds as many as any;
    // its origin on that phase, counted from the clock's zero as encoders
    // number frames where that is the one. Where no rate holds most, the
    // camera's rate at which most of them in a row keep one phase, where
    // they are many (a steady start that gives way to pictures taken
    // whenever they came). Nothing when none holds: the pictures are then
    // taken whenever they came, and keep their stamps.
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
    // stamps of the pictures around it, itself among them. It shows at the
    // time within half a tick of it of the phase that it and the pictures
    // next to it keep, where they are several in a row at the cadence's
    // rate or twice it, or more at any other rate a camera or the stream
    // gives (a piece joined on): of such runs, the one with the nearer
    // pictures, else the longer, else the stream's own, else the one whose
    // times lie nearer its pictures' stamps. A run goes on across a single
    // picture off it (a hiccup, which keeps its own time) to those beyond,
    // where they keep it several in a row, or all but one as many up to the
    // first or last of `around`. Else the picture shows at its own time.
    // `newStamp`: a stamp after which the cadence may have gone on from
    // itself (a key frame's), whose phase is taken where it holds as many.
    MediaTime time(std::int64_t stamp, std::span<const std::int64_t> around,
                   std::optional<std::int64_t> newStamp) const;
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

    // Of the phases `stamp` keeps (offsets in units from it, see
    // CadencePhases), the one kept by pictures in a row through it among
    // `shown` (in order), across single pictures off it: by the nearest of
    // them where several such runs are long, else the longest; of as many,
    // the grid origin's phase or the one through `newStamp`, else the one
    // nearest the stamp's own time.
    struct Run {
        std::int64_t offset = 0;
        // From its first picture to its last, those passed over included.
        int pictures = 0;
        // Ticks to the nearest other picture that keeps it.
        std::int64_t apart = 0;
        // How far the stamps of the pictures that keep it lie from its
        // times, on average, in ticks.
        double spread = 0;
        // The stamps of its first and last pictures.
        std::int64_t firstStamp = 0;
        std::int64_t lastStamp = 0;
    };
    static Run longestRun(std::int64_t stamp, std::span<const std::int64_t> shown, const Grid& grid,
                          std::optional<std::int64_t> newStamp);
    // Whether the nearest picture of `a` is nearer than that of `b`, by more
    // than the tick each stamp is rounded to.
    static bool nearer(const Run& a, const Run& b) { return a.apart + 1 < b.apart; }
    // Whether a run of the stream's own cadence among `shown` passes over
    // the picture stamped `stamp`, which keeps none of it.
    bool passedOver(std::int64_t stamp, std::span<const std::int64_t> shown,
                    std::optional<std::int64_t> newStamp) const;
    // Whether the times of `a` lie nearer its stamps than those of `b` do
    // theirs, by more than rates rounded alike differ.
    static bool closer(const Run& a, const Run& b);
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
    // stream's (whole or not), at twice its rate (a game recorded at 30 a
    // second, then at 60, keeps one phase of 60 where it keeps two of 30),
    // then at each other rate its pictures may keep, in that order of
    // preference.
    std::vector<Grid> grids_;
    // How many of them are the stream's own (and at twice its rate).
    std::size_t ownGrids_ = 0;
    bool judges_ = false;
};

} // namespace vexel::media::detail
