#pragma once

#include "domain/entities/Clip.h"
#include "foundation/Uuid.h"
#include "platform/media/Geometry.h"
#include "presentation/cache/OverlayImageCache.h"

#include <QRectF>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace vexel {

// While the preview plays, has the images of the photos whose time comes next
// made before it comes, so that each is on screen from its first frame: of
// those starting within `horizon` seconds after the playhead, the soonest,
// as many as `maxPhotos` and half the cache's bounds allow, so that what is
// made ahead never pushes out what is shown or was made ahead before it. A
// photo counts against the bound of bytes as large as it is decoded, which
// is at least what is kept of it: so much it takes while it is made. That is
// known once the cache has read its file's header; until then only the
// soonest is made ahead. The photos on screen the overlay asks for itself.
// GUI thread only.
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

    // The bytes the picture of `clip` takes as decoded to be shown at
    // `sizing`; none until the header of its file has been read, and 0 for
    // a file that tells no size (one that cannot be read).
    std::optional<std::size_t> bytesOf(const Clip& clip, const Sizing& sizing);

    // The bytes of a clip as reckoned last, with what they were reckoned
    // from.
    struct Reckoned {
        Clip clip;
        Sizing sizing;
        std::uint64_t generation = 0;
        std::size_t bytes = 0;
    };

    OverlayImageCache& cache_;
    // Those that name a file, by their start.
    std::vector<Clip> clips_;
    std::optional<Asked> asked_;
    std::unordered_map<Uuid, Reckoned> reckoned_;
};

} // namespace vexel
