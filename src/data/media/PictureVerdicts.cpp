#include "data/media/PictureVerdicts.h"

#include <sys/stat.h>

namespace vexel {

namespace {

std::int64_t nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

PictureVerdicts::Stamp PictureVerdicts::Stamp::of(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::int64_t>(info.st_size), nanoseconds(info.st_mtim),
            nanoseconds(info.st_ctim)};
}

std::optional<bool> PictureVerdicts::decoded(const std::filesystem::path& file,
                                             const Stamp& stamp) const {
    const std::lock_guard lock(mutex_);
    const auto found = verdicts_.find(file);
    if (found == verdicts_.end() || found->second.stamp != stamp) {
        return std::nullopt;
    }
    return found->second.decoded;
}

void PictureVerdicts::remember(const std::filesystem::path& file, const Stamp& stamp,
                               bool decoded) {
    const std::lock_guard lock(mutex_);
    if (verdicts_.size() >= capacity && !verdicts_.contains(file)) {
        verdicts_.clear();
    }
    verdicts_.insert_or_assign(file, Verdict{stamp, decoded});
}

} // namespace vexel
