/*
 * Places text and image overlays for the preview by running the export's own placement and
 * animation in frame pixels. The result is then mapped onto the picture's rectangle with
 * `frameToWidget`, which flips y. `text()` and `textSelectionFrame()` share `textGeometry`, which
 * first turns the measured size in points into frame pixels. `image()` uses the export's
 * positioned picture and its clip rectangles. `animationZoom` and `imageBox` size the decode, so
 * an image is made as large as it is ever drawn.
 */
#include "presentation/views/preview/OverlayPlacement.h"

#include "data/composition/ExportCompositionBuilder.h"
#include "data/composition/ImageOverlayRenderer.h"
#include "data/composition/OverlayRenderer.h"
#include "data/composition/TextOverlayRenderer.h"
#include "domain/utilities/TextAnimationCalculator.h"
#include "platform/media/Affine.h"
#include "platform/media/MediaTime.h"
#include "presentation/views/preview/OverlayGestures.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace vexel {

namespace {

using media::Affine;

// Affine's a, b, c, d, tx, ty fill QTransform's m11, m12, m21, m22, dx, dy, so both apply with
// translation last.
QTransform toQt(const Affine& t) {
    return QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty);
}

QPolygonF corners(const media::Rect& rect) {
    return QPolygonF(QRectF(rect.minX(), rect.minY(), rect.size.width, rect.size.height));
}

bool isUsable(QRectF rect, media::Size renderSize) {
    return rect.width() > 0 && rect.height() > 0 && renderSize.width > 0 && renderSize.height > 0;
}

struct TextGeometry {
    // The measured box (frame pixels, origin at its bottom left) into the
    // frame: placed, scaled, moved.
    Affine boxToFrame;
    media::Size box;
    // The placed box before the animation moves it.
    media::Rect placed;
    Affine motion;
    std::optional<media::Rect> wipe;
    double opacity = 1;
};

std::optional<TextGeometry> textGeometry(const Clip& clip, QSizeF measured, QRectF rect,
                                         media::Size renderSize, double time) {
    if (!isUsable(rect, renderSize) || !(measured.width() > 0 && measured.height() > 0)) {
        return std::nullopt;
    }
    // Points on screen per frame pixel.
    const double scale = rect.height() / renderSize.height;
    const ColorAdjustInstruction::TextOverlayEntry entry =
        ExportCompositionBuilder::textOverlayEntry(clip);
    TextGeometry geometry;
    geometry.box = {measured.width() / scale, measured.height() / scale};
    const std::optional<Affine> placement =
        OverlayRenderer::textPlacement(geometry.box, entry, renderSize);
    if (!placement) {
        return std::nullopt;
    }
    geometry.boxToFrame = *placement;
    geometry.placed = placement->apply(media::Rect{{0, 0}, geometry.box});
    geometry.motion = Affine::identity();
    if (entry.textAnimation) {
        const double start = entry.fadeTiming.compositionStartTime.seconds();
        const double duration = entry.fadeTiming.compositionEndTime.seconds() - start;
        const TextAnimationState state =
            TextAnimationCalculator::calculate(*entry.textAnimation, time - start, duration);
        geometry.motion =
            TextOverlayRenderer::animationTransform(geometry.placed, state, renderSize);
        // The animation's move applies after placement, in frame space. The wipe is reckoned on
        // the moved box, so it travels with the text.
        geometry.boxToFrame = geometry.boxToFrame.then(geometry.motion);
        if (state.maskProgress) {
            geometry.wipe = TextOverlayRenderer::wipeRect(
                geometry.motion.apply(geometry.placed), *state.maskProgress,
                state.maskDirection.value_or(Direction::left));
        }
        // A non-finite opacity from the animation counts as fully opaque; any other is kept within
        // 0 to 1.
        geometry.opacity = std::isfinite(state.opacity) ? std::clamp(state.opacity, 0.0, 1.0) : 1;
    }
    return geometry;
}

} // namespace

QPolygonF OverlayPlacement::outline() const {
    return toWidget.map(QPolygonF(QRectF(QPointF(0, 0), size)));
}

OverlayPlacement OverlayPlacement::translated(QPointF offset) const {
    OverlayPlacement moved = *this;
    const QTransform shift = QTransform::fromTranslate(offset.x(), offset.y());
    // The shift applies after `toWidget`, in widget points, and so does the shift of the clip path
    // below.
    moved.toWidget *= shift;
    if (moved.clip) {
        moved.clip = shift.map(*moved.clip);
    }
    return moved;
}

QTransform OverlayPlacement::frameToWidget(QRectF rect, media::Size renderSize) {
    // With rect 0,0,800,450 and a 1920x1080 frame, frame (0,0) lands at (0,450), the rect's bottom
    // left, and (1920,1080) lands at (800,0).
    return QTransform(rect.width() / renderSize.width, 0, 0, -rect.height() / renderSize.height,
                      rect.left(), rect.bottom());
}

std::optional<OverlayPlacement> OverlayPlacement::text(const Clip& clip, QSizeF measured,
                                                       QRectF rect, media::Size renderSize,
                                                       double time) {
    const std::optional<TextGeometry> geometry =
        textGeometry(clip, measured, rect, renderSize, time);
    if (!geometry) {
        return std::nullopt;
    }
    const QTransform frame = frameToWidget(rect, renderSize);
    OverlayPlacement placement;
    placement.size = measured;
    // The drawn box, y down in points, into the box's frame pixels, y up.
    const QTransform drawnToBox(1 / (measured.width() / geometry->box.width), 0, 0,
                                -1 / (measured.height() / geometry->box.height), 0,
                                geometry->box.height);
    // Read left to right: the drawn text into box pixels, the box into the frame by placement and
    // motion, then the frame into the widget.
    placement.toWidget = drawnToBox * toQt(geometry->boxToFrame) * frame;
    if (geometry->wipe) {
        QPainterPath kept;
        // The wipe is already in frame pixels after motion, so only `frameToWidget` applies to it.
        kept.addPolygon(frame.map(corners(*geometry->wipe)));
        placement.clip = kept;
    }
    placement.opacity = geometry->opacity * clip.effectiveOpacity(time);
    return placement;
}

