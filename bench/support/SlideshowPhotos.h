#pragma once

#include "support/DetailedPhoto.h"
#include "support/ImageFileWriter.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vexel::bench {

// Photos of 12 megapixels as a phone takes them, JPEG and HEIC by turns.
constexpr int kSlideshowPhotoWidth = 4000;
constexpr int kSlideshowPhotoHeight = 3000;

// Photo i of a slide show: IMG_<1000 + i>.jpg for even i, .heic for odd.
inline std::filesystem::path slideshowPhotoPath(const std::filesystem::path& folder, int i) {
    return folder / ("IMG_" + std::to_string(1000 + i) + (i % 2 == 0 ? ".jpg" : ".heic"));
}

// Three distinct JPEGs and one HEIC (libx265 takes seconds a photo to
// write), copied to `count` files: each file is a photo of its own to the
// editor, decoded in full.
inline void writeSlideshowPhotos(const std::filesystem::path& folder, int count) {
    auto photo = [](int seed) {
        return pixelsOf(detailedPhoto(kSlideshowPhotoWidth, kSlideshowPhotoHeight, seed));
    };
    std::filesystem::create_directories(folder);
    std::vector<std::filesystem::path> jpegs;
    for (int i = 0; i < 3; ++i) {
        jpegs.push_back(folder / ("original-" + std::to_string(i) + ".jpg"));
        testing::writeImageFile(jpegs.back(), photo(i), testing::ImageFileFormat::jpeg);
    }
    const std::filesystem::path heic = folder / "original.heic";
    testing::writeImageFile(heic, photo(7), testing::ImageFileFormat::heic);
    for (int i = 0; i < count; ++i) {
        std::filesystem::copy_file(i % 2 == 0 ? jpegs[(i / 2) % 3] : heic,
                                   slideshowPhotoPath(folder, i),
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

// Photos of 48 megapixels (8000 x 6000), as the main camera of a recent
// phone takes them at full resolution.
constexpr int kLargePhotoWidth = 8000;
constexpr int kLargePhotoHeight = 6000;

// Large photo i of a slide show: DSC_<1000 + i>.jpg.
inline std::filesystem::path largePhotoPath(const std::filesystem::path& folder, int i) {
    return folder / ("DSC_" + std::to_string(1000 + i) + ".jpg");
}

// `count` distinct JPEGs of 48 megapixels.
inline void writeLargePhotos(const std::filesystem::path& folder, int count) {
    std::filesystem::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        testing::writeImageFile(largePhotoPath(folder, i),
                                pixelsOf(detailedPhoto(kLargePhotoWidth, kLargePhotoHeight, i)),
                                testing::ImageFileFormat::jpeg);
    }
}

} // namespace vexel::bench
