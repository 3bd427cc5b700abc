/*
 * Keeps a track's segments in a vector ordered by composition time and edits it in place.
 * insertTimeRange checks the source range against the asset's track. It builds one segment for the
 * part the media holds and one for the rest. insertSegments then fills any gap up to the insertion
 * point, splits the segment spanning it and shifts what follows. scaleTimeRange splits at both
 * ends of a range and remaps every boundary. segment finds a time by binary search, which relies
 * on the segments staying ordered.
 */
#include "platform/media/CompositionTrack.h"

#include "platform/media/MediaError.h"

#include <algorithm>

namespace vexel::media {

namespace {

using Kind = MediaError::Kind;

// Ranges are built from two end points, so neighbouring segments share the very same boundary
// value.
MediaTimeRange between(const MediaTime& start, const MediaTime& end) {
    return {start, end - start};
}

} // namespace

CompositionTrack::CompositionTrack(int trackID, MediaType mediaType)
    : trackID_(trackID)
    , mediaType_(mediaType) {}

MediaTime CompositionTrack::end() const {
    return segments_.empty() ? MediaTime::zero() : segments_.back().target.end();
}

void CompositionTrack::insertTimeRange(const MediaTimeRange& sourceRange,
                                       std::shared_ptr<const Asset> asset, int sourceTrackID,
                                       const MediaTime& at) {
    const std::string context = "Cannot insert " + sourceRange.start.description() + " + " +
                                sourceRange.duration.description();
    if (!asset) {
        throw MediaError(Kind::invalidArgument, context + ": no asset");
    }
    // Made before the checks so that sourceTrack can look the track up in the asset; source and
    // target are set once the lengths are known.
    CompositionTrackSegment segment{asset, sourceTrackID, {}, {}};
    const AssetTrack* track = segment.sourceTrack();
    if (!track || track->mediaType != mediaType_) {
        throw MediaError(Kind::invalidArgument, context + ": \"" + asset->path.string() +
                                                    "\" has no such track " +
                                                    std::to_string(sourceTrackID));
    }
    MediaTime mediaEnd = track->timeRange.end();
    // Where the file's sound outlasts its pictures, a range that begins after
    // the last picture still lies within the file: it holds that picture, as
    // the whole clip does there.
    const bool afterLastPicture =
        mediaType_ == MediaType::video && !(sourceRange.start < mediaEnd) &&
        sourceRange.start < asset->duration && track->timeRange.duration > MediaTime::zero();
    if (sourceRange.isEmpty() || sourceRange.start < MediaTime::zero() ||
        (!(sourceRange.start < mediaEnd) && !afterLastPicture) || at < MediaTime::zero()) {
        throw MediaError(Kind::invalidArgument, context + " of \"" + asset->path.string() +
                                                    "\" (media ends at " + mediaEnd.description() +
                                                    ") at " + at.description());
    }
    // For a range of 8 s + 5 s in media ending at 10 s: min(13, 10) - 8 = 2 s exist and 3 s are
    // left. A range starting past the media's end gives a negative value, clamped to zero, so only
    // the held segment is made.
    MediaTime existing =
        max(min(sourceRange.end(), mediaEnd) - sourceRange.start, MediaTime::zero());
    std::vector<CompositionTrackSegment> inserted;
    if (existing > MediaTime::zero()) {
        segment.source = {sourceRange.start, existing};
        segment.target = {at, existing};
        inserted.push_back(segment);
    }
    if (existing < sourceRange.duration) {
        CompositionTrackSegment rest;
        rest.target = between(at + existing, at + sourceRange.duration);
        // Pictures hold their last frame for the rest, as players do: sound
        // that outlasts them, if only by its encoder's padding, would
        // otherwise end the clip on a black frame that nobody recorded, a
        // flash between two clips.
        if (mediaType_ == MediaType::video) {
            // The last millisecond of the media, or less when the existing part or the track is
            // shorter. Spread over the rest's longer target, sourceTime stretches it, so the final
            // picture stays on screen.
            const MediaTime held =
                min(MediaTime(1, 1000),
                    existing > MediaTime::zero() ? existing : track->timeRange.duration);
            rest.asset = asset;
            rest.sourceTrackID = sourceTrackID;
            rest.source = between(mediaEnd - held, mediaEnd);
        }
        // For sound the rest has no asset, which makes it an empty, silent segment.
        inserted.push_back(rest);
    }
    // Everything after `at` moves by the whole requested length, which the one or two inserted
    // segments fill exactly.
    insertSegments(std::move(inserted), at, sourceRange.duration);
}

void CompositionTrack::insertEmptyTimeRange(const MediaTimeRange& range) {
    if (range.isEmpty() || range.start < MediaTime::zero()) {
        throw MediaError(Kind::invalidArgument,
                         "Cannot insert an empty range at " + range.start.description());
    }
    CompositionTrackSegment empty;
    empty.target = range;
    insertSegments({empty}, range.start, range.duration);
}

void CompositionTrack::insertSegments(std::vector<CompositionTrackSegment> inserted,
                                      const MediaTime& at, const MediaTime& length) {
    MediaTime trackEnd = end();
    // Pads with an empty segment so that segments stay contiguous from zero; `at` then equals the
    // track's end.
    if (at > trackEnd) {
        CompositionTrackSegment gap;
        gap.target = between(trackEnd, at);
        segments_.push_back(gap);
    }
    // Gives `at` a boundary. The search then finds the first segment starting at or after it, or
    // the end of the vector when inserting at the track's end.
    splitAt(at);
    auto position = std::find_if(segments_.begin(), segments_.end(),
                                 [&](const auto& s) { return s.target.start >= at; });
    for (auto it = position; it != segments_.end(); ++it) {
        it->target.start += length;
    }
    segments_.insert(position, inserted.begin(), inserted.end());
}

void CompositionTrack::splitAt(const MediaTime& time) {
    for (auto it = segments_.begin(); it != segments_.end(); ++it) {
        // Only a segment strictly spanning the time is split; a time on a boundary or outside the
        // track changes nothing.
        if (!(it->target.start < time && time < it->target.end())) {
            continue;
        }
        CompositionTrackSegment first = *it;
        CompositionTrackSegment second = *it;
        first.target = between(it->target.start, time);
        second.target = between(time, it->target.end());
        if (!it->isEmpty()) {
            // Splitting the source where the target splits keeps both halves at the same speed: a
            // target of 0–4 s showing source 10–12 s, split at 1 s, splits the source at 10.5 s.
            MediaTime sourceSplit = it->sourceTime(time);
            first.source = between(it->source.start, sourceSplit);
            second.source = between(sourceSplit, it->source.end());
        }
        *it = first;
        // At most one segment spans a time, and the insert invalidates the iterators, so the loop
        // stops here.
        segments_.insert(it + 1, second);
        return;
    }
}

void CompositionTrack::scaleTimeRange(const MediaTimeRange& range, const MediaTime& duration) {
    if (range.isEmpty() || !(duration > MediaTime::zero())) {
        throw MediaError(Kind::invalidArgument, "Cannot scale " + range.start.description() +
                                                    " + " + range.duration.description() + " to " +
                                                    duration.description());
    }
    // After these splits no segment straddles an edge of the range, so each boundary lies before,
    // inside or after it.
    splitAt(range.start);
    splitAt(range.end());
    // Boundaries inside the range move in proportion; adjacent segments
    // compute their shared boundary alike, so no gap or overlap appears.
    auto moved = [&](const MediaTime& time) {
        if (time <= range.start) {
            return time;
        }
        if (time >= range.end()) {
            return time + (duration - range.duration);
        }
        // Scaling 2 s + 4 s to 8 s: a boundary at 3 s moves to 2 + 1 × 8 / 4 = 4 s; one at 6 s or
        // later moves 4 s later.
        return range.start + multiplyByRatio(time - range.start, duration, range.duration);
    };
    for (CompositionTrackSegment& segment : segments_) {
        MediaTime start = moved(segment.target.start);
        MediaTime end = moved(segment.target.end());
        segment.target = between(start, end);
    }
}

const CompositionTrackSegment* CompositionTrack::segment(const MediaTime& compositionTime) const {
    // The first segment starting after the time; the one before it is the last starting at or
    // before it. At the beginning, the time lies before zero.
    auto it = std::upper_bound(
        segments_.begin(), segments_.end(), compositionTime,
        [](const MediaTime& time, const auto& segment) { return time < segment.target.start; });
    if (it == segments_.begin()) {
        return nullptr;
    }
    --it;
    // Rejects times at or past the end of the last segment.
    return it->target.containsTime(compositionTime) ? &*it : nullptr;
}

} // namespace vexel::media
