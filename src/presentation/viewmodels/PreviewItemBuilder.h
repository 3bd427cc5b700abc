#pragma once

#include "data/composition/CompositionBuilder.h"
#include "domain/entities/Project.h"
#include "domain/entities/UnavailableMedia.h"
#include "platform/playback/PlayerItem.h"

#include <memory>
#include <stop_token>
#include <utility>
#include <vector>

namespace vexel {

// What the preview plays of a project, and the clips whose media could not
// be placed as they ask (CompositionBuilder::CompositionResult::unplacedMedia):
// files cut short since, which play what they still hold, and files that
// give no picture (or no sound), black (or silent) in their clips' place.
struct PreviewItem {
    // A player item alone has every clip's media placed.
    PreviewItem(playback::PlayerItem player, std::vector<UnavailableMedia> unplacedMedia = {})
        : player(std::move(player))
        , unplacedMedia(std::move(unplacedMedia)) {}

    playback::PlayerItem player;
    std::vector<UnavailableMedia> unplacedMedia;
};

// Makes what the preview plays from a project: the composition builder's
// preview form, its video composition and its audio mix, as one player item.
// Blocking; runs on any thread.
class PreviewItemBuilder {
public:
    explicit PreviewItemBuilder(std::shared_ptr<const CompositionBuilder> compositionBuilder);

    // Throws what the composition builder throws (CancellationError once
    // `stop` is requested).
    PreviewItem build(const Project& project, std::stop_token stop = {}) const;

private:
    std::shared_ptr<const CompositionBuilder> compositionBuilder_;
};

} // namespace vexel
