#pragma once

#include "domain/entities/UnavailableMedia.h"
#include "foundation/Uuid.h"
#include "platform/media/AudioMix.h"
#include "platform/media/Composition.h"
#include "platform/media/VideoComposition.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace vexel {

// What the export reads: the finished composition, its export video
// composition, overlays included (absent without video entries), and its
// audio mix (absent without audio entries), and the clip each composition
// track plays, to name the one whose reading failed.
struct ExportComposition {
    media::Composition composition;
    std::optional<media::VideoComposition> videoComposition;
    std::optional<media::AudioMix> audioMix;
    std::map<std::int32_t, Uuid> clipsByTrack;
    // The clips whose media could not be placed, and why
    // (CompositionBuilder::CompositionResult::unplacedMedia).
    std::vector<UnavailableMedia> unplacedMedia;
};

} // namespace vexel
