#include "presentation/viewmodels/MissingMediaReporter.h"

#include "presentation/viewmodels/DocumentMessages.h"

#include <utility>

namespace vexel {

MissingMediaReporter::MissingMediaReporter(ErrorBannerViewModel& banner,
                                           std::shared_ptr<const Clock> clock)
    : banner_(&banner)
    , clock_(std::move(clock)) {}

std::vector<UnavailableMedia> MissingMediaReporter::looked(const MediaReadability& media) {
    std::vector<UnavailableMedia> lost;
    // Only the clips of the project on show are kept: a clip back after it
    // went (an undo) is what this look finds it.
    std::unordered_set<Uuid> unreadable;
    for (const UnavailableMedia& clip : media.unreadable) {
        unreadable.insert(clip.clipId);
        // The opening of a project finds its files there or not; that a
        // file gives no picture (a photo, or a movie replaced by a sound)
        // or no sound (a tone replaced by a text), or ends before its clip's
        // part, only a look tells.
        const bool onlyALookTells = clip.reason == UnavailableMedia::Reason::undecodable ||
                                    clip.reason == UnavailableMedia::Reason::undecodableSound ||
                                    clip.reason == UnavailableMedia::Reason::tooShort;
        if (readable_.contains(clip.clipId) ||
            (onlyALookTells && !unreadable_.contains(clip.clipId))) {
            lost.push_back(clip);
        }
    }
    unreadable_ = std::move(unreadable);
    readable_ = std::unordered_set<Uuid>(media.readable.begin(), media.readable.end());
    name(lost);
    return lost;
}

void MissingMediaReporter::exportRefused(const std::vector<UnavailableMedia>& clips) {
    std::vector<UnavailableMedia> unknown;
    for (const UnavailableMedia& clip : clips) {
        readable_.erase(clip.clipId);
        if (unreadable_.insert(clip.clipId).second) {
            unknown.push_back(clip);
        }
    }
    name(unknown);
}

void MissingMediaReporter::forget() {
    readable_.clear();
    unreadable_.clear();
}

void MissingMediaReporter::name(const std::vector<UnavailableMedia>& clips) {
    if (clips.empty() || !banner_) {
        return;
    }
    documentmessages::FailureText text = documentmessages::mediaLost(clips);
    banner_->pushError(AppError::make(ErrorCategory::fileImport, std::move(text.message),
                                      clock_->now(), std::move(text.detail)));
}

} // namespace vexel
