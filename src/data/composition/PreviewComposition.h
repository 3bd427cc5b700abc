#pragma once

#include "domain/entities/UnavailableMedia.h"
#include "platform/media/AudioMix.h"
#include "platform/media/Composition.h"
#include "platform/media/VideoComposition.h"

#include <optional>
#include <vector>

namespace vexel {

// What the preview player plays: the finished composition, its video
// composition (absent without video entries) and its audio mix (absent
// without audio entries).
struct PreviewComposition {
    media::Composition composition;
    std::optional<media::VideoComposition> videoComposition;
    std::optional<media::AudioMix> audioMix;
    // The clips whose media could not be placed, and why
    // (CompositionBuilder::CompositionResult::unplacedMedia).
    std::vector<UnavailableMedia> unplacedMedia;
};

} // namespace vexel
