/*
 * Turns overlay images and texts into pictures placed in the output frame. An image goes through
 * processImage once: it is turned upright, colour-adjusted, filtered and cropped, then rendered in
 * one pass. For each frame, positionImageOverlay rotates, flips and fits it. A text is rasterised
 * by renderTextImage at the output font size and placed by positionTextOverlay. The arithmetic for
 * that lives in textPlacement, so the same map can place a raster of another resolution. The
 * file-local helpers hold the crop, font-size and box-width arithmetic that the public functions
 * share.
 */
#include "data/composition/OverlayRenderer.h"

#include "data/composition/OverlayGeometry.h"
#include "data/composition/TextRenderer.h"
#include "platform/image/CanvasSpace.h"
#include "platform/image/ColorOperation.h"
#include "platform/image/Compositing.h"

#include <algorithm>
#include <cmath>

namespace vexel {

using media::Affine;
using media::Rect;
using OverlayGeometry::about;
using OverlayGeometry::isFinite;

namespace {

// colorControls is given only finite values; an adjustment holding a NaN or an infinity is skipped
// instead.
bool isFiniteAdjust(const ColorAdjust& adjust) {
    return std::isfinite(adjust.brightness) && std::isfinite(adjust.contrast) &&
           std::isfinite(adjust.saturation);
}

// The pixel rectangle a crop of fractions keeps of a w x h picture that sits
// at the origin: whole parts of the fractions, y from the top, limited to the
// picture. Nothing when that keeps nothing.
std::optional<Rect> cropRectangle(const NormalizedRect& crop, double w, double h) {
    // Fractions become whole pixels by truncation toward zero: the crop (0.25, 0.1, 0.5, 0.5) of a
    // 1000 x 600 picture gives x 250, y 60, width 500, height 300.
    const double x = std::trunc(crop.x * w);
    const double y = std::trunc(crop.y * h);
    const double width = std::trunc(crop.width * w);
    const double height = std::trunc(crop.height * h);
    if (!(std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height))) {
        return std::nullopt;
    }
    // A rectangle of negative size spans back from its origin.
    const double left = std::max(std::min(x, x + width), 0.0);
    // The edges are clamped to [0, w] and [0, h]; with the numbers above, left is 250, right 750,
    // top 60 and bottom 360.
    const double right = std::min(std::max(x, x + width), w);
    const double top = std::max(std::min(y, y + height), 0.0);
    const double bottom = std::min(std::max(y, y + height), h);
    // A crop lying wholly outside the picture, or of zero width or height, leaves left >= right or
    // top >= bottom and yields nothing.
    if (!(left < right && top < bottom)) {
        return std::nullopt;
    }
    // The top-down rectangle is flipped into bottom-left coordinates by h; in the example its
    // lower edge lands at 600 - 360 = 240.
    return image::bottomLeftRect({{left, top}, {right - left, bottom - top}}, h);
}

double outputFontSize(double fontSize, double renderHeight) {
    // Without a positive render height the style's size stands; at H 1080 a 24-point font becomes
    // 24 x 1080 / 450 = 57.6.
    return renderHeight > 0 ? fontSize * renderHeight / OverlayRenderer::referenceHeight : fontSize;
}

double boxWidthFraction(const TextStyle& style) {
    return style.boxWidth.value_or(TextStyle::defaultBoxWidth);
}

} // namespace

media::PixelBuffer OverlayRenderer::loadProcessedImage(
    const std::filesystem::path& path, const std::optional<ColorAdjust>& colorAdjust,
    const std::optional<FilterPreset>& filter, const std::optional<ClipTransform>& clipTransform,
    WorkerPool& workers) {
    // A file that cannot be opened gives a null buffer, the same as a failed decode inside
    // processImage.
    const std::optional<imageio::ImageSource> source = imageio::ImageSource::open(path);
    if (!source) {
        return {};
    }
    return processImage(*source, source->decodeImage(), colorAdjust, filter, clipTransform,
                        workers);
}

