/*
 * Tests that FFmpegMediaLoader::loadAsset turns a local path into a MediaAsset (path, file name,
 * duration in seconds, track type) or throws an FFmpegMediaLoaderError carrying a kind, the url
 * and, for duration failures, a reason text. Two helpers each run one load that is expected to
 * fail and return the kind or the reason. The cases cover content sniffing against extensions,
 * stills with a fixed duration, damaged samples, and fifos, devices and folders that must not be
 * opened. They also cover non-local addresses and concurrent loads on one const loader, each test
 * building its files inside a TemporaryFolder.
 */
#include "data/media/FFmpegMediaLoader.h"
#include "data/media/FFmpegMediaLoaderError.h"
#include "support/Fifo.h"
#include "support/ForeignMedia.h"
#include "support/ForeignSampleKinds.h"
#include "support/ForeignSamples.h"
#include "support/ImageFileWriter.h"
#include "support/media/MovieMaker.h"
#include "support/media/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <vector>

using vexel::FFmpegMediaLoader;
using vexel::FFmpegMediaLoaderError;
using vexel::MediaAsset;
using vexel::TrackType;
using vexel::testing::BrokenSample;
using vexel::testing::TemporaryFolder;
using vexel::testing::TestMovie;
using vexel::testing::writeTestMovie;

namespace {

// Expects the load to throw and checks the error names the same url before returning its kind; if
// nothing throws it records a failure and returns a value-initialized Kind, so the caller's
// comparison still runs.
FFmpegMediaLoaderError::Kind failureOf(const std::filesystem::path& url) {
    try {
        FFmpegMediaLoader().loadAsset(url);
    } catch (const FFmpegMediaLoaderError& error) {
        EXPECT_EQ(error.url(), url);
        return error.kind();
    }
    ADD_FAILURE() << "no error for " << url;
    return {};
}

// Returns the reason of a cannotLoadDuration error, "(no reason)" when it has none, or "(loaded)"
// when the load succeeds, so a wrongly accepted file shows up as a mismatched string.
std::string reasonFor(const std::filesystem::path& url) {
    try {
        FFmpegMediaLoader().loadAsset(url);
    } catch (const FFmpegMediaLoaderError& error) {
        EXPECT_EQ(error.kind(), FFmpegMediaLoaderError::Kind::cannotLoadDuration) << url;
        return error.reasonText().value_or("(no reason)");
    }
    return "(loaded)";
}

} // namespace

// Each sample from the foreign table is written, then expected to have its listed type, its file
// name as name, a positive duration and, for images, exactly stillImageDuration.
TEST(FFmpegMediaLoader, FilesTheTableDoesNotNameTakeTheKindTheirContentHolds) {
    TemporaryFolder folder;
    const auto& cases = vexel::testing::foreignSampleKinds();
    for (const auto& [sample, type] : cases) {
        const std::filesystem::path file = writeSample(folder.path(), sample);
        // Labels any failure in this iteration with the sample's file name.
        SCOPED_TRACE(file.filename().string());
        const MediaAsset asset = FFmpegMediaLoader().loadAsset(file);
        EXPECT_EQ(asset.trackType, type);
        EXPECT_EQ(asset.name, file.filename().string());
        EXPECT_GT(asset.duration, 0);
        if (type == TrackType::image) {
            EXPECT_EQ(asset.duration, FFmpegMediaLoader::stillImageDuration);
        }
    }
    // Whatever the name: sound renamed is still sound, a picture a picture.
    std::filesystem::copy_file(folder / "song.flac", folder / "take.bin");
    // The copies below assume the loop above wrote song.flac and photo.webp into the folder;
    // copy_file throws if either is absent.
    EXPECT_EQ(FFmpegMediaLoader().loadAsset(folder / "take.bin").trackType, TrackType::audio);
    std::filesystem::copy_file(folder / "photo.webp", folder / "photo");
    EXPECT_EQ(FFmpegMediaLoader().loadAsset(folder / "photo").trackType, TrackType::image);
}

