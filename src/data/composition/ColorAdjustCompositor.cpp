/*
 * Draws one frame per request. It takes the active clip entries with a source frame, lower to
 * upper, mixing an adjacent pair that forms a dissolve in progress and compositing every other
 * entry on its own. Image overlays follow, and the request fails if a photo gives no picture; text
 * overlays come last. Overlay pictures come from pictures_, looked up by imageKey or textKey and
 * tagged with the frame number from beginFrame. Placement, animation and fades are applied per
 * frame on top of the cached picture. A std::logic_error while placing a layer drops that layer
 * from this frame only.
 */
#include "data/composition/ColorAdjustCompositor.h"

#include "data/composition/CrossDissolvePair.h"
#include "data/composition/ImageOverlayRenderer.h"
#include "data/composition/OverlayRenderer.h"
#include "data/composition/TextOverlayRenderer.h"
#include "data/composition/TextRenderer.h"
#include "data/composition/VideoEntryRenderer.h"
#include "domain/utilities/TextAnimationCalculator.h"
#include "foundation/NumberText.h"

#include <optional>
#include <stdexcept>

namespace vexel {

namespace {

using media::MediaTime;
using media::PixelBuffer;
using media::Size;
using ImageOverlayEntry = ColorAdjustInstruction::ImageOverlayEntry;
using TextOverlayEntry = ColorAdjustInstruction::TextOverlayEntry;

// Free text in a key, with the separator and the escape escaped, so that no
// two different entries can make the same key.
std::string keyText(std::string_view text) {
    // Example: a|b\c becomes a\|b\\c, so a separator inside a field can never be mistaken for one
    // between fields.
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        if (c == '|' || c == '\\') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

std::string keyFlag(bool flag) {
    // Spelled out so flags read the same way in every key.
    return flag ? "true" : "false";
}

// Draws the overlay that `place` puts in the frame, if any, at the opacity
// of its fades. Numbers that place it nowhere (not finite, too many cuts)
// leave it out of this frame only.
template <typename Place>
void drawOverlay(FrameCanvas& canvas, const FadeTimingInfo& timing, const MediaTime& time,
                 const Place& place) {
    std::optional<image::Picture> picture;
    try {
        // Only std::logic_error is caught here, whether from place or from effectiveOpacity; any
        // other exception leaves startRequest.
        picture = place();
        const float opacity = timing.effectiveOpacity(time);
        // At full opacity the picture is used as placed, without a withAlpha pass.
        if (picture && opacity < 1) {
            picture = picture->withAlpha(opacity);
        }
    } catch (const std::logic_error&) {
        return;
    }
    if (picture) {
        canvas.draw(*picture);
    }
}

} // namespace

ColorAdjustCompositor::ColorAdjustCompositor(std::shared_ptr<Logger> logger,
                                             std::size_t cacheByteLimit)
    : logger_(logger ? std::move(logger) : std::make_shared<NullLogger>())
    , pictures_(cacheByteLimit, nearFrames) {}

media::VideoComposition
ColorAdjustCompositor::videoComposition(std::shared_ptr<const ColorAdjustInstruction> instruction,
                                        std::shared_ptr<Logger> logger) {
    media::VideoComposition composition;
    composition.renderSize = instruction->renderSize();
    // Fixed at 30 frames per second, whatever the sources' rates are.
    composition.frameDuration = MediaTime(1, 30);
    composition.instructions = {std::move(instruction)};
    // Each compositor the factory makes shares the captured logger but has its own picture cache.
    composition.customCompositor = [logger = std::move(logger)] {
        return std::make_unique<ColorAdjustCompositor>(logger);
    };
    return composition;
}

void ColorAdjustCompositor::startRequest(media::VideoCompositionRequest& request) {
    const auto* instruction = dynamic_cast<const ColorAdjustInstruction*>(&request.instruction());
    if (!instruction) {
        fail(request, invalidInstructionCode, "Invalid instruction type");
        return;
    }
    const MediaTime& time = request.compositionTime();
    const auto entries = instruction->activeEntries(time);
    // The output buffer is allocated before anything is drawn, so a failed allocation finishes the
    // request with nothing drawn.
    std::optional<PixelBuffer> buffer = request.newPixelBufferForOverwrite();
    if (!buffer) {
        fail(request, allocationFailedCode, "Failed to allocate output pixel buffer");
        return;
    }
    const Size renderSize = instruction->renderSize();
    // The frame number the cache uses to judge which pictures belong to frames near this one.
    const std::uint64_t frame = pictures_.beginFrame();
    FrameCanvas canvas(std::move(*buffer), workers_);
    // Each layer waits for the next one, with which it may form a
    // cross-dissolve: the pair is then mixed rather than stacked.
    struct Held {
        const ColorAdjustInstruction::Entry* entry;
        PixelBuffer source;
    };
    std::optional<Held> held;
    // Example: for entries A, B and C, where B joins A and is mixing at this time, A and B are
    // mixed and C is composited alone after the loop.
    for (const ColorAdjustInstruction::Entry* entry : entries) {
        std::optional<PixelBuffer> source = request.sourceFrame(entry->trackID);
        if (!source) {
            // A skipped entry does not release the held one, which may still join the next entry
            // that has a frame.
            continue;
        }
        if (held && CrossDissolvePair::joins(*held->entry, *entry) &&
            CrossDissolvePair::isMixing(*entry, time)) {
            drawDissolve(*held->entry, held->source, *entry, *source, canvas, request, time,
                         renderSize);
            held.reset();
            continue;
        }
        if (held) {
            VideoEntryRenderer::composite(*held->entry, held->source, canvas, time, renderSize);
        }
        held = Held{entry, std::move(*source)};
    }
    if (held) {
        VideoEntryRenderer::composite(*held->entry, held->source, canvas, time, renderSize);
    }
    for (const ImageOverlayEntry* overlay : instruction->activeImageOverlays(time)) {
        // The first undecodable photo ends the request with an error carrying its URL; the text
        // overlays are then not drawn.
        if (!drawImageOverlay(*overlay, frame, canvas, time, renderSize)) {
            const std::string description =
                "No picture can be decoded from \"" + overlay->imageURL.string() + "\"";
            logger_->error("[Compositor] " + description);
            request.finish(media::VideoCompositionError{
                std::string(errorDomain), imageUndecodableCode, description, overlay->imageURL});
            return;
        }
    }
    for (const TextOverlayEntry* overlay : instruction->activeTextOverlays(time)) {
        drawTextOverlay(*overlay, frame, canvas, time, renderSize);
    }
    request.finish(canvas.finish());
}

void ColorAdjustCompositor::drawDissolve(const ColorAdjustInstruction::Entry& outgoing,
                                         const PixelBuffer& outgoingSource,
                                         const ColorAdjustInstruction::Entry& incoming,
                                         const PixelBuffer& incomingSource, FrameCanvas& canvas,
                                         media::VideoCompositionRequest& request,
                                         const MediaTime& time, Size renderSize) {
    // Each layer comes weighted by its fade: the outgoing one by 1 − p, the
    // incoming one by p, which is what their sum needs.
    std::optional<image::Picture> lower;
    std::optional<image::Picture> upper;
    // Each layer is tried separately, so one that cannot be placed does not lose the other.
    try {
        lower = VideoEntryRenderer::layer(outgoing, outgoingSource, time, renderSize);
    } catch (const std::logic_error&) {
    }
    try {
        upper = VideoEntryRenderer::layer(incoming, incomingSource, time, renderSize);
    } catch (const std::logic_error&) {
    }
    if (!lower || !upper) {
        // A layer that cannot be placed is left out, as anywhere else.
        for (const auto& picture : {lower, upper}) {
            if (picture) {
                canvas.draw(*picture);
            }
        }
        return;
    }
    std::optional<PixelBuffer> scratch;
    // When nothing has been drawn yet, drawMix receives an empty PixelBuffer in place of a scratch
    // buffer; otherwise it needs one from the request.
    if (!canvas.isBlank()) {
        scratch = request.newPixelBufferForOverwrite();
        if (!scratch) {
            // Without room to mix, the pair is stacked.
            canvas.draw(*lower);
            canvas.draw(*upper);
            return;
        }
    }
    canvas.drawMix(*lower, *upper, scratch.value_or(PixelBuffer()));
}

void ColorAdjustCompositor::fail(media::VideoCompositionRequest& request, int code,
                                 const std::string& description) {
    logger_->error("[Compositor] " + description);
    request.finish(media::VideoCompositionError{std::string(errorDomain), code, description});
}

bool ColorAdjustCompositor::drawImageOverlay(const ImageOverlayEntry& entry, std::uint64_t frame,
                                             FrameCanvas& canvas, const MediaTime& time,
                                             Size renderSize) {
    // The "image|" prefix keeps photos apart from texts in the one cache. The loader runs with the
    // entry's colour, filter and crop settings, which is why they are all part of the key.
    const PixelBuffer image = pictures_.picture("image|" + imageKey(entry), frame, [&] {
        return OverlayRenderer::loadProcessedImage(entry.imageURL, entry.colorAdjust, entry.filter,
                                                   entry.clipTransform, workers_);
    });
    if (image.isNull()) {
        return false;
    }
    drawOverlay(canvas, entry.fadeTiming, time, [&] {
        std::optional<image::Picture> placed =
            OverlayRenderer::positionImageOverlay(image, entry, renderSize);
        // Animation works on the picture already positioned in the frame, not on the raw photo.
        if (placed && entry.imageAnimation) {
            placed = ImageOverlayRenderer::applyAnimation(*placed, *entry.imageAnimation, entry,
                                                          renderSize, time);
        }
        return placed;
    });
    return true;
}

void ColorAdjustCompositor::drawTextOverlay(const TextOverlayEntry& entry, std::uint64_t frame,
                                            FrameCanvas& canvas, const MediaTime& time,
                                            Size renderSize) {
    const PixelBuffer raster = pictures_.picture("text|" + textKey(entry, renderSize), frame, [&] {
        return OverlayRenderer::renderTextImage(entry, renderSize);
    });
    // A text that cannot be rasterised is left out without an error, unlike a photo.
    if (raster.isNull()) {
        return;
    }
    drawOverlay(canvas, entry.fadeTiming, time, [&] {
        std::optional<image::Picture> placed =
            OverlayRenderer::positionTextOverlay(raster, entry, renderSize);
        if (!placed || !entry.textAnimation) {
            return placed;
        }
        // Measured from the overlay's start: with a start of 2 s, an end of 5 s and a time of 3.5
        // s, elapsed is 1.5 and duration is 3.
        const double start = entry.fadeTiming.compositionStartTime.seconds();
        const double elapsed = time.seconds() - start;
        const double duration = entry.fadeTiming.compositionEndTime.seconds() - start;
        const TextAnimationState state =
            TextAnimationCalculator::calculate(*entry.textAnimation, elapsed, duration);
        placed = TextOverlayRenderer::applyAnimationTransforms(*placed, state, renderSize);
        if (state.maskProgress) {
            placed = TextOverlayRenderer::applyWipeMask(
                *placed, *state.maskProgress, state.maskDirection.value_or(Direction::left));
        }
        if (state.opacity < 1) {
            // The animation's opacity is applied here inside place, before drawOverlay applies the
            // fade's.
            placed = placed->withAlpha(state.opacity);
        }
        return placed;
    });
}

std::string ColorAdjustCompositor::imageKey(const ImageOverlayEntry& entry) {
    // Each optional part is tagged with its own prefix, so a missing part and a present one always
    // give different keys.
    std::string key = keyText(entry.imageURL.string());
    if (entry.colorAdjust) {
        key += "|ca:" + formatNumber(entry.colorAdjust->brightness) + "," +
               formatNumber(entry.colorAdjust->contrast) + "," +
               formatNumber(entry.colorAdjust->saturation);
    }
    if (entry.filter) {
        key += "|f:" + keyText(entry.filter->name) + "," + formatNumber(entry.filter->intensity);
    }
    if (entry.clipTransform) {
        const ClipTransform& clip = *entry.clipTransform;
        key += "|ct:" + std::to_string(clip.rotation) + "," + keyFlag(clip.flipHorizontal) + "," +
               keyFlag(clip.flipVertical);
        if (clip.cropRect) {
            key += "|crop:" + formatNumber(clip.cropRect->x) + "," +
                   formatNumber(clip.cropRect->y) + "," + formatNumber(clip.cropRect->width) + "," +
                   formatNumber(clip.cropRect->height);
        }
    }
    return key;
}

std::string ColorAdjustCompositor::textKey(const TextOverlayEntry& entry, Size renderSize) {
    const TextStyle& style = entry.style;
    // Fields keep a fixed order; a missing font name or box width becomes "" or 0. The render size
    // is included because the raster is drawn at that size.
    return keyText(TextRenderer::laidOutBytes(entry.text)) + "|" + formatNumber(style.fontSize) +
           "|" + keyText(style.textColor) + "|" + keyText(style.strokeColor) + "|" +
           formatNumber(style.strokeWidth) + "|" + keyText(style.fontName.value_or("")) + "|" +
           formatNumber(style.boxWidth.value_or(0.0)) + "|" + formatNumber(renderSize.width) + "x" +
           formatNumber(renderSize.height);
}

} // namespace vexel
