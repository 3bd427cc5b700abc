/*
 * Tests the orientation readers on TIFF and PNG bytes built by hand, then ImageSource on files
 * written here and on bundled samples. Opening must refuse anything that is not a readable image.
 * The orientation is reported and the pixels are decoded as stored. readHeader on a file agrees
 * with the header of the source opened from it. decodes() agrees with what decodeImage actually
 * gives, and describesPicture never refuses a picture that decodes. Further cases cover lossy WebP
 * stills and the largest size a pixel buffer can hold.
 */
#include "platform/imageio/ImageSource.h"
#include "platform/image/TestPixels.h"
#include "platform/imageio/ExifOrientation.h"
#include "support/ForeignSamples.h"
#include "support/ImageFileWriter.h"
#include "support/media/TemporaryFolder.h"

#include <QImageReader>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace vexel::imageio {
namespace {

using image::test::makeBuffer;
using testing::ImageFileFormat;

// Each value is cut to its low 8 bits, so characters and numbers can be mixed in one list.
std::vector<std::uint8_t> bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int v : values) {
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

// TIFF headers of both byte orders with one directory entry.
std::vector<std::uint8_t> littleEndianTiff(int tag, int type, int count, int value) {
    // The header is 26 bytes: byte order at 0–1, 42 at 2, directory offset 8 at 4, entry count 1
    // at 8–9, then one entry with its tag at 10–11, type at 12, count at 14 and a two-byte value
    // at 18–19. The test's edits below rely on these positions.
    return bytes({'I', 'I',   42, 0, 8, 0,     0, 0, 1, 0, tag & 0xFF, tag >> 8, type,
                  0,   count, 0,  0, 0, value, 0, 0, 0, 0, 0,          0,        0});
}

std::vector<std::uint8_t> bigEndianTiff(int value) {
    // The same 26-byte layout in big-endian order, with the tag and type fixed and the value in
    // the low byte at index 19.
    return bytes({'M', 'M', 0, 42, 0, 0, 0,     8, 0, 1, 0x01, 0x12, 0,
                  3,   0,   0, 0,  1, 0, value, 0, 0, 0, 0,    0,    0});
}

TEST(ExifOrientationTest, ReadsTheTagOfEitherByteOrderAndRefusesWhatDoesNotHoldTogether) {
    EXPECT_EQ(exifOrientation(littleEndianTiff(0x0112, 3, 1, 6)), 6);
    EXPECT_EQ(exifOrientation(bigEndianTiff(8)), 8);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> tiff;
    };
    std::vector<std::uint8_t> directoryPastEnd = littleEndianTiff(0x0112, 3, 1, 6);
    // The directory offset becomes 240, far past the 26 bytes.
    directoryPastEnd[4] = 0xF0;
    std::vector<std::uint8_t> entriesPastEnd = littleEndianTiff(0x0112, 3, 1, 6);
    // With both count bytes at 0xFF, the directory claims 65535 entries.
    entriesPastEnd[8] = 0xFF;
    entriesPastEnd[9] = 0xFF;
    entriesPastEnd[10] = 0x01; // not the tag: the reader walks on to the next entry
    std::vector<std::uint8_t> truncated = littleEndianTiff(0x0112, 3, 1, 6);
    // Keeping 19 bytes leaves only the first byte of the two-byte value at index 18.
    truncated.resize(19);
    const std::vector<Case> refused = {
        {"empty", {}},
        {"no byte order", bytes({'X', 'X', 42, 0, 8, 0, 0, 0})},
        {"wrong magic", bytes({'I', 'I', 43, 0, 8, 0, 0, 0})},
        {"directory past the end", directoryPastEnd},
        {"entries past the end", entriesPastEnd},
        {"value cut off", truncated},
        {"another tag", littleEndianTiff(0x0110, 3, 1, 6)},
        {"not a short", littleEndianTiff(0x0112, 4, 1, 6)},
        {"no values", littleEndianTiff(0x0112, 3, 0, 6)},
        {"zero", littleEndianTiff(0x0112, 3, 1, 0)},
        {"nine", littleEndianTiff(0x0112, 3, 1, 9)},
    };
    for (const Case& c : refused) {
        // Each malformed case must give no orientation at all, never a guessed one.
        EXPECT_EQ(exifOrientation(c.tiff), std::nullopt) << c.name;
    }
}

