/*
 * Builds the banner's two texts for a failed sound: the reason inside the headline, then the
 * detail.
 */
#include "presentation/viewmodels/PlaybackMessages.h"

namespace vexel::playbackmessages {

documentmessages::FailureText soundFailed(const std::string& reason) {
    return {"The sound cannot be played: " + reason + ".",
            "The picture plays on without it. The sound is tried again at the next play or seek."};
}

} // namespace vexel::playbackmessages
