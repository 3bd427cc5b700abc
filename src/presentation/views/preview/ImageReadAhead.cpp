#include "presentation/views/preview/ImageReadAhead.h"

#include "data/composition/ExportCompositionBuilder.h"
#include "presentation/views/preview/OverlayPlacement.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vexel {

namespace {

constexpr int kShapeWidth = 64;

bool isUsable(const ImageReadAhead::Sizing& sizing) {
    return sizing.rect.width() >= 1 && sizing.rect.height() >= 1 && sizing.ratio > 0 &&
           sizing.renderSize.width > 0 && sizing.renderSize.height > 0;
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
}

std::size_t ImageReadAhead::bytesOf(const Clip& clip, const Sizing& sizing) {
    const double aspect = sizing.renderSize.height / sizing.renderSize.width;
    const int shapeHeight =
        std::clamp(static_cast<int>(std::lround(kShapeWidth * aspect)), 1, kShapeWidth * 16);
    if (frameShape_.isNull() || frameShape_.height() != shapeHeight) {
        frameShape_ = media::PixelBuffer::create(kShapeWidth, shapeHeight);
    }
    const QSize box = OverlayPlacement::imageBox(
        clip, sizing.rect, sizing.ratio,
        OverlayPlacement::animationZoom(clip, frameShape_, sizing.renderSize));
    return static_cast<std::size_t>(box.width()) * static_cast<std::size_t>(box.height()) * 4;
}

void ImageReadAhead::playing(double time, const Sizing& sizing) {
    if (!isUsable(sizing)) {
        drop();
        return;
    }
    const std::size_t countLimit =
        cache_.countLimit() == 0 ? maxPhotos : std::min(maxPhotos, cache_.countLimit() / 2);
    const std::size_t byteLimit = cache_.totalCostLimit() / 2;
    std::vector<Clip> due;
    std::size_t bytes = 0;
    // Those on screen now are the overlay's.
    auto next =
        std::upper_bound(clips_.begin(), clips_.end(), time,
                         [](double t, const Clip& clip) { return t < clip.timeRange.startTime; });
    for (; next != clips_.end() && next->timeRange.startTime <= time + horizon &&
           due.size() < countLimit;
         ++next) {
        bytes += bytesOf(*next, sizing);
        // The next one always, however large: it is the one most needed.
        if (byteLimit != 0 && bytes > byteLimit && !due.empty()) {
            break;
        }
        due.push_back(*next);
    }
    Asked asked{std::move(due), sizing, cache_.generation()};
    if (asked_ == asked) {
        return;
    }
    std::vector<OverlayImageCache::Ahead> ahead;
    for (const Clip& clip : asked.clips) {
        ahead.push_back({*ExportCompositionBuilder::imageOverlayEntry(clip),
                         [clip, sizing](const media::PixelBuffer& image) {
                             return OverlayPlacement::imageBox(
                                 clip, sizing.rect, sizing.ratio,
                                 OverlayPlacement::animationZoom(clip, image, sizing.renderSize));
                         }});
    }
    cache_.makeAhead(ahead);
    asked_ = std::move(asked);
}

void ImageReadAhead::drop() {
    if (asked_ && !asked_->clips.empty()) {
        cache_.makeAhead({});
    }
    asked_.reset();
}

} // namespace vexel
