/*
 * Keeps pictures by key under one mutex. picture() publishes a shared_future in the map before
 * making the picture, so that concurrent callers for the same key wait on it. beginFrame and each
 * picture that is kept trigger releaseFar, which trims the cache back toward its byte limit.
 */
#include "data/composition/PictureCache.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

namespace vexel {

PictureCache::PictureCache(std::size_t byteLimit, std::uint64_t nearFrames)
    : byteLimit_(byteLimit)
    , nearFrames_(nearFrames) {}

std::uint64_t PictureCache::beginFrame() {
    std::lock_guard lock(lock_);
    // frames_ starts at 0, so the first frame is numbered 1.
    const std::uint64_t frame = ++frames_;
    releaseFar();
    return frame;
}

media::PixelBuffer PictureCache::picture(const std::string& key, std::uint64_t frame,
                                         const std::function<media::PixelBuffer()>& make) {
    // Only the frame that makes the picture has a promise to keep: a hit
    // costs no allocation.
    std::optional<std::promise<media::PixelBuffer>> promise;
    std::shared_future<media::PixelBuffer> pending;
    {
        std::lock_guard lock(lock_);
        auto [slot, added] = slots_.try_emplace(key);
        // max keeps the newest use when frames ask out of order.
        slot->second.lastUse = std::max(slot->second.lastUse, frame);
        if (added) {
            promise.emplace();
            slot->second.picture = promise->get_future().share();
        } else {
            pending = slot->second.picture;
        }
    }
    if (!promise) {
        return pending.get();
    }
    // Made outside the lock, so that frames with other pictures go on.
    media::PixelBuffer made;
    try {
        made = make();
    } catch (...) {
        {
            std::lock_guard lock(lock_);
            // The slot is erased before the exception is set, so a later request makes the picture
            // afresh while current waiters receive the exception.
            slots_.erase(key);
        }
        promise->set_exception(std::current_exception());
        throw;
    }
    {
        std::lock_guard lock(lock_);
        // Still there: a slot being made never leaves but here.
        const auto slot = slots_.find(key);
        // A null picture is not kept; waiters still receive it through the promise.
        if (made.isNull()) {
            slots_.erase(slot);
        } else {
            slot->second.bytes = made.byteCount();
            bytes_ += slot->second.bytes;
            peakBytes_ = std::max(peakBytes_, bytes_);
            releaseFar();
        }
    }
    promise->set_value(made);
    return made;
}

std::size_t PictureCache::byteCount() const {
    std::lock_guard lock(lock_);
    return bytes_;
}

std::size_t PictureCache::peakByteCount() const {
    std::lock_guard lock(lock_);
    return peakBytes_;
}

void PictureCache::releaseFar() {
    if (bytes_ <= byteLimit_) {
        return;
    }
    using Position = decltype(slots_)::iterator;
    std::vector<Position> far;
    for (auto slot = slots_.begin(); slot != slots_.end(); ++slot) {
        // Slots still being made have zero bytes and are skipped. With nearFrames 2 at frame 10, a
        // picture last used at 8 stays and one used at 7 may go.
        if (slot->second.bytes > 0 && frames_ - slot->second.lastUse > nearFrames_) {
            far.push_back(slot);
        }
    }
    // The oldest last use goes first, and removal stops once bytes fall within the limit.
    std::sort(far.begin(), far.end(),
              [](Position a, Position b) { return a->second.lastUse < b->second.lastUse; });
    for (Position slot : far) {
        if (bytes_ <= byteLimit_) {
            break;
        }
        bytes_ -= slot->second.bytes;
        slots_.erase(slot);
    }
}

} // namespace vexel
