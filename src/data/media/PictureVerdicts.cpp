/*
 * Caches, per path and file stamp, whether a still picture decoded, all under one mutex. carry()
 * records ties between a copy and its original, each tied to both files' stamps.
 * samePictureLocked() follows those ties to find every file holding the same bytes, and
 * rememberLocked() writes one verdict to all of them and then drops the ties. decodes() looks for
 * a kept verdict across that group and waits on decodeEnded_ while another thread decodes a
 * member. Otherwise it decodes outside the lock, listing the file in decoding_ so that other looks
 * wait on it.
 */
#include "data/media/PictureVerdicts.h"

#include "platform/imageio/ImageSource.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>

namespace vexel {

namespace {

// True only when a is strictly after b: {5 s, 10 ns} is later than {5 s, 3 ns}, but equal times
// give false.
bool later(const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

} // namespace

std::optional<bool> PictureVerdicts::decoded(const std::filesystem::path& file,
                                             const FileStamp& stamp) const {
    const std::lock_guard lock(mutex_);
    const auto found = verdicts_.find(file);
    // A verdict kept under an older stamp counts as none, and carried copies are not consulted
    // here, unlike in decodes().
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

void PictureVerdicts::keepLocked(const std::filesystem::path& file, const FileStamp& stamp,
                                 bool decoded) {
    // Reaching capacity with a path not yet held forgets every verdict at once; overwriting a path
    // already held never clears, and carried_ is left as it is.
    if (verdicts_.size() >= capacity && !verdicts_.contains(file)) {
        verdicts_.clear();
    }
    verdicts_.insert_or_assign(file, Verdict{stamp, decoded});
}

void PictureVerdicts::rememberLocked(const std::filesystem::path& file, const FileStamp& stamp,
                                     bool decoded) {
    const std::vector<StampedFile> same = samePictureLocked(file, stamp);
    for (const auto& [path, at] : same) {
        keepLocked(path, at, decoded);
    }
    // Each file now has its own verdict: what tied them serves no more.
    for (const auto& [path, at] : same) {
        const auto found = carried_.find(path);
        // Only a tie whose copy stamp is the state just given a verdict is dropped; a tie made for
        // another state of the copy stays.
        if (found != carried_.end() && found->second.copyStamp == at) {
            untieLocked(found);
        }
    }
}

void PictureVerdicts::tieLocked(const std::filesystem::path& copy, Carried carried) {
    // A copy has at most one original, so a new carry replaces the old tie, its reverse entry
    // included.
    if (const auto found = carried_.find(copy); found != carried_.end()) {
        untieLocked(found);
    }
    // Both maps are cleared together so that copiesOf_ stays the exact reverse of carried_, which
    // the at() lookup in samePictureLocked relies on.
    if (carried_.size() >= capacity) {
        carried_.clear();
        copiesOf_.clear();
    }
    copiesOf_.emplace(carried.original, copy);
    carried_.emplace(copy, std::move(carried));
}

void PictureVerdicts::untieLocked(std::map<std::filesystem::path, Carried>::iterator tie) {
    const auto [first, last] = copiesOf_.equal_range(tie->second.original);
    for (auto copy = first; copy != last; ++copy) {
        if (copy->second == tie->first) {
            copiesOf_.erase(copy);
            break;
        }
    }
    carried_.erase(tie);
}

std::vector<PictureVerdicts::StampedFile>
PictureVerdicts::samePictureLocked(const std::filesystem::path& file,
                                   const FileStamp& stamp) const {
    std::vector<StampedFile> same{{file, stamp}};
    const auto isIn = [&same](const std::filesystem::path& path) {
        return std::any_of(same.begin(), same.end(),
                           [&path](const StampedFile& known) { return known.first == path; });
    };
    // Copies of copies too: a project saved as another, and that as a third.
    for (std::size_t i = 0; i < same.size(); ++i) {
        // Indexes are used, and the entry is copied into `at`, because emplace_back may reallocate
        // `same` while it is walked; isIn keeps a cycle of ties from looping forever.
        const StampedFile at = same[i];
        // A tie is followed only when the stamp recorded for it matches the stamp the file was
        // reached with, so a file changed since the carry drops out of the group.
        if (const auto found = carried_.find(at.first); found != carried_.end() &&
                                                        found->second.copyStamp == at.second &&
                                                        !isIn(found->second.original)) {
            same.emplace_back(found->second.original, found->second.originalStamp);
        }
        const auto [first, last] = copiesOf_.equal_range(at.first);
        for (auto copy = first; copy != last; ++copy) {
            const Carried& carried = carried_.at(copy->second);
            if (carried.originalStamp == at.second && !isIn(copy->second)) {
                same.emplace_back(copy->second, carried.copyStamp);
            }
        }
    }
    return same;
}

bool PictureVerdicts::awaitedLocked(const std::vector<StampedFile>& same) const {
    for (std::size_t i = 0; i < same.size(); ++i) {
        const auto found = decoding_.find(same[i].first);
        // The file itself (index 0) waits on a decode of any stamp, so one path is never decoded
        // twice at once; its copies and originals count only when they are being decoded as they
        // stood when tied.
        if (found != decoding_.end() && (i == 0 || found->second == same[i].second)) {
            return true;
        }
    }
    return false;
}

std::optional<bool> PictureVerdicts::decodes(const std::filesystem::path& file,
                                             const FileStamp& stamp, std::stop_token stop) {
    std::function<void(const std::filesystem::path&)> whileDecoding;
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            const std::vector<StampedFile> same = samePictureLocked(file, stamp);
            for (const auto& [path, at] : same) {
                const auto found = verdicts_.find(path);
                // Any member's kept verdict answers, and it is written back to the whole group,
                // which also drops the ties.
                if (found != verdicts_.end() && found->second.stamp == at) {
                    const bool decoded = found->second.decoded;
                    rememberLocked(file, stamp, decoded);
                    return decoded;
                }
            }
            if (!awaitedLocked(same)) {
                break;
            }
            // One decode of a picture at a time: the one under way most
            // likely finds what this one would; when it was of the file as it
            // stood before, the loop decodes it as it stands now.
            // A copy carried meanwhile is found on the next round.
            if (!decodeEnded_.wait(lock, stop, [&] { return !awaitedLocked(same); })) {
                // The stop token wakes the wait; false means a stop was requested while a decode
                // was still awaited, so no verdict is given.
                return std::nullopt;
            }
        }
        // The file is registered and the hook copied under the lock; the decode then runs
        // unlocked, so other looks can go on or wait on it.
        decoding_.emplace(file, stamp);
        ++decodeCount_;
        whileDecoding = whileDecoding_;
    }
    bool decoded = false;
    try {
        if (whileDecoding) {
            whileDecoding(file);
        }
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
        // Unregistering and keeping the verdict in one locked step means a woken waiter finds the
        // verdict on its next round instead of starting its own decode.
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
    // Equal size is the only check on content; a missing, non-regular or differently sized file
    // ties nothing.
    if (::stat(original.c_str(), &originalInfo) != 0 || ::stat(copy.c_str(), &copyInfo) != 0 ||
        !S_ISREG(originalInfo.st_mode) || !S_ISREG(copyInfo.st_mode) ||
        originalInfo.st_size != copyInfo.st_size) {
        return;
    }
    // The copy was written after its original was read: an original whose
    // status changed after that may hold other bytes, whatever its stamp says
    // (a tool that sets the time it had back).
    if (later(originalInfo.st_ctim, copyInfo.st_mtim)) {
        return;
    }
    // Both stamps come from the stat results just compared, so the tie holds for the two files
    // exactly as they were checked.
    const FileStamp originalStamp = FileStamp::of(originalInfo);
    const FileStamp copyStamp = FileStamp::of(copyInfo);
    const std::lock_guard lock(mutex_);
    tieLocked(copy, Carried{copyStamp, original, originalStamp});
    // Known already: the copy is known as well. Otherwise whichever decode of
    // the two comes first answers for both.
    for (const auto& [path, at] : samePictureLocked(copy, copyStamp)) {
        const auto found = verdicts_.find(path);
        if (found != verdicts_.end() && found->second.stamp == at) {
            rememberLocked(copy, copyStamp, found->second.decoded);
            return;
        }
    }
}

std::size_t PictureVerdicts::decodeCount() const {
    const std::lock_guard lock(mutex_);
    return decodeCount_;
}

void PictureVerdicts::setWhileDecoding(std::function<void(const std::filesystem::path&)> hook) {
    const std::lock_guard lock(mutex_);
    // A hook set while a decode runs applies from the next decode, which copies it under the lock.
    whileDecoding_ = std::move(hook);
}

} // namespace vexel
