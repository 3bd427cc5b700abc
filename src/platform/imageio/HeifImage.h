#pragma once

// HEIF decoding through libheif; used by ImageSource only.

#include "platform/media/PixelBuffer.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <utility>

namespace vexel::imageio::detail {

// The start of a file that tells whether it is one.
constexpr std::size_t kHeifProbeSize = 4096;

// Whether the bytes begin like a HEIF file that libheif reads: the first
// kHeifProbeSize of them are looked at.
bool isHeif(std::span<const std::uint8_t> file);

// The primary image, its rotation and mirroring applied, as premultiplied
// BGRA. Null when decoding fails or the image is too large.
media::PixelBuffer decodeHeif(std::span<const std::uint8_t> file);

// The width and height of the primary image as decodeHeif() gives it (turned
// by the file's rotation), read without decoding it; none as
// heifDescribesPicture() says no.
std::optional<std::pair<int, int>> heifSize(std::span<const std::uint8_t> file);
// The same read from the file itself, without holding it.
std::optional<std::pair<int, int>> heifSize(const std::filesystem::path& file);

// Whether the file's boxes name a primary image a PixelBuffer can hold, read
// without decoding it.
bool heifDescribesPicture(std::span<const std::uint8_t> file);

// Whether decodeHeif() gives a picture: the primary image decoded as it is
// stored, neither turned nor converted to RGB.
bool heifDecodes(std::span<const std::uint8_t> file);

} // namespace vexel::imageio::detail
