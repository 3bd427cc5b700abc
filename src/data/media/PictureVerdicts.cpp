#include "data/media/PictureVerdicts.h"

namespace vexel {

std::optional<bool> PictureVerdicts::decoded(const std::filesystem::path& file,
                                             const FileStamp& stamp) const {
    const std::lock_guard lock(mutex_);
    const auto found = verdicts_.find(file);
    if (found == verdicts_.end() || found->second.stamp != stamp) {
        return std::nullopt;
    }
    return found->second.decoded;
}

void PictureVerdicts::remember(const std::filesystem::path& file, const FileStamp& stamp,
                               bool decoded) {
    const std::lock_guard lock(mutex_);
    if (verdicts_.size() >= capacity && !verdicts_.contains(file)) {
        verdicts_.clear();
    }
    verdicts_.insert_or_assign(file, Verdict{stamp, decoded});
}

} // namespace vexel
