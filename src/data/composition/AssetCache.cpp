/*
 * Keeps one probe per path string, paired with the file stamp it was made under. load and find
 * both take a fresh stamp first, and kept compares it with the stored one under the mutex. The
 * probe itself runs without the lock, so two threads loading the same new file may each probe it;
 * the later store replaces the earlier one.
 */
#include "data/composition/AssetCache.h"

#include "platform/media/MediaError.h"

#include <cerrno>
#include <cstring>

namespace vexel {

FileStamp AssetCache::stampOf(const std::filesystem::path& path) {
    const std::optional<FileStamp> stamp = FileStamp::ofFile(path);
    if (!stamp) {
        // errno is read at once, before building the message, because the string operations below
        // may change it.
        const int error = errno;
        throw media::MediaError(media::MediaError::Kind::cannotOpen,
                                "Cannot open \"" + path.string() + "\": " + std::strerror(error));
    }
    return *stamp;
}

std::shared_ptr<const media::Asset> AssetCache::kept(const std::filesystem::path& path,
                                                     const FileStamp& stamp) {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(path.string());
    if (found == entries_.end()) {
        return nullptr;
    }
    if (found->second.stamp != stamp) {
        // A stale entry is dropped even on find, so a changed file is probed again on its next
        // load.
        entries_.erase(found);
        return nullptr;
    }
    return found->second.asset;
}

std::shared_ptr<const media::Asset> AssetCache::find(const std::filesystem::path& path) {
    try {
        return kept(path, stampOf(path));
    } catch (const media::MediaError&) {
        // find reports an unreadable file as null rather than throwing.
        return nullptr;
    }
}

std::shared_ptr<const media::Asset> AssetCache::load(const std::filesystem::path& path) {
    FileStamp stamp;
    try {
        stamp = stampOf(path);
    } catch (const media::MediaError&) {
        std::lock_guard lock(mutex_);
        // The cache lets go of the probe of a file that can no longer be looked at, then rethrows
        // the original error.
        entries_.erase(path.string());
        throw;
    }
    if (auto asset = kept(path, stamp)) {
        return asset;
    }
    // Probed outside the lock: other files may be probed at the same time.
    auto asset = std::make_shared<const media::Asset>(media::Asset::load(path));
    std::lock_guard lock(mutex_);
    entries_[path.string()] = Entry{stamp, asset};
    return asset;
}

} // namespace vexel
