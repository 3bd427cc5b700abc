/*
 * Turns a project into what the preview plays by asking the shared composition builder for its
 * preview form and moving its parts into one player item.
 */
#include "presentation/viewmodels/PreviewItemBuilder.h"

#include <utility>

namespace vexel {

PreviewItemBuilder::PreviewItemBuilder(std::shared_ptr<const CompositionBuilder> compositionBuilder)
    : compositionBuilder_(std::move(compositionBuilder)) {}

PreviewItem PreviewItemBuilder::build(const Project& project, std::stop_token stop) const {
    PreviewComposition preview = compositionBuilder_->build(project, stop);
    playback::PlayerItem item{std::move(preview.composition)};
    item.videoComposition = std::move(preview.videoComposition);
    item.audioMix = std::move(preview.audioMix);
    // The clips that could not be placed go along beside the item, so the preview can count them
    // unreadable.
    return {std::move(item), std::move(preview.unplacedMedia)};
}

} // namespace vexel