TEST(ExifOrientationTest, FindsTheExifChunkOfAPngAndStopsAtBrokenChunks) {
    const std::vector<std::uint8_t> signature =
        bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
    const std::vector<std::uint8_t> tiff = bigEndianTiff(3);
    // The length is four big-endian bytes with only the low byte set, so the data here must stay
    // under 256 bytes.
    auto chunk = [](const char* type, const std::vector<std::uint8_t>& data) {
        std::vector<std::uint8_t> out = bytes({0, 0, 0, static_cast<int>(data.size())});
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), data.begin(), data.end());
        out.insert(out.end(), 4, 0); // CRC, not checked
        return out;
    };
    auto file = [&](std::vector<std::vector<std::uint8_t>> chunks) {
        std::vector<std::uint8_t> out = signature;
        for (const auto& c : chunks) {
            out.insert(out.end(), c.begin(), c.end());
        }
        return out;
    };
    EXPECT_EQ(pngExifOrientation(file({chunk("IHDR", bytes({1, 2, 3})), chunk("eXIf", tiff)})), 3);
    // The reader stops at IEND, so an eXIf chunk placed after it is never seen.
    EXPECT_EQ(pngExifOrientation(file({chunk("IHDR", {}), chunk("IEND", {}), chunk("eXIf", tiff)})),
              std::nullopt);
    std::vector<std::uint8_t> overlong = file({chunk("eXIf", tiff)});
    // Index 8 is the high byte of the first chunk's length, just after the 8-byte signature.
    overlong[8] = 0x7F; // the chunk claims two gigabytes
    EXPECT_EQ(pngExifOrientation(overlong), std::nullopt);
    std::vector<std::uint8_t> cut = file({chunk("eXIf", tiff)});
    // Dropping 10 bytes removes the 4-byte CRC and the last 6 bytes of the TIFF data.
    cut.resize(cut.size() - 10);
    EXPECT_EQ(pngExifOrientation(cut), std::nullopt);
    // The bare TIFF bytes lack the PNG signature, so they are refused.
    EXPECT_EQ(pngExifOrientation(tiff), std::nullopt);
}

TEST(ImageSourceTest, OpensNothingButReadableImagesAndDecodesNothingBroken) {
    const testing::TemporaryFolder folder;
    const media::PixelBuffer pixels = makeBuffer(16, 8, [](int x, int) {
        return image::test::Bgra{0, 0, x * 16, 255};
    });
    testing::writeImageFile(folder / "picture.png", pixels, ImageFileFormat::png, 5);

    const std::optional<ImageSource> source = ImageSource::open(folder / "picture.png");
    ASSERT_TRUE(source);
    EXPECT_EQ(source->orientation(), 5);
    const media::PixelBuffer decoded = source->decodeImage();
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.width(), 16); // as stored: turning upright is the caller's
    EXPECT_EQ(image::test::pixelAt(decoded, 15, 0), (image::test::Bgra{0, 0, 240, 255}));

    std::ifstream in(folder / "picture.png", std::ios::binary);
    std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first 45 bytes may or may not open, depending on how much header survives; if they do
    // open, decoding must still give nothing.
    std::ofstream(folder / "cut.png", std::ios::binary) << whole.substr(0, 45);
    std::ofstream(folder / "notes.png") << "not an image at all";
    std::ofstream(folder / "empty.jpg");
    std::filesystem::create_directory(folder / "folder.png");

    const std::optional<ImageSource> cut = ImageSource::open(folder / "cut.png");
    if (cut) {
        EXPECT_TRUE(cut->decodeImage().isNull());
    }
    // A text file, an empty file, a folder and a missing path must each be refused by both open
    // and readHeader.
    for (const char* name : {"notes.png", "empty.jpg", "folder.png", "missing.png"}) {
        EXPECT_FALSE(ImageSource::open(folder / name)) << name;
        EXPECT_FALSE(ImageSource::readHeader(folder / name)) << name;
    }
}

