#pragma once

#include "platform/media/PixelBuffer.h"
#include "support/ForeignSamples.h"
#include "support/ImageFileWriter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace vexel::testing {

// More photos than a look decodes at once, each of other pixels, written in
// `folder`, then `damaged`, a PNG whose header reads well but which gives no
// picture: while a look at them is held at its decodes, some are being
// decoded and the rest not begun.
inline std::vector<std::filesystem::path>
writeMorePhotosThanCores(const std::filesystem::path& folder,
                         const std::string& damaged = "scratched.png") {
    std::filesystem::create_directories(folder);
    const std::size_t count = std::max(1U, std::thread::hardware_concurrency()) + 2;
    std::vector<std::filesystem::path> files;
    for (std::size_t i = 0; i < count; ++i) {
        media::PixelBuffer pixels = media::PixelBuffer::create(64, 48);
        for (int y = 0; y < pixels.height(); ++y) {
            std::uint8_t* row = pixels.row(y);
            for (int x = 0; x < pixels.width(); ++x) {
                row[4 * x] = static_cast<std::uint8_t>(i * 40 + y);
                row[4 * x + 1] = static_cast<std::uint8_t>(96 + x);
                row[4 * x + 2] = 200;
                row[4 * x + 3] = 255;
            }
        }
        const bool heic = i == 0;
        files.push_back(folder / ("photo-" + std::to_string(i) + (heic ? ".heic" : ".jpg")));
        writeImageFile(files.back(), pixels, heic ? ImageFileFormat::heic : ImageFileFormat::jpeg);
    }
    files.push_back(folder / damaged);
    std::filesystem::rename(writeSample(folder, BrokenSample::pngScratched), files.back());
    return files;
}

} // namespace vexel::testing
