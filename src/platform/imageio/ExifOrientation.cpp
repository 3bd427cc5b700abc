/*
 * Finds the EXIF orientation tag in a TIFF-form block and in the eXIf chunk of a PNG file. Reader
 * checks the bounds of every 2- or 4-byte unsigned read in the block's byte order, so
 * exifOrientation can walk the first directory without trusting the offsets stored in it. The PNG
 * search walks chunks through a ReadAt callback, so the same loop serves bytes in memory and a
 * file read piece by piece, and only the eXIf chunk's data reaches exifOrientation.
 */
#include "platform/imageio/ExifOrientation.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <system_error>
#include <vector>

namespace vexel::imageio {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
// Each directory entry is a 2-byte tag, a 2-byte type, a 4-byte count and 4 bytes holding the
// value or its offset.
constexpr std::size_t kDirectoryEntrySize = 12;

// Unsigned integers of either byte order, read only where the bytes reach.
class Reader {
public:
    // The span is not copied, so its bytes must outlive the Reader.
    Reader(std::span<const std::uint8_t> bytes, bool bigEndian)
        : bytes_(bytes)
        , bigEndian_(bigEndian) {}

    std::optional<std::uint32_t> read(std::size_t offset, std::size_t width) const {
        // Width is compared with what remains after offset rather than adding the two, so an
        // offset read from the file cannot wrap around.
        if (offset > bytes_.size() || width > bytes_.size() - offset) {
            return std::nullopt;
        }
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            // Bytes 01 02 give 0x0102 when big-endian; little-endian takes offset + 1 first and
            // gives 0x0201.
            const std::size_t index = bigEndian_ ? offset + i : offset + width - 1 - i;
            value = value << 8 | bytes_[index];
        }
        return value;
    }

private:
    std::span<const std::uint8_t> bytes_;
    bool bigEndian_;
};

} // namespace

std::optional<int> exifOrientation(std::span<const std::uint8_t> tiff) {
    // Eight bytes hold the byte-order mark, the 42 and the 4-byte directory offset.
    if (tiff.size() < 8) {
        return std::nullopt;
    }
    bool bigEndian = false;
    if (tiff[0] == 'M' && tiff[1] == 'M') {
        bigEndian = true;
    } else if (!(tiff[0] == 'I' && tiff[1] == 'I')) {
        return std::nullopt;
    }
    const Reader reader(tiff, bigEndian);
    const std::optional<std::uint32_t> magic = reader.read(2, 2);
    const std::optional<std::uint32_t> directory = reader.read(4, 4);
    // An unreadable magic is nullopt, which never equals 42, so it is refused here too.
    if (magic != 42u || !directory) {
        return std::nullopt;
    }
    // The directory offset counts from the start of the block.
    const std::optional<std::uint32_t> entryCount = reader.read(*directory, 2);
    if (!entryCount) {
        return std::nullopt;
    }
    for (std::uint32_t i = 0; i < *entryCount; ++i) {
        // Entries follow the 2-byte count; with the directory at 8, entry 1 starts at 8 + 2 + 12 =
        // 22.
        const std::size_t entry = std::size_t{*directory} + 2 + i * kDirectoryEntrySize;
        const std::optional<std::uint32_t> tag = reader.read(entry, 2);
        if (!tag) {
            return std::nullopt;
        }
        // The loop returns at the first entry carrying the tag, whether its value is usable or
        // not.
        if (*tag != kOrientationTag) {
            continue;
        }
        const std::optional<std::uint32_t> type = reader.read(entry + 2, 2);
        const std::optional<std::uint32_t> count = reader.read(entry + 4, 4);
        // A single short sits at the start of the entry's four value bytes.
        const std::optional<std::uint32_t> value = reader.read(entry + 8, 2);
        if (type != kShortType || !count || *count < 1 || !value || *value < 1 || *value > 8) {
            return std::nullopt;
        }
        return static_cast<int>(*value);
    }
    return std::nullopt;
}

namespace {

// Reads `into.size()` bytes of a file at `offset`; false where it has fewer.
using ReadAt = std::function<bool(std::uint64_t offset, std::span<std::uint8_t> into)>;

std::optional<int> pngExifOrientation(std::uint64_t size, const ReadAt& readAt) {
    constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::array<std::uint8_t, 8> signature{};
    if (!readAt(0, signature) || signature != kSignature) {
        return std::nullopt;
    }
    std::uint64_t chunk = kSignature.size();
    // Each chunk: its data length, a four-letter type, the data, a CRC.
    std::array<std::uint8_t, 8> header{};
    // The loop ends when fewer than 8 bytes remain, so a file without IEND also gives nothing.
    while (readAt(chunk, header)) {
        // The header always has 8 bytes, so this 4-byte read cannot come back empty.
        const std::uint32_t length = *Reader(header, true).read(0, 4);
        const std::span<const std::uint8_t> type = std::span(header).subspan(4);
        const std::uint64_t data = chunk + 8;
        // data is at most size once the header read has succeeded, so the subtraction cannot wrap.
        if (length > size - data) {
            return std::nullopt;
        }
        // Only the four letters are compared, not the string's terminator.
        if (std::equal(type.begin(), type.end(), "eXIf")) {
            std::vector<std::uint8_t> exif(length);
            return readAt(data, exif) ? exifOrientation(exif) : std::nullopt;
        }
        if (std::equal(type.begin(), type.end(), "IEND")) {
            return std::nullopt;
        }
        // Skips the data and its 4-byte CRC; a first chunk of length 13 at 8 puts the next one at
        // 8 + 8 + 13 + 4 = 33.
        chunk = data + length + 4;
    }
    return std::nullopt;
}

} // namespace

std::optional<int> pngExifOrientation(std::span<const std::uint8_t> file) {
    return pngExifOrientation(file.size(), [&](std::uint64_t offset, std::span<std::uint8_t> into) {
        if (offset > file.size() || into.size() > file.size() - offset) {
            return false;
        }
        std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(offset), into.size(), into.begin());
        return true;
    });
}

std::optional<int> pngExifOrientation(const std::filesystem::path& file) {
    std::error_code error;
    // The size error is checked together with the stream, after both have been tried.
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    std::ifstream in(file, std::ios::binary);
    if (error || !in) {
        return std::nullopt;
    }
    return pngExifOrientation(size, [&](std::uint64_t offset, std::span<std::uint8_t> into) {
        if (offset > size || into.size() > size - offset ||
            !in.seekg(static_cast<std::streamoff>(offset))) {
            return false;
        }
        in.read(reinterpret_cast<char*>(into.data()), static_cast<std::streamsize>(into.size()));
        // A short read reports false rather than handing back partly filled bytes.
        return in.gcount() == static_cast<std::streamsize>(into.size());
    });
}

} // namespace vexel::imageio
