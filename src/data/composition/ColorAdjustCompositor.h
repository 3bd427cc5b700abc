#pragma once

#include "data/composition/ColorAdjustInstruction.h"
#include "data/composition/FrameCanvas.h"
#include "data/composition/PictureCache.h"
#include "foundation/Logger.h"
#include "foundation/WorkerPool.h"
#include "platform/media/Geometry.h"
#include "platform/media/PixelBuffer.h"
#include "platform/media/VideoComposition.h"
#include "platform/media/VideoCompositor.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vexel {

// The frame compositor: draws each frame of a ColorAdjustInstruction, the
// active clip layers bottom to top (VideoEntryRenderer; the two layers of a
// cross-dissolve in progress mixed linearly, CrossDissolvePair), then the active
// image overlays, then the active text overlays, into a new frame of the
// instruction's render size, transparent where nothing is drawn.
//
// A pure function of each request plus a cache of overlay images as loaded
// and processed and of texts as rasterised (PictureCache): each made once
// for the frames that show it in a row, and let go once no frame near the
// one being drawn needs it and the cache holds more than its bound, so that
// a compositor that draws a whole export holds what is on screen rather than
// every photo and caption of the project. Requests may come from any number
// of threads at once; each renders on the calling thread and is finished
// before startRequest returns. Scheduling and read-ahead belong to whoever
// drives it.
class ColorAdjustCompositor : public media::VideoCompositor {
public:
    // The errors' domain and codes.
    static constexpr std::string_view errorDomain = "ColorAdjustCompositor";
    static constexpr int invalidInstructionCode = -1;
    static constexpr int allocationFailedCode = -2;
    // A photo of an image overlay gives no picture: drawn without it, the
    // frame would pass for the project with black in its place.
    static constexpr int imageUndecodableCode = -3;

    // What the cache keeps beyond the pictures of the frames near the one
    // being drawn: some five photos of 12 megapixels, or a few dozen
    // captions.
    static constexpr std::size_t defaultCacheByteLimit = std::size_t{256} << 20;
    // Frames near the one being drawn: a second of movie, more than a reader
    // composes at once.
    static constexpr std::uint64_t nearFrames = 30;

    explicit ColorAdjustCompositor(std::shared_ptr<Logger> logger,
                                   std::size_t cacheByteLimit = defaultCacheByteLimit);

    // Finishes with the frame; with the error of code -1 (logged) when the
    // instruction is not a ColorAdjustInstruction, of code -2 (logged) when no
    // output buffer can be had. A layer without a source frame, an image that
    // cannot be loaded and a text that cannot be rasterised are left out.
    void startRequest(media::VideoCompositionRequest& request) override;

    // A video composition drawn by this compositor: frames of the
    // instruction's render size every 1/30 s, the one instruction throughout.
    static media::VideoComposition
    videoComposition(std::shared_ptr<const ColorAdjustInstruction> instruction,
                     std::shared_ptr<Logger> logger);

    // The cache keys: what the cached image depends on, and nothing that
    // changes from frame to frame (placement, motion, fades).
    static std::string imageKey(const ColorAdjustInstruction::ImageOverlayEntry& entry);
    static std::string textKey(const ColorAdjustInstruction::TextOverlayEntry& entry,
                               media::Size renderSize);

    // The bytes of the images and texts it keeps now, and the most they have
    // come to.
    std::size_t cachedBytes() const { return pictures_.byteCount(); }
    std::size_t peakCachedBytes() const { return pictures_.peakByteCount(); }

private:
    // The two layers of a cross-dissolve in progress, mixed linearly.
    void drawDissolve(const ColorAdjustInstruction::Entry& outgoing,
                      const media::PixelBuffer& outgoingSource,
                      const ColorAdjustInstruction::Entry& incoming,
                      const media::PixelBuffer& incomingSource, FrameCanvas& canvas,
                      media::VideoCompositionRequest& request, const media::MediaTime& time,
                      media::Size renderSize);
    // False when the overlay's photo gives no picture.
    bool drawImageOverlay(const ColorAdjustInstruction::ImageOverlayEntry& entry,
                          std::uint64_t frame, FrameCanvas& canvas, const media::MediaTime& time,
                          media::Size renderSize);
    void drawTextOverlay(const ColorAdjustInstruction::TextOverlayEntry& entry, std::uint64_t frame,
                         FrameCanvas& canvas, const media::MediaTime& time, media::Size renderSize);
    void fail(media::VideoCompositionRequest& request, int code, const std::string& description);

    std::shared_ptr<Logger> logger_;
    // No threads of its own: every frame is drawn on the thread that asks for
    // it, and frames are drawn side by side by the reader that drives them.
    WorkerPool workers_{0};
    // Images and texts in one bound, by their keys told apart.
    PictureCache pictures_;
};

} // namespace vexel
