#include "data/media/MediaReadability.h"
#include "data/composition/TestProjects.h"
#include "support/ForeignSamples.h"
#include "support/ImageFileWriter.h"
#include "support/media/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

using vexel::MediaReadability;
using vexel::PictureVerdicts;
using vexel::Project;
using vexel::TrackType;
using vexel::UnavailableMedia;
using vexel::testing::clipOf;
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