media::PixelBuffer OverlayRenderer::processImage(const imageio::ImageSource& source,
                                                 const media::PixelBuffer& decoded,
                                                 const std::optional<ColorAdjust>& colorAdjust,
                                                 const std::optional<FilterPreset>& filter,
                                                 const std::optional<ClipTransform>& clipTransform,
                                                 WorkerPool& workers) {
    if (decoded.isNull()) {
        return {};
    }
    // Every step is noted on one picture and drawn in a single pass at the end.
    image::Picture picture = applyEXIFOrientation(source, image::Picture(decoded));
    // Orientation 1 is the upright EXIF value, so any other value counts as a change and forces a
    // render.
    bool changed = source.orientation() != 1;
    if (colorAdjust && !colorAdjust->isNeutral() && isFiniteAdjust(*colorAdjust)) {
        picture = picture.colorControls(colorAdjust->brightness, colorAdjust->contrast,
                                        colorAdjust->saturation);
        changed = true;
    }
    // An unknown preset name makes filterPreset return nothing, and the filter is then skipped
    // without counting as a change.
    if (filter && filter->isActive() && std::isfinite(filter->intensity)) {
        if (const std::optional<image::ColorOperation> preset =
                image::filterPreset(filter->name, filter->intensity)) {
            picture = picture.withColor(*preset);
            changed = true;
        }
    }
    if (clipTransform && clipTransform->cropRect) {
        // The crop is measured on the upright extent, so its fractions refer to the image as
        // displayed, not as stored.
        const Rect upright = picture.extent();
        if (const std::optional<Rect> kept =
                cropRectangle(*clipTransform->cropRect, upright.size.width, upright.size.height)) {
            picture = picture.cropped(*kept);
            changed = true;
        }
    }
    // When no step applied, the decoded buffer is returned as it is and no render is done.
    if (!changed) {
        return decoded;
    }
    return image::render(picture, workers);
}

image::Picture OverlayRenderer::applyEXIFOrientation(const imageio::ImageSource& source,
                                                     const image::Picture& image) {
    return image.orientExif(source.orientation());
}

std::optional<image::Picture>
OverlayRenderer::positionImageOverlay(const media::PixelBuffer& image,
                                      const ColorAdjustInstruction::ImageOverlayEntry& entry,
                                      media::Size renderSize) {
    if (image.isNull()) {
        return std::nullopt;
    }
    const double w = image.width();
    const double h = image.height();
    image::Picture picture(image);
    if (entry.clipTransform) {
        const ClipTransform& clip = *entry.clipTransform;
        Affine turn = Affine::identity();
        if (clip.rotation != 0) {
            // Rotation is about the image's centre; each flip mirrors and then translates by w or
            // h to bring the mirrored image back onto its span.
            turn = about(OverlayGeometry::rotationDegrees(clip.rotation), {w / 2, h / 2});
        }
        if (clip.flipHorizontal) {
            turn = turn.then(Affine::scale(-1, 1)).then(Affine::translation(w, 0));
        }
        if (clip.flipVertical) {
            turn = turn.then(Affine::scale(1, -1)).then(Affine::translation(0, h));
        }
        if (!turn.isIdentity()) {
            picture = picture.transformed(turn);
            const Rect turned = picture.extent();
            // Rotating a non-square image about its centre moves the extent's corner off the
            // origin; shifting it back lets the fit and centring below start from (0, 0).
            if (turned.minX() != 0 || turned.minY() != 0) {
                picture = picture.transformed(Affine::translation(-turned.minX(), -turned.minY()));
            }
        }
    }
    const Rect extent = picture.extent();
    const double ew = extent.size.width;
    const double eh = extent.size.height;
    // The fit divides by the extent.
    if (!(ew > 0 && eh > 0)) {
        return std::nullopt;
    }
    const double frameWidth = renderSize.width;
    const double frameHeight = renderSize.height;
    // The fit is the largest scale that shows the whole image: a 4000 x 3000 photo in 1920 x 1080
    // gives min(0.48, 0.36) = 0.36, and the 1440 x 1080 result is centred with its corner at (240,
    // 0).
    const double fit = std::min(frameWidth / ew, frameHeight / eh);
    const OverlayTransform overlay = entry.overlayTransform.value_or(OverlayTransform{});
    double scale = fit;
    media::Point corner{(frameWidth - fit * ew) / 2, (frameHeight - fit * eh) / 2};
    // Only a transform away from (0.5, 0.5, 1) moves the image. Its y counts from the top, hence 1
    // - y, and the scaled image is centred on that point.
    if (std::abs(overlay.x - 0.5) >= neutralTolerance ||
        std::abs(overlay.y - 0.5) >= neutralTolerance ||
        std::abs(overlay.scale - 1) >= neutralTolerance) {
        scale = fit * overlay.scale;
        corner = {overlay.x * frameWidth - scale * ew / 2,
                  (1 - overlay.y) * frameHeight - scale * eh / 2};
    }
    const Affine placement =
        Affine::scale(scale, scale).then(Affine::translation(corner.x, corner.y));
    // Non-finite overlay values would make a non-finite map, so such a placement gives nothing.
    if (!isFinite(placement)) {
        return std::nullopt;
    }
    return picture.transformed(placement);
}

TextStyle OverlayRenderer::outputTextStyle(const TextStyle& style, media::Size renderSize) {
    TextStyle output = style;
    // Only the font size is scaled; every other field is copied from the style.
    output.fontSize = outputFontSize(style.fontSize, renderSize.height);
    return output;
}

