#pragma once

#include "data/composition/CompositionBuilder.h"
#include "domain/entities/Project.h"
#include "foundation/Uuid.h"
#include "platform/playback/PlayerItem.h"

#include <memory>
#include <stop_token>
#include <utility>
#include <vector>

namespace vexel {

// What the preview plays of a project, and the clips whose files end before
// their parts of them (cut short since they were made), which play what the
// files still hold.
struct PreviewItem {
    // A player item alone has no clip cut short.
    PreviewItem(playback::PlayerItem player, std::vector<Uuid> shortClips = {})
        : player(std::move(player))
        , shortClips(std::move(shortClips)) {}

    playback::PlayerItem player;
    std::vector<Uuid> shortClips;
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