std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The check says what decoding gives, whatever the format and wherever the
// fault: a JPEG broken in its middle ends decoding with an error, which only
// a check that reads all of its data finds. A JPEG whose data is cut short
// gives its upper rows and grey below, as image viewers show it.
TEST(ImageSourceTest, TheCheckSaysWhatDecodingGivesAndACutShortJpegShowsGreyBelow) {
    const testing::TemporaryFolder folder;
    const media::PixelBuffer pixels = makeBuffer(320, 240, [](int x, int y) {
        return image::test::Bgra{(x * 7 + y * 3) % 256, (x ^ y) % 256, (x * y) % 256, 255};
    });
    // Turned as cameras store them, for their headers.
    testing::writeImageFile(folder / "whole.jpg", pixels, ImageFileFormat::jpeg, 6);
    testing::writeImageFile(folder / "whole.heic", pixels, ImageFileFormat::heic, 6);
    testing::writeImageFile(folder / "deep.heic", pixels, ImageFileFormat::heic10Bit);
    testing::writeImageFile(folder / "whole.png", pixels, ImageFileFormat::png, 3);
    std::vector<std::filesystem::path> files = {
        folder / "whole.jpg",
        folder / "whole.heic",
        folder / "deep.heic",
        folder / "whole.png",
        testing::writeSample(folder.path(), testing::ForeignSample::webp),
        testing::writeSample(folder.path(), testing::ForeignSample::tiff),
        testing::writeSample(folder.path(), testing::ForeignSample::bmp),
        testing::writeSample(folder.path(), testing::ForeignSample::cutShortJpeg),
        testing::writeSample(folder.path(), testing::BrokenSample::jpegCutInHeader),
        testing::writeSample(folder.path(), testing::BrokenSample::jpegNoise),
        testing::writeSample(folder.path(), testing::BrokenSample::pngScratched)};
    const std::string jpeg = fileBytes(folder / "whole.jpg");
    for (const char* kind : {"heic", "png"}) {
        const std::string whole = fileBytes(folder / (std::string("whole.") + kind));
        files.push_back(folder / (std::string("half.") + kind));
        std::ofstream(files.back(), std::ios::binary) << whole.substr(0, whole.size() / 2);
    }
    std::mt19937 random(11);
    for (int i = 0; i < 12; ++i) {
        std::string broken = jpeg;
        // The damage starts somewhere in the middle half of the file and spans up to 1000 bytes.
        // The fixed seed 11 makes every run damage the same bytes.
        const std::size_t at = broken.size() / 4 + random() % (broken.size() / 2);
        for (std::size_t j = at; j < std::min(at + 1000, broken.size()); ++j) {
            broken[j] = static_cast<char>(random() & 0xFF);
        }
        files.push_back(folder / ("broken-" + std::to_string(i) + ".jpg"));
        std::ofstream(files.back(), std::ios::binary) << broken;
    }

    // Counts files that either fail to open or decode to a null buffer.
    int refused = 0;
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::optional<ImageSource> source = ImageSource::open(file);
        // Read from the file itself, the header says what the bytes held say.
        EXPECT_EQ(ImageSource::readHeader(file),
                  source ? std::optional(source->header()) : std::nullopt);
        const bool decoded = source && !source->decodeImage().isNull();
        EXPECT_EQ(source && source->decodes(), decoded);
        // The header's word, without decoding, never refuses what decodes.
        if (decoded) {
            EXPECT_TRUE(source->describesPicture());
        }
        refused += decoded ? 0 : 1;
    }
    // Both samples of a broken JPEG, and most JPEGs broken in the middle.
    EXPECT_GE(refused, 12);
    for (const char* name : {"whole.jpg", "whole.heic", "deep.heic", "whole.png", "photo.webp",
                             "scan.tiff", "drawing.bmp", "cut-short.jpg"}) {
        // Each name must open, since the optional is dereferenced, and must decode as well.
        EXPECT_TRUE(ImageSource::open(folder / name)->decodes()) << name;
    }
    // Broken inside their headers, the samples are told from their headers
    // alone; a picture damaged past a whole header only by decoding.
    for (const char* name : {"cut.jpg", "noise.jpg"}) {
        // These samples are broken inside their headers, so neither the header check nor decoding
        // may accept them.
        const std::optional<ImageSource> source = ImageSource::open(folder / name);
        EXPECT_FALSE(source && source->decodes()) << name;
        EXPECT_FALSE(source && source->describesPicture()) << name;
    }
    // The scratched PNG keeps a whole header, so only decoding can tell that it is damaged.
    const std::optional<ImageSource> scratched = ImageSource::open(folder / "scratched.png");
    ASSERT_TRUE(scratched);
    EXPECT_TRUE(scratched->describesPicture());
    EXPECT_FALSE(scratched->decodes());

    // The test frame: grey on the left, blue on the right, down to where the
    // data stops; mid grey below.
    const media::PixelBuffer cut = ImageSource::open(folder / "cut-short.jpg")->decodeImage();
    // The cut-short JPEG keeps its full 320×240 size; only its content ends early.
    ASSERT_EQ(cut.width(), 320);
    ASSERT_EQ(cut.height(), 240);
    // Channels are in BGRA order, so at (240, 40), in the upper right, channel 0 is blue and must
    // be high while channel 2 stays low.
    const image::test::Bgra top = image::test::pixelAt(cut, 240, 40);
    EXPECT_GT(top[0], 180);
    EXPECT_LT(top[2], 60);
    for (const int x : {10, 160, 310}) {
        // Row 235 lies below where the data stops, and each colour channel there must be within 3
        // of 128.
        const image::test::Bgra bottom = image::test::pixelAt(cut, x, 235);
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_NEAR(bottom[channel], 128, 3) << x;
        }
    }
}

