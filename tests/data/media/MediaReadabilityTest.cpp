#include "data/media/MediaReadability.h"
#include "data/composition/TestProjects.h"
#include "data/media/DecodeGate.h"
#include "data/media/ManyPhotos.h"
#include "support/ForeignSamples.h"
#include "support/ImageFileWriter.h"
#include "support/media/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <stop_token>
#include <string>
#include <vector>

using vexel::MediaReadability;
using vexel::PictureVerdicts;
using vexel::Project;
using vexel::TrackType;
using vexel::UnavailableMedia;
using vexel::testing::clipOf;
using vexel::testing::DecodeGate;
using vexel::testing::ImageFileFormat;
using vexel::testing::projectOf;
using vexel::testing::trackOf;

namespace {

// Every clip of the project's one track showing one of `files`, in turn.
Project photosOf(const std::vector<std::filesystem::path>& files) {
    std::vector<vexel::Clip> clips;
    for (const std::filesystem::path& file : files) {
        clips.push_back(clipOf(TrackType::image, static_cast<double>(clips.size()), 1, file));
    }
    return projectOf({trackOf(TrackType::image, clips)});
}

std::vector<std::string> undecodableNames(const MediaReadability& media) {
    std::vector<std::string> names;
    for (const UnavailableMedia& clip : media.unreadable) {
        EXPECT_EQ(clip.reason, UnavailableMedia::Reason::undecodable) << clip.clipName;
        names.push_back(clip.clipName);
    }
    return names;
}

// Copies the files into `assets` and carries what is known of each to its
// copy, as a save does.
std::vector<std::filesystem::path> saveCopies(PictureVerdicts& verdicts,
                                              const std::vector<std::filesystem::path>& files,
                                              const std::filesystem::path& assets) {
    std::filesystem::create_directories(assets);
    std::vector<std::filesystem::path> copies;
    for (const std::filesystem::path& file : files) {
        copies.push_back(assets / file.filename());
        std::filesystem::copy_file(file, copies.back());
        verdicts.carry(file, copies.back());
    }
    return copies;
}

} // namespace

// Looks at the same photos from several threads at once (the preview's and
// an export's) decode each photo once between them, and agree. A copy a save
// made is known by what was found of its original, until either changes.
TEST(MediaReadabilityTest, LooksAtOnceDecodeEachPhotoOnceAndCopiesKeepWhatWasFound) {
    const vexel::testing::TemporaryFolder folder;
    const vexel::media::PixelBuffer pixels = vexel::media::PixelBuffer::create(640, 480);
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < 10; ++i) {
        const bool heic = i % 3 == 0;
        files.push_back(folder / ("photo-" + std::to_string(i) + (heic ? ".heic" : ".jpg")));
        vexel::testing::writeImageFile(files.back(), pixels,
                                       heic ? ImageFileFormat::heic : ImageFileFormat::jpeg);
    }
    files.push_back(
        vexel::testing::writeSample(folder.path(), vexel::testing::BrokenSample::pngScratched));
    // A photo used twice is still looked at once.
    files.push_back(files.front());
    const Project project = photosOf(files);

    PictureVerdicts verdicts;
    std::vector<std::future<MediaReadability>> looks;
    for (int i = 0; i < 4; ++i) {
        looks.push_back(std::async(std::launch::async,
                                   [&] { return MediaReadability::of(project, {}, &verdicts); }));
    }
    for (std::future<MediaReadability>& look : looks) {
        const MediaReadability media = look.get();
        EXPECT_EQ(media.readable.size(), 11u);
        EXPECT_EQ(undecodableNames(media), std::vector<std::string>{"scratched.png"});
    }
    EXPECT_EQ(verdicts.decodeCount(), 11u);

    // Copied, as a save copies into its folder, and carried: nothing is
    // decoded again, and the damaged photo is still found so.
    const std::filesystem::path assets = folder / "assets";
    std::filesystem::create_directories(assets);
    std::vector<std::filesystem::path> copies;
    for (std::size_t i = 0; i + 1 < files.size(); ++i) {
        copies.push_back(assets / files[i].filename());
        std::filesystem::copy_file(files[i], copies.back());
        verdicts.carry(files[i], copies.back());
    }
    const MediaReadability copied = MediaReadability::of(photosOf(copies), {}, &verdicts);
    EXPECT_EQ(undecodableNames(copied), std::vector<std::string>{"scratched.png"});
    EXPECT_EQ(verdicts.decodeCount(), 11u) << "a copy was decoded again";

    // A copy carried from an original changed since its look, or one that
    // differs from its original, is decoded again as it stands.
    std::filesystem::copy_file(files[2], assets / "changed.jpg");
    std::filesystem::copy_file(files[1], files[2],
                               std::filesystem::copy_options::overwrite_existing);
    verdicts.carry(files[2], assets / "changed.jpg");
    vexel::testing::writeImageFile(assets / "mended.png", pixels, ImageFileFormat::png);
    verdicts.carry(folder / "scratched.png", assets / "mended.png");
    const MediaReadability changed = MediaReadability::of(
        photosOf({assets / "changed.jpg", assets / "mended.png"}), {}, &verdicts);
    EXPECT_EQ(changed.readable.size(), 2u);
    EXPECT_TRUE(changed.unreadable.empty());
    EXPECT_EQ(verdicts.decodeCount(), 13u);
}

