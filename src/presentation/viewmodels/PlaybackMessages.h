#pragma once

#include "presentation/viewmodels/DocumentMessages.h"

#include <string>

// The banner's texts for what became of the preview's playback.
namespace vexel::playbackmessages {

// "The sound cannot be played: <reason>.", the reason in the sound device's
// words; the detail says that the picture plays on, and when the sound is
// tried again.
documentmessages::FailureText soundFailed(const std::string& reason);

} // namespace vexel::playbackmessages
