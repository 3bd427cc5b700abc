/*
 * Wraps libheif to recognise, size, check and decode the primary image of a HEIF file. Every entry
 * point except isHeif first goes through primaryImage, which reads the file into a fresh context,
 * takes its primary image handle and refuses dimensions outside 1 to PixelBuffer::maxDimension.
 * The deleter structs return each libheif object to its own free or release call when its
 * unique_ptr goes. decodeHeif asks for interleaved 8-bit RGBA and reorders it to premultiplied
 * BGRA, while heifDecodes only decodes the image in its stored form to see whether that succeeds.
 */
#include "platform/imageio/HeifImage.h"

#include <libheif/heif.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace vexel::imageio::detail {

namespace {

struct ContextFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleRelease {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageRelease {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
struct OptionsFree {
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};

// Adding 127 before dividing by 255 rounds to nearest: channel 200 at alpha 100 gives 20127 / 255
// = 78, as 78.4 rounds to; alpha 255 leaves the channel unchanged.
inline std::uint8_t premultiplied(std::uint8_t channel, std::uint8_t alpha) {
    return static_cast<std::uint8_t>((channel * alpha + 127) / 255);
}

// The file read by `read` into a context and its primary image found, no
// larger than a PixelBuffer; none when either fails.
struct PrimaryImage {
    std::unique_ptr<heif_context, ContextFree> context;
    // Members are destroyed in reverse order, so the handle is released before the context it came
    // from.
    std::unique_ptr<heif_image_handle, HandleRelease> handle;
};

// Read takes the context and returns a heif_error, so memory and file sources share the same
// checks.
template <class Read> std::optional<PrimaryImage> primaryImage(Read read) {
    // The pointer stays null when allocation fails, which the next check catches.
    PrimaryImage primary{std::unique_ptr<heif_context, ContextFree>(heif_context_alloc()), {}};
    if (!primary.context) {
        return std::nullopt;
    }
    if (read(primary.context.get()).code != heif_error_Ok) {
        return std::nullopt;
    }
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(primary.context.get(), &rawHandle).code !=
        heif_error_Ok) {
        return std::nullopt;
    }
    // The handle is owned only once the call has succeeded, so a failure leaves nothing to
    // release.
    primary.handle.reset(rawHandle);
    const int width = heif_image_handle_get_width(primary.handle.get());
    const int height = heif_image_handle_get_height(primary.handle.get());
    if (width < 1 || height < 1 || width > media::PixelBuffer::maxDimension ||
        height > media::PixelBuffer::maxDimension) {
        return std::nullopt;
    }
    return primary;
}

// The context reads the caller's bytes in place.
std::optional<PrimaryImage> primaryImage(std::span<const std::uint8_t> file) {
    // The bytes are not copied, so the span must stay valid for as long as the returned
    // PrimaryImage lives.
    return primaryImage([&](heif_context* context) {
        return heif_context_read_from_memory_without_copy(context, file.data(), file.size(),
                                                          nullptr);
    });
}

// Width and height are read again from the handle; nothing when primaryImage refused the file.
std::optional<std::pair<int, int>> sizeOf(const std::optional<PrimaryImage>& primary) {
    if (!primary) {
        return std::nullopt;
    }
    return std::pair{heif_image_handle_get_width(primary->handle.get()),
                     heif_image_handle_get_height(primary->handle.get())};
}

} // namespace

bool isHeif(std::span<const std::uint8_t> file) {
    // The file type box that begins every HEIF file is all libheif looks at.
    return heif_check_filetype(file.data(),
                               static_cast<int>(std::min(file.size(), kHeifProbeSize))) ==
           heif_filetype_yes_supported;
}

std::optional<std::pair<int, int>> heifSize(std::span<const std::uint8_t> file) {
    return sizeOf(primaryImage(file));
}

std::optional<std::pair<int, int>> heifSize(const std::filesystem::path& file) {
    // libheif still reads the coded data in with the boxes that describe it
    // (for as long as this takes), but no copy of the file is held beside it.
    return sizeOf(primaryImage([&](heif_context* context) {
        return heif_context_read_from_file(context, file.c_str(), nullptr);
    }));
}

bool heifDescribesPicture(std::span<const std::uint8_t> file) {
    return primaryImage(file).has_value();
}

bool heifDecodes(std::span<const std::uint8_t> file) {
    const std::optional<PrimaryImage> primary = primaryImage(file);
    if (!primary) {
        return false;
    }
    // The options come from libheif's allocator and go back through heif_decoding_options_free.
    std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
    if (!options) {
        return false;
    }
    // With transformations ignored and colourspace and chroma left undefined, the image is decoded
    // as stored, with no rotation, mirroring or conversion to RGB.
    options->ignore_transformations = 1;
    heif_image* rawImage = nullptr;
    const heif_error decoded =
        heif_decode_image(primary->handle.get(), &rawImage, heif_colorspace_undefined,
                          heif_chroma_undefined, options.get());
    // The image is owned before the result is checked, so it is released on both paths.
    const std::unique_ptr<heif_image, ImageRelease> image(rawImage);
    return decoded.code == heif_error_Ok && image;
}

media::PixelBuffer decodeHeif(std::span<const std::uint8_t> file) {
    const std::optional<PrimaryImage> primary = primaryImage(file);
    if (!primary) {
        return {};
    }
    heif_image_handle* const handle = primary->handle.get();
    // Decoding applies the file's rotation, mirroring and clean aperture.
    heif_image* rawImage = nullptr;
    if (heif_decode_image(handle, &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA,
                          nullptr)
            .code != heif_error_Ok) {
        return {};
    }
    std::unique_ptr<heif_image, ImageRelease> image(rawImage);
    const int outWidth = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int outHeight = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const std::uint8_t* plane =
        heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    // Deeper images come out of the conversion at 8 bits as well; anything
    // else would be misread.
    if (plane == nullptr ||
        heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved) != 8 ||
        outWidth < 1 || outHeight < 1 || outWidth > media::PixelBuffer::maxDimension ||
        outHeight > media::PixelBuffer::maxDimension || stride < 4 * outWidth) {
        // A stride of at least 4 × width means every row holds width RGBA pixels; width 100 needs
        // at least 400 bytes.
        return {};
    }
    media::PixelBuffer pixels = media::PixelBuffer::create(outWidth, outHeight);
    for (int y = 0; y < outHeight; ++y) {
        // Rows may be padded beyond 4 × width, so each row starts at a multiple of stride.
        const std::uint8_t* in = plane + static_cast<std::size_t>(y) * stride;
        std::uint8_t* out = pixels.row(y);
        for (int x = 0; x < outWidth; ++x, in += 4, out += 4) {
            const std::uint8_t alpha = in[3];
            // The source is R, G, B, A, so red and blue trade places to give B, G, R, A.
            out[0] = premultiplied(in[2], alpha);
            out[1] = premultiplied(in[1], alpha);
            out[2] = premultiplied(in[0], alpha);
            out[3] = alpha;
        }
    }
    return pixels;
}

} // namespace vexel::imageio::detail