double OverlayRenderer::outputBoxWidth(const TextStyle& style, media::Size renderSize) {
    return boxWidthFraction(style) * renderSize.width;
}

media::PixelBuffer
OverlayRenderer::renderTextImage(const ColorAdjustInstruction::TextOverlayEntry& entry,
                                 media::Size renderSize) {
    if (entry.text.empty()) {
        return {};
    }
    const TextStyle style = outputTextStyle(entry.style, renderSize);
    // The box width depends only on W, so it is taken from the entry's own style rather than the
    // scaled one.
    const double boxWidth = outputBoxWidth(entry.style, renderSize);
    const media::Size box = TextRenderer::measureTextSize(entry.text, style, boxWidth);
    // A text that lays out to no area gives a null buffer, which positionTextOverlay then rejects.
    if (!(box.width > 0 && box.height > 0)) {
        return {};
    }
    return TextRenderer::render(entry.text, style, box);
}

double OverlayRenderer::textYOrigin(const TextPosition& position, double renderHeight,
                                    double scaledLayerHeight) {
    double y = 0;
    // Each preset centres the layer on an anchor line: with H 1080 and a layer 120 high, top gives
    // 0.92 x 1080 - 60 = 933.6 and bottom gives 0.08 x 1080 - 60 = 26.4.
    switch (position.kind()) {
    case TextPosition::Kind::center:
        y = (renderHeight - scaledLayerHeight) / 2;
        break;
    case TextPosition::Kind::top:
        y = topAnchor * renderHeight - scaledLayerHeight / 2;
        break;
    case TextPosition::Kind::bottom:
        y = (1 - topAnchor) * renderHeight - scaledLayerHeight / 2;
        break;
    case TextPosition::Kind::custom:
        y = (1 - position.y()) * renderHeight - scaledLayerHeight / 2;
        break;
    }
    // The min is applied before the max, so a layer taller than the frame ends at 0.
    return std::max(std::min(y, renderHeight - scaledLayerHeight), 0.0);
}

std::optional<image::Picture>
OverlayRenderer::positionTextOverlay(const media::PixelBuffer& raster,
                                     const ColorAdjustInstruction::TextOverlayEntry& entry,
                                     media::Size renderSize) {
    if (raster.isNull()) {
        return std::nullopt;
    }
    // The raster holds two pixels per frame pixel each way.
    const std::optional<Affine> placement =
        textPlacement({raster.width() / TextRenderer::scale, raster.height() / TextRenderer::scale},
                      entry, renderSize);
    if (!placement) {
        return std::nullopt;
    }
    // The raster is first scaled down to box size, so that textPlacement's map from box space
    // applies to it.
    return image::Picture(raster).transformed(
        Affine::scale(1 / TextRenderer::scale, 1 / TextRenderer::scale).then(*placement));
}

std::optional<Affine>
OverlayRenderer::textPlacement(media::Size box,
                               const ColorAdjustInstruction::TextOverlayEntry& entry,
                               media::Size renderSize) {
    const double frameWidth = renderSize.width;
    const double frameHeight = renderSize.height;
    const double iw = box.width;
    const double ih = box.height;
    // Vertical placement uses a layer height from the font size, not the measured box. At H 1080
    // with a 24-point font, 1.3 x 57.6 = 74.88 is raised to the minimum of 120.
    const double layerHeight = std::max(
        layerHeightFactor * outputFontSize(entry.style.fontSize, frameHeight), minimumLayerHeight);
    const double y = textYOrigin(entry.position, frameHeight, layerHeight);
    const double boxWidth = boxWidthFraction(entry.style) * frameWidth;
    double boxLeft = (frameWidth - boxWidth) / 2;
    // A custom position centres the box on x W, clamped so that the box stays inside the frame;
    // every other kind centres the box across the frame.
    if (entry.position.isCustom()) {
        boxLeft = std::max(
            std::min(entry.position.x() * frameWidth - boxWidth / 2, frameWidth - boxWidth), 0.0);
    }
    // The measured text is centred within its box.
    const double x = boxLeft + (boxWidth - iw) / 2;
    Affine placement = Affine::translation(x, y);
    // The text scale is applied about the text's centre after the translation, so scaling leaves
    // that centre where the position put it.
    if (entry.textScale && *entry.textScale != 1) {
        placement = placement.then(
            about(Affine::scale(*entry.textScale, *entry.textScale), {x + iw / 2, y + ih / 2}));
    }
    if (!isFinite(placement)) {
        return std::nullopt;
    }
    return placement;
}

} // namespace vexel
