/*
 * Makes the sample files the header names. Most go through writeForeignMedia or writeForeignImage
 * with small fixed settings. For the damaged ones, a whole file is first written to a ".part" path
 * in the same folder, then its bytes are read back and the file deleted, and a cut or altered copy
 * is written under the sample's name. writeSample always joins sampleName's result to the folder,
 * so a sample's name and its path agree. Failures inside the writers reach the caller as their
 * std::runtime_error.
 */
#include "support/ForeignSamples.h"

#include "support/ForeignMedia.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <string_view>
#include <vector>

namespace vexel::testing {

namespace {

// 160 × 120 and 25 frames at ForeignVideo's default 25/1 rate: one second of picture, as long as
// the second of sound that audio() sets.
ForeignVideo video(std::string encoder, Options options = {}) {
    ForeignVideo picture;
    picture.encoder = std::move(encoder);
    picture.width = 160;
    picture.height = 120;
    picture.frameCount = 25;
    picture.options = std::move(options);
    return picture;
}

// One second of tone; every other field keeps ForeignAudio's defaults, so two channels at 440 Hz.
ForeignAudio audio(std::string encoder, int sampleRate = 48000) {
    ForeignAudio sound;
    sound.encoder = std::move(encoder);
    sound.sampleRate = sampleRate;
    sound.seconds = 1.0;
    return sound;
}

// libvpx's realtime deadline and cpu-used 8 favour encoding speed over quality.
ForeignVideo vp9() {
    return video("libvpx-vp9", {{"deadline", "realtime"}, {"cpu-used", "8"}});
}

// The bytes of the file, which goes.
std::vector<char> takeBytes(const std::filesystem::path& file) {
    std::vector<char> bytes;
    {
        // The inner scope closes the stream before the file is removed.
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove(file);
    return bytes;
}

void writeBytes(const std::filesystem::path& file, const std::vector<char>& bytes) {
    // Creates or replaces the file with exactly these bytes.
    std::ofstream(file, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A whole JPEG of the test frame, as FFmpeg's encoder writes it.
std::vector<char> jpegBytes(const std::filesystem::path& folder, int width, int height) {
    // The ".part" name differs from every sample name, and takeBytes deletes the file again.
    const std::filesystem::path whole = folder / "whole.jpg.part";
    writeForeignImage(whole, "mjpeg", "image2", width, height);
    return takeBytes(whole);
}

} // namespace

std::string sampleName(ForeignSample sample) {
    switch (sample) {
    case ForeignSample::webm:
        return "film.webm";
    case ForeignSample::matroska:
        return "film.mkv";
    case ForeignSample::flac:
        return "song.flac";
    case ForeignSample::ogg:
        return "song.ogg";
    case ForeignSample::webp:
        return "photo.webp";
    case ForeignSample::mpegTs:
        return "broadcast.ts";
    case ForeignSample::cameraTs:
        return "camera.mts";
    case ForeignSample::soundOnlyWebm:
        return "voice.webm";
    case ForeignSample::tiff:
        return "scan.tiff";
    case ForeignSample::bmp:
        return "drawing.bmp";
    case ForeignSample::cutShortJpeg:
        return "cut-short.jpg";
    }
    // Only a value outside the enumerators gets here, and it gets an empty name.
    return {};
}

std::string sampleName(BrokenSample sample) {
    switch (sample) {
    case BrokenSample::truncatedMp4:
        return "broken.mp4";
    case BrokenSample::empty:
        return "empty.mp4";
    case BrokenSample::textAsMp4:
        return "notes.mp4";
    case BrokenSample::jpegCutInHeader:
        return "cut.jpg";
    case BrokenSample::jpegNoise:
        return "noise.jpg";
    case BrokenSample::pngScratched:
        return "scratched.png";
    }
    return {};
}

std::filesystem::path writeSample(const std::filesystem::path& folder, ForeignSample sample) {
    // Built from sampleName, so the extension always tells the kind.
    const std::filesystem::path path = folder / sampleName(sample);
    switch (sample) {
    case ForeignSample::webm:
        writeForeignMedia(path, {.container = "webm", .video = vp9(), .audio = audio("libopus")});
        break;
    case ForeignSample::matroska:
        writeForeignMedia(path, {.container = "matroska",
                                 .video = video("libx264", {{"preset", "ultrafast"}}),
                                 .audio = audio("aac", 44100)});
        break;
    case ForeignSample::flac:
        writeForeignMedia(path, {.container = "flac", .audio = audio("flac", 44100)});
        break;
    case ForeignSample::ogg:
        writeForeignMedia(path, {.container = "ogg", .audio = audio("libvorbis", 44100)});
        break;
    case ForeignSample::webp:
        writeForeignImage(path, "libwebp", "webp", 64, 48);
        break;
    case ForeignSample::mpegTs:
    // Both transport streams get the same content; only the name and extension differ.
    case ForeignSample::cameraTs:
        writeForeignMedia(path, {.container = "mpegts",
                                 .video = video("libx264", {{"preset", "ultrafast"}}),
                                 .audio = audio("ac3")});
        break;
    case ForeignSample::soundOnlyWebm:
        // No video member, so the WebM holds Opus alone.
        writeForeignMedia(path, {.container = "webm", .audio = audio("libopus")});
        break;
    case ForeignSample::tiff:
        writeForeignImage(path, "tiff", "image2", 64, 48);
        break;
    case ForeignSample::bmp:
        writeForeignImage(path, "bmp", "image2", 64, 48);
        break;
    case ForeignSample::cutShortJpeg: {
        // Written at 320 × 240, larger than the other stills. Only the first half, rounded down,
        // is kept: of 10,001 bytes, the first 5,000.
        const std::vector<char> whole = jpegBytes(folder, 320, 240);
        writeBytes(path,
                   {whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2)});
        break;
    }
    }
    return path;
}

std::filesystem::path writeSample(const std::filesystem::path& folder, BrokenSample sample) {
    const std::filesystem::path path = folder / sampleName(sample);
    switch (sample) {
    case BrokenSample::truncatedMp4: {
        // The MP4 muxer writes its index last: half the file has none.
        const std::filesystem::path whole = folder / "whole.mp4.part";
        writeForeignMedia(whole, {.container = "mp4",
                                  .video = video("libx264", {{"preset", "ultrafast"}}),
                                  .audio = audio("aac", 44100)});
        // takeBytes reads the whole MP4 and deletes the ".part" file before its first half is
        // written under the sample's name.
        const std::vector<char> bytes = takeBytes(whole);
        writeBytes(path,
                   {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2)});
        break;
    }
    case BrokenSample::empty:
        // The temporary stream creates the file and closes it at once, leaving zero bytes.
        std::ofstream{path};
        break;
    case BrokenSample::textAsMp4:
        // Plain text under an ".mp4" name, so only its content can show that it holds no film.
        std::ofstream(path) << "Shopping list: milk, bread, a new camera.\n";
        break;
    case BrokenSample::jpegCutInHeader: {
        const std::vector<char> whole = jpegBytes(folder, 64, 48);
        // Only the first 100 bytes are kept; the header's comment places that cut inside the
        // JPEG's header.
        writeBytes(path, {whole.begin(), whole.begin() + 100});
        break;
    }
    case BrokenSample::jpegNoise: {
        std::vector<char> bytes = {'\xFF', '\xD8'};
        // The fixed seed makes every run write the same 16,384 random bytes after the two given
        // ones, 16,386 in all.
        std::mt19937 random(2024);
        for (int i = 0; i < 16384; ++i) {
            bytes.push_back(static_cast<char>(random() & 0xFF));
        }
        writeBytes(path, bytes);
        break;
    }
    case BrokenSample::pngScratched: {
        const std::filesystem::path whole = folder / "whole.png.part";
        writeForeignImage(whole, "png", "image2", 64, 48);
        std::vector<char> bytes = takeBytes(whole);
        // The compressed picture's own header and first bytes: no decoder
        // gets past them, while the size before them reads as it was.
        const std::string_view view(bytes.data(), bytes.size());
        // find gives the position of the chunk type's first letter; adding 4 steps past the four
        // letters to the first byte of the compressed data.
        const std::size_t data = view.find("IDAT") + 4;
        // At most 16 bytes are overwritten with one fixed byte, and the loop never reaches the
        // file's last four bytes.
        for (std::size_t i = data; i < std::min(data + 16, bytes.size() - 4); ++i) {
            bytes[i] = static_cast<char>(0xA5);
        }
        writeBytes(path, bytes);
        break;
    }
    }
    return path;
}

} // namespace vexel::testing
