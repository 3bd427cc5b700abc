#pragma once

#include "data/composition/CompositionBuilder.h"
#include "platform/playback/SilentAudioSink.h"
#include "presentation/viewmodels/PreviewItemBuilder.h"
#include "presentation/viewmodels/PreviewViewModel.h"

#include <memory>

namespace vexel::bench {

// The preview's view model as the editor builds it, over the real composition
// builder (with caches of its own) and a player on a real clock without
// sound.
struct RealPreview {
    std::shared_ptr<Logger> logger = std::make_shared<NullLogger>();
    std::shared_ptr<playback::SteadyMonotonicClock> clock =
        std::make_shared<playback::SteadyMonotonicClock>();
    std::shared_ptr<const PreviewItemBuilder> items =
        std::make_shared<PreviewItemBuilder>(std::make_shared<CompositionBuilder>(logger));
    PreviewViewModel preview{3600,
                             [items = items](const Project& project, std::stop_token stop) {
                                 return items->build(project, stop);
                             },
                             timerDisplayLinks(60), logger,
                             std::make_unique<playback::Player>(
                                 clock, std::make_unique<playback::SilentAudioSink>(clock))};
};

} // namespace vexel::bench
