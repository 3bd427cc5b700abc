#pragma once

#include "platform/imageio/ImageHeader.h"
#include "platform/media/PixelBuffer.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace vexel::imageio {

// A still image file opened for decoding: PNG, JPEG, GIF and the other formats
// of the desktop's image library, and HEIF (.heic). Only the first image of a
// file counts. The whole file is read when it is opened; decoding may then
// happen on any thread, several at once. Qt's image formats need no
// QGuiApplication. The first open raises Qt's process-wide limit on the
// memory of one decoded image (128 MB by default) to that of the largest
// PixelBuffer, so that photos of many megapixels decode; it is never lowered.
class ImageSource {
public:
    // Files larger than this are not read: no image a PixelBuffer can hold
    // comes out of one.
    static constexpr std::uintmax_t maxFileSize = std::uintmax_t{1} << 30;

    // Nothing when the file cannot be read, is too large, or is in no format
    // that can be decoded here. The path is used as it is, whatever its bytes.
    static std::optional<ImageSource> open(const std::filesystem::path& path);

    // The first image as stored, not yet turned upright, as premultiplied BGRA.
    // Null when its data is broken or it is larger than a PixelBuffer can be.
    // HEIF images come out with the rotation and mirroring of their file
    // already applied: their orientation() is then always 1.
    media::PixelBuffer decodeImage() const;

    // The same at no less than `scale` (0 to 1) of its width and height, to
    // within a pixel: what header().decodedSize(scale) says. A JPEG is
    // decoded at the fewest eighths that cover it, which takes that share of
    // the memory and less of the time; the other formats are decoded whole.
    media::PixelBuffer decodeImage(double scale) const;

    // What the file's header says; read again at every call.
    ImageHeader header() const;
    // The same read from the file at `path` itself, which is not held: as
    // open(path)->header() gives it, nothing where open() gives nothing.
    static std::optional<ImageHeader> readHeader(const std::filesystem::path& path);

    // Whether decodeImage() gives a picture, found at less cost: a JPEG is
    // decoded at an eighth of its width and height, which still reads all
    // of its data (a fault anywhere in it ends the decoding) but makes a
    // sixty-fourth of the pixels; a HEIF image keeps the colours it is stored
    // in. Other formats are decoded as decodeImage() decodes them. A JPEG
    // whose data is cut short passes: it shows what it holds, grey below.
    bool decodes() const;

    // Whether the file's header describes a picture a PixelBuffer can hold,
    // found without decoding any of its data: a JPEG cut inside its header,
    // or noise after its start marker, says no at once; one broken further
    // on says yes, and only decodes() finds it. A format that does not tell
    // its size before decoding says yes.
    bool describesPicture() const;

    // The EXIF orientation (1 to 8) of the first image: the turn and mirror that
    // make decodeImage() upright. 1 when the file names none.
    int orientation() const { return orientation_; }

private:
    enum class Format { heif, qt };

    ImageSource(std::shared_ptr<const std::vector<std::uint8_t>> bytes, Format format,
                int orientation)
        : bytes_(std::move(bytes))
        , format_(format)
        , orientation_(orientation) {}

    std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
    Format format_;
    int orientation_;
};

} // namespace vexel::imageio
