/*
 * Chooses which upcoming image clips the overlay cache should decode ahead during playback, then
 * asks the cache for them. `setClips` keeps only the clips that give an image overlay entry,
 * sorted by start. `playing` walks forward from the playhead under count and byte limits, sizing
 * each clip through `bytesOf`, which remembers its result per clip. `drop` withdraws the last
 * request.
 */
#include "presentation/views/preview/ImageReadAhead.h"

#include "data/composition/ExportCompositionBuilder.h"
#include "presentation/views/preview/OverlayPlacement.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vexel {

namespace {

// A zero-sized rectangle or render frame leaves no box to decode to, so `playing` withdraws the
// request instead.
bool isUsable(const ImageReadAhead::Sizing& sizing) {
    return sizing.rect.width() >= 1 && sizing.rect.height() >= 1 && sizing.ratio > 0 &&
           sizing.renderSize.width > 0 && sizing.renderSize.height > 0;
}

// The box the overlay shows an image of `clip` in, reckoned as it does.
OverlayImageCache::BoxRule boxRule(const Clip& clip, const ImageReadAhead::Sizing& sizing) {
    return [clip, sizing](const media::PixelBuffer& image) {
        return OverlayPlacement::imageBox(
            clip, sizing.rect, sizing.ratio,
            OverlayPlacement::animationZoom(clip, image, sizing.renderSize));
    };
}

} // namespace

ImageReadAhead::ImageReadAhead(OverlayImageCache& cache)
    : cache_(cache) {}

void ImageReadAhead::setClips(std::vector<Clip> clips) {
    std::erase_if(
        clips, [](const Clip& clip) { return !ExportCompositionBuilder::imageOverlayEntry(clip); });
    std::stable_sort(clips.begin(), clips.end(), [](const Clip& a, const Clip& b) {
        return a.timeRange.startTime < b.timeRange.startTime;
    });
    clips_ = std::move(clips);
    reckoned_.clear();
}

std::optional<std::size_t> ImageReadAhead::bytesOf(const Clip& clip, const Sizing& sizing) {
    // A reckoned size holds only while the cache generation, sizing and clip are all unchanged.
    // Any difference reckons it again.
    if (const auto known = reckoned_.find(clip.id);
        known != reckoned_.end() && known->second.generation == cache_.generation() &&
        known->second.sizing == sizing && known->second.clip == clip) {
        return known->second.bytes;
    }
    // Dereferenced unchecked, because `setClips` keeps only clips that give an entry.
    const ColorAdjustInstruction::ImageOverlayEntry entry =
        *ExportCompositionBuilder::imageOverlayEntry(clip);
    const std::optional<imageio::ImageHeader> header = cache_.header(entry.imageURL);
    if (!header) {
        return std::nullopt;
    }
    const imageio::ImageHeader::Size decoded =
        OverlayImageCache::decodedSize(*header, entry, boxRule(clip, sizing));
    // Four bytes a pixel: a 4000 x 3000 decode counts as 48,000,000 bytes.
    const std::size_t bytes =
        static_cast<std::size_t>(decoded.width) * static_cast<std::size_t>(decoded.height) * 4;
    reckoned_.insert_or_assign(clip.id, Reckoned{clip, sizing, cache_.generation(), bytes});
    return bytes;
}

void ImageReadAhead::playing(double time, const Sizing& sizing) {
    if (!isUsable(sizing)) {
        drop();
        return;
    }
    // Half the cache's count, capped at `maxPhotos`, or `maxPhotos` alone when the cache reports
    // 0. A count limit of 6 asks for at most 3.
    const std::size_t countLimit =
        cache_.countLimit() == 0 ? maxPhotos : std::min(maxPhotos, cache_.countLimit() / 2);
    const std::size_t byteLimit = cache_.totalCostLimit() / 2;
    std::vector<Clip> due;
    std::size_t bytes = 0;
    // Those on screen now are the overlay's.
    auto next =
        std::upper_bound(clips_.begin(), clips_.end(), time,
                         [](double t, const Clip& clip) { return t < clip.timeRange.startTime; });
    // Set once a size is not known yet: the photos after it wait for theirs,
    // whose headers are meanwhile read.
    bool waiting = false;
    for (; next != clips_.end() && next->timeRange.startTime <= time + horizon &&
           due.size() < countLimit;
         ++next) {
        // Reckoned before the waiting check, so every photo in the walk asks the cache for its
        // header, even one that is not asked for yet.
        const std::optional<std::size_t> decoded = bytesOf(*next, sizing);
        if (waiting) {
            continue;
        }
        if (!decoded) {
            // The next one always, however large: it is the one most needed.
            if (due.empty()) {
                due.push_back(*next);
            }
            waiting = true;
            continue;
        }
        if (*decoded == 0) {
            // Made on screen, if at all: there is nothing to decode.
            continue;
        }
        bytes += *decoded;
        // The first photo is taken even if it alone passes the byte limit. Later ones end the walk
        // once the total passes it. A byte limit of 0 bounds nothing.
        if (byteLimit != 0 && bytes > byteLimit && !due.empty()) {
            break;
        }
        due.push_back(*next);
    }
    Asked asked{std::move(due), sizing, cache_.generation()};
    // Same clips, sizing and generation as the last request, so the cache is not asked again.
    if (asked_ == asked) {
        return;
    }
    std::vector<OverlayImageCache::Ahead> ahead;
    for (const Clip& clip : asked.clips) {
        ahead.push_back(
            {*ExportCompositionBuilder::imageOverlayEntry(clip), boxRule(clip, sizing)});
    }
    cache_.makeAhead(ahead);
    asked_ = std::move(asked);
}

void ImageReadAhead::drop() {
    // The cache is told to make nothing ahead only if the last request had clips; `asked_` is
    // cleared either way.
    if (asked_ && !asked_->clips.empty()) {
        cache_.makeAhead({});
    }
    asked_.reset();
}

} // namespace vexel
