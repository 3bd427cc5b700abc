#include "platform/imageio/ImageSource.h"

#include "platform/imageio/ExifOrientation.h"
#include "platform/imageio/HeifImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <mutex>
#include <span>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace vexel::imageio {

namespace {

// Qt's premultiplied ARGB32 words lie in memory as B, G, R, A only here.
static_assert(std::endian::native == std::endian::little);

// The size of a file that may be read: none for one too large, or no file.
std::optional<std::uintmax_t> readableSize(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > ImageSource::maxFileSize) {
        return std::nullopt;
    }
    return size;
}

std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& path) {
    const std::optional<std::uintmax_t> size = readableSize(path);
    if (!size) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(*size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.gcount() != static_cast<std::streamsize>(bytes.size())) {
        return std::nullopt;
    }
    return bytes;
}

// A view of the bytes for Qt, which neither copies nor changes them.
QByteArray qtBytes(const std::vector<std::uint8_t>& bytes) {
    return QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                   static_cast<qsizetype>(bytes.size()));
}

// Qt names the same eight orientations as flags.
int exifOrientation(QImageIOHandler::Transformations transformation) {
    switch (static_cast<int>(transformation)) {
    case QImageIOHandler::TransformationMirror:
        return 2;
    case QImageIOHandler::TransformationRotate180:
        return 3;
    case QImageIOHandler::TransformationFlip:
        return 4;
    case QImageIOHandler::TransformationFlipAndRotate90:
        return 5;
    case QImageIOHandler::TransformationRotate90:
        return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90:
        return 7;
    case QImageIOHandler::TransformationRotate270:
        return 8;
    default:
        return 1;
    }
}

bool fitsPixelBuffer(const QSize& size) {
    return size.width() >= 1 && size.height() >= 1 &&
           size.width() <= media::PixelBuffer::maxDimension &&
           size.height() <= media::PixelBuffer::maxDimension;
}

// The first image of the bytes, as stored (turning upright is left to the
// caller, which does it in the same pass as the rest of its processing),
// read once `prepare` has been given the reader and the size it reports;
// null when it cannot be read or is known to be larger than a PixelBuffer.
template <class Prepare>
QImage readFirstImage(const std::vector<std::uint8_t>& bytes, Prepare prepare) {
    QByteArray data = qtBytes(bytes);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    // Formats that do not know their size before decoding report an invalid
    // one; Qt's own limit then holds them.
    const QSize size = reader.size();
    if (size.isValid() && !fitsPixelBuffer(size)) {
        return {};
    }
    prepare(reader, size);
    QImage image;
    if (!reader.read(&image)) {
        return {};
    }
    return image;
}

media::PixelBuffer copyPixels(const QImage& image) {
    if (image.isNull() || !fitsPixelBuffer(image.size())) {
        return {};
    }
    const QImage converted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (converted.isNull()) {
        return {};
    }
    media::PixelBuffer pixels = media::PixelBuffer::create(converted.width(), converted.height());
    const std::size_t rowBytes = 4 * static_cast<std::size_t>(converted.width());
    for (int y = 0; y < converted.height(); ++y) {
        std::memcpy(pixels.row(y), converted.constScanLine(y), rowBytes);
    }
    return pixels;
}

// Qt's decoders refuse images whose pixels take more than a process-wide
// number of megabytes, 128 by default: a 36-megapixel photo already. Raised
// once, before the first image is opened, to what the largest PixelBuffer
// takes; never lowered. Dimensions beyond a PixelBuffer's are refused before
// decoding, so the limit still stops images that claim more.
void allowPixelBufferSizedImages() {
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr std::int64_t kSide = media::PixelBuffer::maxDimension;
        constexpr int kMegabytes = static_cast<int>(kSide * kSide * 4 / (1024 * 1024));
        if (QImageReader::allocationLimit() != 0 && QImageReader::allocationLimit() < kMegabytes) {
            QImageReader::setAllocationLimit(kMegabytes);
        }
    });
}

// The orientation of a file of a format Qt reads, from its start on
// `device`; nothing when Qt reads none of its formats.
template <class PngOrientation>
std::optional<int> qtOrientation(QIODevice& device, PngOrientation pngOrientation) {
    QImageReader reader(&device);
    if (!reader.canRead()) {
        return std::nullopt;
    }
    const int orientation = exifOrientation(reader.transformation());
    // Qt reads the orientation of JPEG files but not the eXIf chunk of PNG.
    return orientation == 1 ? pngOrientation().value_or(1) : orientation;
}