TEST(ImageSourceTest, DecodesWebPStillsAsBrowsersAndPhonesWriteThem) {
    const testing::TemporaryFolder folder;
    const std::filesystem::path still =
        testing::writeSample(folder.path(), testing::ForeignSample::webp);
    const std::optional<ImageSource> source = ImageSource::open(still);
    ASSERT_TRUE(source);
    // This sample is expected to carry orientation 1.
    EXPECT_EQ(source->orientation(), 1);
    const media::PixelBuffer decoded = source->decodeImage();
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.width(), 64);
    EXPECT_EQ(decoded.height(), 48);
    // Lossy, but the picture's halves are still grey and blue.
    const image::test::Bgra blue = image::test::pixelAt(decoded, 48, 30);
    EXPECT_GT(blue[0], 180);
    EXPECT_LT(blue[2], 60);
    const image::test::Bgra grey = image::test::pixelAt(decoded, 16, 30);
    EXPECT_LT(std::abs(grey[0] - grey[2]), 20);
}

TEST(ImageSourceTest, DecodesPhotosOfManyMegapixelsButNothingLargerThanAPixelBuffer) {
    const testing::TemporaryFolder folder;
    testing::writeSolidPng(folder / "small.png", 3, 2, 200);
    const std::optional<ImageSource> small = ImageSource::open(folder / "small.png");
    ASSERT_TRUE(small);
    // In a 3×2 picture, (2, 1) is the last pixel, so the whole solid fill must reach it.
    EXPECT_EQ(image::test::pixelAt(small->decodeImage(), 2, 1),
              (image::test::Bgra{0, 0, 200, 255}));
    // Qt refuses anything over 128 MB of pixels by default, a 36-megapixel
    // photo already; decoding one here takes longer than a test may.
    constexpr long long kLargestPixelBuffer = 16384LL * 16384 * 4;
    // allocationLimit is given in megabytes, and shifting by 20 turns it into bytes. 16384 × 16384
    // × 4 bytes is 1 GiB, so the limit must be at least 1024 MB.
    EXPECT_GE(static_cast<long long>(QImageReader::allocationLimit()) << 20, kLargestPixelBuffer);

    // One pixel wider than a pixel buffer allows: the header still opens, but decoding must give a
    // null buffer.
    testing::writeSolidPng(folder / "wide.png", media::PixelBuffer::maxDimension + 1, 1, 10);
    const std::optional<ImageSource> wide = ImageSource::open(folder / "wide.png");
    ASSERT_TRUE(wide);
    EXPECT_TRUE(wide->decodeImage().isNull());
}

} // namespace
} // namespace vexel::imageio