TEST(FFmpegMediaLoader, AFileRefusedForWhatItHoldsSaysWhy) {
    TemporaryFolder folder;
    // Text under an unknown extension; the folder below carries a movie extension but is a
    // directory.
    std::ofstream(folder / "notes.xyz") << "plain text, not a movie";
    std::filesystem::create_directories(folder / "folder.mov");
    // Stills, named or not, whose picture does not decode: a picture the
    // image decoders do not read (PCX) says so.
    std::ofstream(folder / "photo.PNG") << "not really a picture";
    std::ofstream(folder / "empty.jpg");
    // A genuine PCX picture, so its refusal is about the format rather than damage.
    vexel::testing::writeForeignImage(folder / "scan.pcx", "pcx", "image2", 32, 24);
    const std::vector<std::pair<std::filesystem::path, std::string>> cases = {
        {writeSample(folder.path(), BrokenSample::truncatedMp4),
         "the file is damaged or unreadable"},
        {writeSample(folder.path(), BrokenSample::empty), "the file is empty"},
        {writeSample(folder.path(), BrokenSample::textAsMp4), "it is not a media file"},
        {writeSample(folder.path(), BrokenSample::jpegCutInHeader),
         "the file is damaged or unreadable"},
        {writeSample(folder.path(), BrokenSample::jpegNoise), "the file is damaged or unreadable"},
        {folder / "photo.PNG", "it is not a media file"},
        {folder / "empty.jpg", "the file is empty"},
        {folder / "scan.pcx", "its picture format is not supported"},
        {folder / "notes.xyz", "it is not a media file"},
        {folder / "missing.mp4", "the file is missing"},
        {folder / "missing.webm", "the file is missing"},
        {folder / "folder.mov", "it is a folder, not a media file"},
    };
    // reasonFor also checks the kind, so every case here, missing files and folders included, must
    // fail as cannotLoadDuration.
    for (const auto& [file, reason] : cases) {
        EXPECT_EQ(reasonFor(file), reason) << file.filename();
    }
}

TEST(FFmpegMediaLoader, ProbesMoviesAndSoundByExtension) {
    TemporaryFolder folder;
    // The upper-case ".MP4" extension is still probed as video, and the name keeps its case and
    // space.
    auto movie = folder / "Holiday Clip.MP4";
    writeTestMovie(movie);
    EXPECT_EQ(FFmpegMediaLoader().loadAsset(movie),
              (MediaAsset{movie, "Holiday Clip.MP4", 2.0, TrackType::video}));

    auto sound = folder / "voice.m4a";
    // 45 frames without video are expected to last 1.5 seconds and come out as audio; at the same
    // rate, 15 frames last 0.5 seconds in the thread test below.
    writeTestMovie(sound, TestMovie{.frameCount = 45, .hasVideo = false});
    EXPECT_EQ(FFmpegMediaLoader().loadAsset(sound),
              (MediaAsset{sound, "voice.m4a", 1.5, TrackType::audio}));

    // An unknown extension is taken for video.
    auto unknown = folder / "clip.data";
    // A byte copy of the MP4 under an unknown extension must still read as video with the same 2.0
    // seconds.
    std::filesystem::copy_file(movie, unknown);
    MediaAsset asset = FFmpegMediaLoader().loadAsset(unknown);
    EXPECT_EQ(asset.trackType, TrackType::video);
    EXPECT_EQ(asset.duration, 2.0);
}

// Each picture format named in the table lasts five seconds, once its header
// is found to describe a picture: libheif's HEIC as well as the image
// library's. The picture itself is not decoded: one damaged past its header
// loads too (the project's look finds it gives no picture).
TEST(FFmpegMediaLoader, StillImagesLastFiveSecondsOnceTheirHeaderReads) {
    TemporaryFolder folder;
    const vexel::media::PixelBuffer pixels = vexel::media::PixelBuffer::create(32, 24);
    vexel::testing::writeImageFile(folder / "photo.PNG", pixels,
                                   vexel::testing::ImageFileFormat::png);
    vexel::testing::writeImageFile(folder / "photo.jpeg", pixels,
                                   vexel::testing::ImageFileFormat::jpeg, 6);
    vexel::testing::writeImageFile(folder / "photo.heic", pixels,
                                   vexel::testing::ImageFileFormat::heic);
    vexel::testing::writeForeignImage(folder / "photo.gif", "gif", "gif", 32, 24);
    // The scratched PNG has a readable header, so it loads as a 5-second still although its
    // picture does not decode.
    writeSample(folder.path(), BrokenSample::pngScratched);
    for (const char* name :
         {"photo.PNG", "photo.jpeg", "photo.heic", "photo.gif", "scratched.png"}) {
        EXPECT_EQ(FFmpegMediaLoader().loadAsset(folder / name),
                  (MediaAsset{folder / name, name, 5.0, TrackType::image}));
    }
    EXPECT_EQ(failureOf(folder / "missing.png"), FFmpegMediaLoaderError::Kind::fileNotFound);
    // An empty path is refused like a missing picture, as fileNotFound.
    EXPECT_EQ(failureOf(""), FFmpegMediaLoaderError::Kind::fileNotFound);
}