// The header of a file of a format Qt reads, from its start on `device`.
ImageHeader qtHeader(QIODevice& device, int orientation) {
    ImageHeader header;
    header.orientation = orientation;
    QImageReader reader(&device);
    const QSize size = reader.size();
    if (size.isValid() && fitsPixelBuffer(size)) {
        header.size = {size.width(), size.height()};
        header.reducible = reader.format() == "jpeg";
    }
    return header;
}

} // namespace

std::optional<ImageSource> ImageSource::open(const std::filesystem::path& path) {
    allowPixelBufferSizedImages();
    std::optional<std::vector<std::uint8_t>> read = readFile(path);
    if (!read) {
        return std::nullopt;
    }
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(*read));
    if (detail::isHeif(*bytes)) {
        return ImageSource(std::move(bytes), Format::heif, 1);
    }
    QByteArray data = qtBytes(*bytes);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    const std::optional<int> orientation =
        qtOrientation(buffer, [&] { return pngExifOrientation(*bytes); });
    if (!orientation) {
        return std::nullopt;
    }
    return ImageSource(std::move(bytes), Format::qt, *orientation);
}

std::optional<ImageHeader> ImageSource::readHeader(const std::filesystem::path& path) {
    if (!readableSize(path)) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> start(detail::kHeifProbeSize);
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            return std::nullopt;
        }
        in.read(reinterpret_cast<char*>(start.data()), static_cast<std::streamsize>(start.size()));
        start.resize(static_cast<std::size_t>(in.gcount()));
    }
    if (detail::isHeif(start)) {
        ImageHeader header;
        if (const std::optional<std::pair<int, int>> size = detail::heifSize(path)) {
            header.size = {size->first, size->second};
        }
        return header;
    }
    // Opened by its bytes, as the file's name may not be one Qt can spell.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return std::nullopt;
    }
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return std::nullopt;
    }
    const std::optional<int> orientation =
        qtOrientation(file, [&] { return pngExifOrientation(path); });
    if (!orientation || !file.seek(0)) {
        return std::nullopt;
    }
    return qtHeader(file, *orientation);
}

media::PixelBuffer ImageSource::decodeImage() const {
    if (format_ == Format::heif) {
        return detail::decodeHeif(*bytes_);
    }
    return copyPixels(readFirstImage(*bytes_, [](QImageReader&, QSize) {}));
}

media::PixelBuffer ImageSource::decodeImage(double scale) const {
    const ImageHeader described = header();
    const ImageHeader::Size size = described.decodedSize(scale);
    if (size == described.size) {
        return decodeImage();
    }
    return copyPixels(readFirstImage(*bytes_, [&](QImageReader& reader, QSize) {
        reader.setScaledSize(QSize(size.width, size.height));
    }));
}

ImageHeader ImageSource::header() const {
    if (format_ == Format::heif) {
        ImageHeader header;
        header.orientation = orientation_;
        if (const std::optional<std::pair<int, int>> size = detail::heifSize(*bytes_)) {
            header.size = {size->first, size->second};
        }
        return header;
    }
    QByteArray data = qtBytes(*bytes_);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return qtHeader(buffer, orientation_);
}

bool ImageSource::describesPicture() const {
    if (format_ == Format::heif) {
        return detail::heifDescribesPicture(*bytes_);
    }
    QByteArray data = qtBytes(*bytes_);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.supportsOption(QImageIOHandler::Size)) {
        return true;
    }
    return fitsPixelBuffer(reader.size());
}

bool ImageSource::decodes() const {
    if (format_ == Format::heif) {
        return detail::heifDecodes(*bytes_);
    }
    bool scaled = false;
    const QImage image = readFirstImage(*bytes_, [&](QImageReader& reader, QSize size) {
        // libjpeg then works out only the average of each block of 8 × 8
        // pixels: a twelve-megapixel photo is checked in half the time of
        // its decoding, with a sixty-fourth of the memory.
        if (size.isValid() && reader.format() == "jpeg") {
            reader.setScaledSize(
                QSize(std::max(1, size.width() / 8), std::max(1, size.height() / 8)));
            scaled = true;
        }
    });
    return !image.isNull() && (scaled || fitsPixelBuffer(image.size()));
}

} // namespace vexel::imageio
