#pragma once

#include "domain/entities/Clip.h"
#include "platform/media/MediaTime.h"
#include "platform/media/MediaTimeRange.h"

namespace vexel {

// Where one clip's media goes in the composition, and which part of its
// source: `source` is laid down at `insertTime` and, when the clip plays at
// another speed, squeezed or stretched to `duration`.
//
// Times are on the composition's 1/600 s grid, but the clip's ends are
// rounded, never its length: two clips that touch on the timeline touch in
// the composition, wherever a hand or a ruler click put the cut. And the
// source follows the timeline through the rounding: the source time played
// at a grid time is the one the clip maps that time to, so the pieces of a
// clip split anywhere lay its source down end to end, as the whole clip does.
struct ClipPlacement {
    media::MediaTime start;
    media::MediaTime duration;
    media::MediaTime insertTime;
    media::MediaTimeRange source;
    bool scaled = false;

    media::MediaTime end() const { return start + duration; }
    media::MediaTime insertEnd() const { return insertTime + duration; }

    // The clip placed `dissolveOffset` earlier than its timeline start (no
    // earlier than zero). Throws std::invalid_argument or
    // std::overflow_error for times that are no times (not finite, out of
    // range).
    static ClipPlacement of(const Clip& clip,
                            const media::MediaTime& dissolveOffset = media::MediaTime::zero());
};

} // namespace vexel
