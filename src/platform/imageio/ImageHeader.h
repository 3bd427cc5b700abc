#pragma once

namespace vexel::imageio {

// What a still image file's header tells of its first image, read without
// decoding its data, and the sizes it can be decoded at.
struct ImageHeader {
    struct Size {
        int width = 0;
        int height = 0;

        friend bool operator==(const Size&, const Size&) = default;
    };

    // As ImageSource::decodeImage() gives it; zero for a format that does not
    // tell its size before decoding.
    Size size;
    // The EXIF orientation (1 to 8) that turns that picture upright.
    int orientation = 1;
    // Whether the decoder makes the picture smaller for less work and memory
    // (a JPEG: at k eighths of its width and height, 1 <= k <= 8).
    bool reducible = false;

    // The size ImageSource::decodeImage(scale) gives for a `scale` of the
    // full size: the smallest the decoder can make cheaply that is at least
    // that large (to within a pixel); the full size for a scale of 1 or more,
    // a number that is not one, or a picture that is not reducible.
    Size decodedSize(double scale) const;

    friend bool operator==(const ImageHeader&, const ImageHeader&) = default;
};

} // namespace vexel::imageio