TEST(FFmpegMediaLoader, UnreadableMoviesAndSoundFailToLoadTheirDuration) {
    TemporaryFolder folder;
    using Kind = FFmpegMediaLoaderError::Kind;
    // A missing movie is a duration failure, not a missing file.
    EXPECT_EQ(failureOf(folder / "missing.mp4"), Kind::cannotLoadDuration);
    std::ofstream(folder / "empty.mov");
    EXPECT_EQ(failureOf(folder / "empty.mov"), Kind::cannotLoadDuration);
    std::ofstream(folder / "notes.xyz") << "plain text, not a movie";
    EXPECT_EQ(failureOf(folder / "notes.xyz"), Kind::cannotLoadDuration);
    // 4096 copies of one byte under a sound extension.
    std::ofstream(folder / "noise.wav") << std::string(4096, '\x55');
    EXPECT_EQ(failureOf(folder / "noise.wav"), Kind::cannotLoadDuration);
    // what() spells the kind followed by the quoted path in parentheses; the try itself checks
    // nothing if no error is thrown.
    try {
        FFmpegMediaLoader().loadAsset(folder / "missing.mp4");
    } catch (const FFmpegMediaLoaderError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "cannotLoadDuration(\"" + (folder / "missing.mp4").string() + "\")");
    }
}

TEST(FFmpegMediaLoader, AnythingButARegularFileIsRefusedWithoutBeingOpened) {
    // Opening a pipe waits for a writer that never comes, and a device never
    // ends: the assistant's add_clip of either held the edit engine for ever.
    TemporaryFolder folder;
    using Kind = FFmpegMediaLoaderError::Kind;
    // Fifos named as a movie, a sound and a picture; picture-named paths fail as fileNotFound, the
    // others as cannotLoadDuration.
    vexel::test::Fifo movie(folder / "pipe.mp4");
    vexel::test::Fifo sound(folder / "pipe.m4a");
    vexel::test::Fifo picture(folder / "pipe.png");
    vexel::test::Fifo linked(folder / "elsewhere" / "pipe");
    // A link to a fifo in another folder, and a link to an endless device, both under movie names.
    std::filesystem::create_symlink(linked.path(), folder / "link.mov");
    std::filesystem::create_symlink("/dev/zero", folder / "zero.mp4");
    std::filesystem::create_directories(folder / "folder.mov");
    std::filesystem::create_directories(folder / "folder.jpg");
    const std::vector<std::pair<std::filesystem::path, Kind>> cases = {
        {movie.path(), Kind::cannotLoadDuration},
        {sound.path(), Kind::cannotLoadDuration},
        {picture.path(), Kind::fileNotFound},
        {folder / "link.mov", Kind::cannotLoadDuration},
        {folder / "zero.mp4", Kind::cannotLoadDuration},
        {folder / "folder.mov", Kind::cannotLoadDuration},
        {folder / "folder.jpg", Kind::fileNotFound}};
    for (const auto& [path, kind] : cases) {
        EXPECT_EQ(failureOf(path), kind) << path;
    }
    // No fifo, not even the link's target, may have been opened for reading, which shows the file
    // type is checked before any open.
    for (const vexel::test::Fifo* fifo : {&movie, &sound, &picture, &linked}) {
        EXPECT_FALSE(fifo->openedToRead()) << fifo->path();
    }
}

TEST(FFmpegMediaLoader, AddressesThatAreNotLocalPathsAreNoFile) {
    // FFmpeg would fetch or decode each of these as the protocol it names.
    for (const char* address :
         {"https://example.com/v.mp4", "http://127.0.0.1:9/clip.mov", "ftp://host/sound.m4a",
          "https://example.com/photo.png", "file:///tmp/clip.mp4", "data:video/mp4;base64,AAAA",
          "pipe:0", "concat:a.mp4|b.mp4", "HTTPS://EXAMPLE.COM/V.MP4"}) {
        // Every address, including an upper-case scheme, is refused as fileNotFound rather than
        // handed to a protocol.
        EXPECT_EQ(failureOf(address), FFmpegMediaLoaderError::Kind::fileNotFound) << address;
    }
    // A folder whose name holds "://" is still a folder.
    TemporaryFolder folder;
    std::filesystem::create_directories(folder / "odd:" / "name");
    const std::filesystem::path movie = folder.path().string() + "/odd://name/clip.mp4";
    writeTestMovie(folder / "odd:" / "name" / "clip.mp4");
    EXPECT_EQ(FFmpegMediaLoader().loadAsset(movie).duration, 2.0);
}

TEST(FFmpegMediaLoader, ServesCallersOnManyThreadsAtOnce) {
    TemporaryFolder folder;
    auto movie = folder / "clip.mov";
    writeTestMovie(movie, TestMovie{.frameCount = 15, .hasAudio = false});
    // One const loader is shared by six async tasks at once, each expecting 0.5 seconds for 15
    // frames.
    const FFmpegMediaLoader loader;
    std::vector<std::future<MediaAsset>> results;
    for (int i = 0; i < 6; ++i) {
        results.push_back(std::async(std::launch::async, [&] { return loader.loadAsset(movie); }));
    }
    for (auto& result : results) {
        // get() rethrows any error a task threw, failing the test there.
        EXPECT_EQ(result.get().duration, 0.5);
    }
}
