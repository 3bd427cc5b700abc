#pragma once

#include "platform/media/PixelBuffer.h"

#include <QImage>

#include <cstddef>
#include <cstring>

namespace vexel::bench {

// A photo with detail everywhere, different for every seed, so that a
// decoder of its file does the work of a real one's.
inline QImage detailedPhoto(int width, int height, int seed) {
    QImage photo(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < width; ++x) {
            row[x] = qRgb((x / 7 + seed * 13) & 0xFF, (y / 5 + x / 31) & 0xFF,
                          ((x + y) / 11 + seed) & 0xFF);
        }
    }
    return photo;
}

// The pixels of an opaque RGB32 image, for the writers that take a buffer.
inline media::PixelBuffer pixelsOf(const QImage& image) {
    media::PixelBuffer pixels = media::PixelBuffer::create(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(pixels.row(y), image.constScanLine(y),
                    4 * static_cast<std::size_t>(image.width()));
    }
    pixels.setOpaque(true);
    return pixels;
}

} // namespace vexel::bench
