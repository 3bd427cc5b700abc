#pragma once

#include "domain/entities/Clip.h"
#include "platform/media/Geometry.h"
#include "platform/media/PixelBuffer.h"
#include "presentation/cache/OverlayImageCache.h"

#include <QRectF>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vexel {

// While the preview plays, has the images of the photos whose time comes next
// made before it comes, so that each is on screen from its first frame: of
// those starting within `horizon` seconds after the playhead, the soonest,
// as many as `maxPhotos` and half the cache's bounds allow, so that what is
// made ahead never pushes out what is shown or was made ahead before it. The
// photos on screen the overlay asks for itself. GUI thread only.
class ImageReadAhead {
public:
    // A photo of 12 megapixels from a phone takes a core about a second to
    // decode, more on a loaded machine: reading this far ahead leaves it
    // time to be made.
    static constexpr double horizon = 6;
    static constexpr std::size_t maxPhotos = 4;

    // Where the overlay shows images: the picture's rectangle in points,
    // device pixels a point, and the frame the overlays are placed in.
    struct Sizing {
        QRectF rect;
        double ratio = 1;
        media::Size renderSize;

        friend bool operator==(const Sizing&, const Sizing&) = default;
    };

    // `cache` must outlive the read-ahead.
    explicit ImageReadAhead(OverlayImageCache& cache);

    // The image clips of the project on show.
    void setClips(std::vector<Clip> clips);
    // The playhead at `time` while playing: the photos due next are made
    // ahead, those no longer due (after a seek) are not.
    void playing(double time, const Sizing& sizing);
    // The playhead moved while paused (a seek, a scrub): what waited to be
    // made ahead is not made.
    void drop();

private:
    // What the cache was asked to make ahead last.
    struct Asked {
        std::vector<Clip> clips;
        Sizing sizing;
        std::uint64_t generation = 0;

        friend bool operator==(const Asked&, const Asked&) = default;
    };

    // The bytes an image of `clip` may take: made for a picture of the
    // frame's shape, the shape of most photos shown whole.
    std::size_t bytesOf(const Clip& clip, const Sizing& sizing);

    OverlayImageCache& cache_;
    // Those that name a file, by their start.
    std::vector<Clip> clips_;
    std::optional<Asked> asked_;
    // A picture of the frame's shape, for the reckoning of bytes.
    media::PixelBuffer frameShape_;
};

} // namespace vexel