// A save that copies the photos while the look at them is under way: the
// look may end after the save, or be stopped by it (the preview rebuilt on
// the copies) with some decodes under way and others not begun. Either way
// each photo is decoded once, by whichever look comes to it or its copy
// first, and what is found holds for both. A copy whose original changed
// after the copy was written is not given the original's finding.
TEST(MediaReadabilityTest, CopiesMadeWhileALookIsUnderWayAreKnownOnceEitherOfTheTwoIsDecoded) {
    const vexel::testing::TemporaryFolder folder;
    PictureVerdicts verdicts;
    const std::chrono::seconds limit(30);

    const std::vector<std::filesystem::path> first =
        vexel::testing::writeMorePhotosThanCores(folder / "first");
    std::vector<std::filesystem::path> firstCopies;
    {
        DecodeGate gate(verdicts);
        auto look = std::async(std::launch::async, [&] {
            return MediaReadability::of(photosOf(first), {}, &verdicts);
        });
        ASSERT_TRUE(gate.awaitHeld(1, limit));
        firstCopies = saveCopies(verdicts, first, folder / "saved" / "assets");
        gate.open();
        EXPECT_EQ(undecodableNames(look.get()), std::vector<std::string>{"scratched.png"});
    }
    EXPECT_EQ(verdicts.decodeCount(), first.size());
    const MediaReadability copied = MediaReadability::of(photosOf(firstCopies), {}, &verdicts);
    EXPECT_EQ(copied.readable.size(), first.size() - 1);
    EXPECT_EQ(undecodableNames(copied), std::vector<std::string>{"scratched.png"});
    EXPECT_EQ(verdicts.decodeCount(), first.size()) << "a copy was decoded again";

    const std::vector<std::filesystem::path> second =
        vexel::testing::writeMorePhotosThanCores(folder / "second");
    {
        DecodeGate gate(verdicts);
        std::stop_source rebuilt;
        auto stopped = std::async(std::launch::async, [&] {
            return MediaReadability::of(photosOf(second), rebuilt.get_token(), &verdicts);
        });
        ASSERT_TRUE(gate.awaitHeld(1, limit));
        const std::vector<std::filesystem::path> copies =
            saveCopies(verdicts, second, folder / "again" / "assets");
        rebuilt.request_stop();
        auto look = std::async(std::launch::async, [&] {
            return MediaReadability::of(photosOf(copies), {}, &verdicts);
        });
        gate.open();
        stopped.get();
        const MediaReadability media = look.get();
        EXPECT_EQ(media.readable.size(), second.size() - 1);
        EXPECT_EQ(undecodableNames(media), std::vector<std::string>{"scratched.png"});
    }
    // The originals were decoded where the copies were not.
    const MediaReadability originals = MediaReadability::of(photosOf(second), {}, &verdicts);
    EXPECT_EQ(originals.readable.size(), second.size() - 1);
    EXPECT_EQ(undecodableNames(originals), std::vector<std::string>{"scratched.png"});
    EXPECT_EQ(verdicts.decodeCount(), first.size() + second.size()) << "a photo was decoded twice";

    // A photo overwritten with noise of its size after its copy was written
    // (an hour back, so that no clock tick hides the order), and carried
    // then: the copy is not given what the original is found to be now.
    const std::filesystem::path original = second[1];
    const std::filesystem::path copy = folder / "late" / original.filename();
    std::filesystem::create_directories(copy.parent_path());
    std::filesystem::copy_file(original, copy);
    const timespec hourBack[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, copy.c_str(), hourBack, 0), 0);
    const std::uintmax_t size = std::filesystem::file_size(original);
    {
        std::ofstream noise(original, std::ios::binary | std::ios::trunc);
        noise << '\xFF' << '\xD8' << std::string(size - 2, 'Z');
    }
    ASSERT_EQ(std::filesystem::file_size(original), size);
    verdicts.carry(original, copy);
    const MediaReadability late = MediaReadability::of(photosOf({original, copy}), {}, &verdicts);
    EXPECT_EQ(late.readable.size(), 1u);
    EXPECT_EQ(undecodableNames(late), std::vector<std::string>{original.filename().string()});
    EXPECT_EQ(verdicts.decodeCount(), first.size() + second.size() + 2);
}