QPolygonF OverlayPlacement::textSelectionFrame(const Clip& clip, QSizeF measured, QRectF rect,
                                               media::Size renderSize, double time) {
    const std::optional<TextGeometry> geometry =
        textGeometry(clip, measured, rect, renderSize, time);
    if (!geometry) {
        return {};
    }
    // Four points as frame pixels: a 450-point rect over 1080 pixels gives 4 x 1080 / 450 = 9.6.
    const double margin = 4 * renderSize.height / rect.height();
    const media::Rect& placed = geometry->placed;
    const media::Rect framed{{placed.minX() - margin, placed.minY() - margin},
                             {placed.size.width + 2 * margin, placed.size.height + 2 * margin}};
    // The margin is added before the motion is applied, so a motion that scales the box scales the
    // margin with it.
    return frameToWidget(rect, renderSize).map(toQt(geometry->motion).map(corners(framed)));
}

std::optional<OverlayPlacement> OverlayPlacement::image(const Clip& clip,
                                                        const media::PixelBuffer& image,
                                                        QRectF rect, media::Size renderSize,
                                                        double time) {
    if (!isUsable(rect, renderSize) || image.isNull()) {
        return std::nullopt;
    }
    const std::optional<ColorAdjustInstruction::ImageOverlayEntry> entry =
        ExportCompositionBuilder::imageOverlayEntry(clip);
    if (!entry) {
        return std::nullopt;
    }
    std::optional<image::Picture> picture =
        OverlayRenderer::positionImageOverlay(image, *entry, renderSize);
    if (!picture) {
        return std::nullopt;
    }
    if (entry->imageAnimation) {
        picture =
            ImageOverlayRenderer::applyAnimation(*picture, *entry->imageAnimation, *entry,
                                                 renderSize, media::MediaTime::fromSeconds(time));
    }
    const QTransform frame = frameToWidget(rect, renderSize);
    OverlayPlacement placement;
    placement.size = QSizeF(image.width(), image.height());
    // Pixel rows run down; the picture's own space runs up.
    const QTransform rowsUp(1, 0, 0, -1, 0, image.height());
    placement.toWidget = rowsUp * toQt(picture->transform()) * frame;
    for (const image::Picture::Clip& cut : picture->clips()) {
        // The inverse brings each clip rectangle back from its own space onto the canvas. A clip
        // that cannot be inverted leaves no placement at all.
        const std::optional<Affine> back = cut.canvasToClip.inverted();
        if (!back) {
            return std::nullopt;
        }
        QPainterPath kept;
        kept.addPolygon(frame.map(toQt(*back).map(corners(cut.rect))));
        // With several clips, only what every one of them keeps stays visible.
        placement.clip = placement.clip ? placement.clip->intersected(kept) : kept;
    }
    placement.opacity = picture->alpha() * clip.effectiveOpacity(time);
    return placement;
}

double OverlayPlacement::animationZoom(const Clip& clip, const media::PixelBuffer& image,
                                       media::Size renderSize) {
    if (!clip.imageAnimation || image.isNull()) {
        return 1;
    }
    const ImageAnimationType& type = clip.imageAnimation->type;
    double zoom = 1;
    if (const auto* in = std::get_if<ImageAnimationType::ZoomIn>(&type.payload())) {
        zoom = in->factor;
    } else if (const auto* out = std::get_if<ImageAnimationType::ZoomOut>(&type.payload())) {
        zoom = out->factor;
    } else if (const auto* burns = std::get_if<ImageAnimationType::KenBurns>(&type.payload())) {
        std::optional<ColorAdjustInstruction::ImageOverlayEntry> entry =
            ExportCompositionBuilder::imageOverlayEntry(clip);
        if (!entry) {
            return 1;
        }
        const std::optional<image::Picture> placed =
            OverlayRenderer::positionImageOverlay(image, *entry, renderSize);
        if (!placed) {
            return 1;
        }
        // A framing enlarged to cover the frame, at either end of the move
        // (between them its sides change linearly, so the ends are the most).
        const media::Rect extent = placed->extent();
        // To cover the frame, the framing times the placed extent must reach the frame on both
        // axes. A 1920-wide frame, a framing 0.5 wide and an extent 1920 wide give 1920 / 960 = 2.
        for (const NormalizedRect& framing : {burns->from, burns->to}) {
            zoom =
                std::max(zoom, std::max(renderSize.width / (framing.width * extent.size.width),
                                        renderSize.height / (framing.height * extent.size.height)));
        }
    }
    // A zero framing or extent divides to infinity, which falls back to 1. Anything below 1 is
    // raised to 1, so an animation never shrinks the decode.
    return std::isfinite(zoom) ? std::max(zoom, 1.0) : 1.0;
}

QSize OverlayPlacement::imageBox(const Clip& clip, QRectF rect, double ratio, double zoom) {
    // With a scale that `clampScale` keeps at 1.5, ratio 2 and zoom 2, the factor is 6, and an 800
    // x 450 rect asks for a 4800 x 2700 box.
    const double largest =
        OverlayGestures::clampScale(clip.overlayTransform.value_or(OverlayTransform{}).scale) *
        ratio * zoom;
    return {static_cast<int>(std::ceil(rect.width() * largest)),
            static_cast<int>(std::ceil(rect.height() * largest))};
}

} // namespace vexel
