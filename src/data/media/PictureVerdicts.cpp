#include "data/media/PictureVerdicts.h"

#include "platform/imageio/ImageSource.h"

#include <sys/stat.h>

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
    rememberLocked(file, stamp, decoded);
}

void PictureVerdicts::rememberLocked(const std::filesystem::path& file, const FileStamp& stamp,
                                     bool decoded) {
    if (verdicts_.size() >= capacity && !verdicts_.contains(file)) {
        verdicts_.clear();
    }
    verdicts_.insert_or_assign(file, Verdict{stamp, decoded});
}

std::optional<bool> PictureVerdicts::decodes(const std::filesystem::path& file,
                                             const FileStamp& stamp, std::stop_token stop) {
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            const auto found = verdicts_.find(file);
            if (found != verdicts_.end() && found->second.stamp == stamp) {
                return found->second.decoded;
            }
            if (!decoding_.contains(file)) {
                break;
            }
            // One decode of a file at a time: the one under way most likely
            // finds what this one would; when it was of the file as it stood
            // before, the loop decodes it as it stands now.
            if (!decodeEnded_.wait(lock, stop, [&] { return !decoding_.contains(file); })) {
                return std::nullopt;
            }
        }
        decoding_.emplace(file, stamp);
        ++decodeCount_;
    }
    bool decoded = false;
    try {
        const std::optional<imageio::ImageSource> source = imageio::ImageSource::open(file);
        decoded = source && source->decodes();
    } catch (...) {
        {
            const std::lock_guard lock(mutex_);
            decoding_.erase(file);
        }
        decodeEnded_.notify_all();
        throw;
    }
    {
        const std::lock_guard lock(mutex_);
        decoding_.erase(file);
        rememberLocked(file, stamp, decoded);
    }
    decodeEnded_.notify_all();
    return decoded;
}

void PictureVerdicts::carry(const std::filesystem::path& original,
                            const std::filesystem::path& copy) {
    struct stat originalInfo {};
    struct stat copyInfo {};
    if (::stat(original.c_str(), &originalInfo) != 0 || ::stat(copy.c_str(), &copyInfo) != 0 ||
        !S_ISREG(originalInfo.st_mode) || !S_ISREG(copyInfo.st_mode) ||
        originalInfo.st_size != copyInfo.st_size) {
        return;
    }
    const std::lock_guard lock(mutex_);
    const auto found = verdicts_.find(original);
    if (found == verdicts_.end() || found->second.stamp != FileStamp::of(originalInfo)) {
        return;
    }
    const bool decoded = found->second.decoded;
    rememberLocked(copy, FileStamp::of(copyInfo), decoded);
}

std::size_t PictureVerdicts::decodeCount() const {
    const std::lock_guard lock(mutex_);
    return decodeCount_;
}

} // namespace vexel
