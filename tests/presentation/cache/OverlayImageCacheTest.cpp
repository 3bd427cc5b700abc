#include "presentation/cache/OverlayImageCache.h"

#include "data/composition/OverlayRenderer.h"
#include "platform/image/TestPixels.h"
#include "support/ImageFileWriter.h"
#include "support/Patience.h"
#include "support/RunEventsUntil.h"
#include "support/media/TemporaryFolder.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

using namespace vexel;
using image::test::Bgra;
using image::test::pixelAt;
using vexel::testing::runEventsUntil;

namespace {

// Within what a lossy file changes of a colour.
bool near(const QColor& shown, const QColor& expected) {
    return std::abs(shown.red() - expected.red()) + std::abs(shown.green() - expected.green()) +
               std::abs(shown.blue() - expected.blue()) <=
           30;
}

// 400 x 300: red on the left half, blue on the right.
class OverlayImageCacheTest : public ::testing::Test {
protected:
    OverlayImageCacheTest() {
        vexel::testing::writeImageFile(
            photo_,
            image::test::makeBuffer(
                400, 300,
                [](int x, int) {
                    return x < 200 ? Bgra{0, 0, 255, 255} : Bgra{255, 0, 0, 255};
                }),
            vexel::testing::ImageFileFormat::png);
        cache_.setOnImageReady([this] { ++ready_; });
    }

    ColorAdjustInstruction::ImageOverlayEntry entry(std::optional<ClipTransform> transform = {},
                                                    std::optional<FilterPreset> filter = {}) {
        ColorAdjustInstruction::ImageOverlayEntry overlay;
        overlay.imageURL = photo_;
        overlay.clipTransform = transform;
        overlay.filter = filter;
        return overlay;
    }

    // Asks until an image made for `box` comes back.
    std::optional<OverlayImageCache::Image> made(const ColorAdjustInstruction::ImageOverlayEntry& e,
                                                 QSize box) {
        std::optional<OverlayImageCache::Image> image;
        runEventsUntil([&] {
            image = cache_.image(e, box);
            return image && image->box == box;
        });
        return image;
    }

    vexel::testing::TemporaryFolder folder_;
    std::filesystem::path photo_ = folder_ / "photo.png";
    OverlayImageCache cache_;
    int ready_ = 0;
};

} // namespace

TEST_F(OverlayImageCacheTest, MakesEachImageOffTheGuiThreadAtTheSizeItIsShown) {
    // Nothing at first: the work has started.
    EXPECT_FALSE(cache_.image(entry(), {300, 200}));
    EXPECT_EQ(cache_.loadsInFlight(), 1u);
    struct Case {
        const char* name;
        std::optional<ClipTransform> transform;
        QSize box;
        QSize expected;
    };
    const Case cases[] = {
        {"fitted into the box", std::nullopt, {300, 200}, {267, 200}},
        {"never larger than the file", std::nullopt, {4000, 4000}, {400, 300}},
        // Turned a quarter, 300 x 400 fits the box at half size; it is kept
        // as stored, unturned.
        {"a quarter turn", ClipTransform{90, false, false, std::nullopt}, {300, 200}, {200, 150}},
        // Cropped first, to 200 x 300, then fitted.
        {"the left half",
         ClipTransform{0, false, false, NormalizedRect{0, 0, 0.5, 1}},
         {100, 100},
         {67, 100}},
    };
    for (const Case& c : cases) {
        const auto image = made(entry(c.transform), c.box);
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(QSize(image->pixels.width(), image->pixels.height()), c.expected) << c.name;
        EXPECT_EQ(image->image.size(), c.expected) << c.name;
    }
    // The crop is the export's: only red is left.
    const auto left =
        made(entry(ClipTransform{0, false, false, NormalizedRect{0, 0, 0.5, 1}}), {100, 100});
    EXPECT_EQ(pixelAt(left->pixels, 60, 50), (Bgra{0, 0, 255, 255}));
    // The filter is the export's, made from the file once.
    const auto sepia = made(entry(std::nullopt, FilterPreset{"sepia", 1}), {400, 300});
    WorkerPool alone(0);
    const media::PixelBuffer exported = OverlayRenderer::loadProcessedImage(
        photo_, std::nullopt, FilterPreset{"sepia", 1}, std::nullopt, alone);
    EXPECT_EQ(pixelAt(sepia->pixels, 300, 100), pixelAt(exported, 300, 100));
    EXPECT_GE(ready_, 5);
}

TEST_F(OverlayImageCacheTest, KeepsOneImagePerSizeAndServesTheLastWhileAnotherIsMade) {
    const auto small = made(entry(), {100, 100});
    ASSERT_TRUE(small);
    // Another size: the small one meanwhile.
    const auto meanwhile = cache_.image(entry(), {300, 300});
    ASSERT_TRUE(meanwhile);
    EXPECT_EQ(meanwhile->box, QSize(100, 100));
    ASSERT_TRUE(made(entry(), {300, 300}));

    // Two clips of one file at two sizes: both stay, nothing is made again.
    for (int round = 0; round < 5; ++round) {
        EXPECT_EQ(cache_.image(entry(), {100, 100})->box, QSize(100, 100));
        EXPECT_EQ(cache_.image(entry(), {300, 300})->box, QSize(300, 300));
    }
    EXPECT_EQ(cache_.loadsInFlight(), 0u);
    EXPECT_EQ(cache_.count(), 2u);

    // Emptied for a project load: work under way comes to nothing.
    cache_.image(entry(), {50, 50});
    cache_.removeAllObjects();
    EXPECT_EQ(cache_.count(), 0u);
    EXPECT_FALSE(cache_.image(entry(), {120, 120}));
    ASSERT_TRUE(made(entry(), {120, 120}));
    EXPECT_EQ(cache_.count(), 1u);
}

TEST_F(OverlayImageCacheTest, AFileThatCannotBeDecodedIsNotTriedAgain) {
    std::ofstream(folder_ / "broken.png") << "not an image";
    ColorAdjustInstruction::ImageOverlayEntry broken = entry();
    broken.imageURL = folder_ / "broken.png";
    EXPECT_FALSE(cache_.image(broken, {100, 100}));
    ASSERT_TRUE(runEventsUntil([&] { return cache_.loadsInFlight() == 0; }));
    EXPECT_FALSE(cache_.image(broken, {100, 100}));
    EXPECT_FALSE(cache_.image(broken, {200, 200}));
    EXPECT_EQ(cache_.loadsInFlight(), 0u);
    // Told once, so that whatever waited for it is drawn without it.
    EXPECT_EQ(ready_, 1);
    // A box of nothing asks for nothing.
    EXPECT_FALSE(cache_.image(entry(), {0, 100}));
    EXPECT_EQ(cache_.loadsInFlight(), 0u);
}

// The photo is drawn as a copy, being opaque; a picture with see-through parts
// keeps them when drawn.
TEST_F(OverlayImageCacheTest, SeeThroughPartsStaySeeThroughWhenDrawn) {
    ColorAdjustInstruction::ImageOverlayEntry cutOut = entry();
    cutOut.imageURL = folder_ / "cut-out.png";
    // The project's writer keeps no alpha.
    QImage half(400, 300, QImage::Format_ARGB32);
    half.fill(Qt::transparent);
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 200; ++x) {
            half.setPixelColor(x, y, Qt::red);
        }
    }
    ASSERT_TRUE(half.save(QString::fromStdString(cutOut.imageURL.string()), "PNG"));
    for (const auto& [e, right] :
         {std::pair{entry(), QColor(Qt::blue)}, std::pair{cutOut, QColor(Qt::white)}}) {
        const auto image = made(e, {400, 300});
        ASSERT_TRUE(image);
        QImage canvas(400, 300, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter(&canvas).drawImage(0, 0, image->image);
        EXPECT_EQ(canvas.pixelColor(100, 150), QColor(Qt::red));
        EXPECT_EQ(canvas.pixelColor(300, 150), right);
    }
}

// Each picture made only once the test lets the next one through, and the
// files begun, in order.
class PhotoGate {
public:
    OverlayImageCache::Maker maker() {
        return [this](const ColorAdjustInstruction::ImageOverlayEntry& entry,
                      const OverlayImageCache::BoxRule& box) {
            std::unique_lock lock(mutex_);
            begun_.push_back(entry.imageURL.stem().string());
            const std::size_t turn = begun_.size();
            opened_.notify_all();
            opened_.wait(lock, [&] { return let_ >= turn; });
            lock.unlock();
            return OverlayImageCache::makePicture(entry, box);
        };
    }
    // Lets the one begun `n`th (from 1) be made, and every one before it.
    void let(std::size_t n) {
        std::lock_guard lock(mutex_);
        let_ = n;
        opened_.notify_all();
    }
    std::vector<std::string> begun() {
        std::lock_guard lock(mutex_);
        return begun_;
    }
    // Waits until `n` have begun, so that the order they began in is the
    // order they were handed over in.
    bool waitForBegun(std::size_t n) {
        std::unique_lock lock(mutex_);
        return opened_.wait_for(lock, vexel::testing::patience(),
                                [&] { return begun_.size() >= n; });
    }
    ~PhotoGate() { let(1000); }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    std::vector<std::string> begun_;
    std::size_t let_ = 0;
};

// Two images are made at a time: what is shown goes before what is made
// ahead, and work made ahead that a seek leaves behind is never begun. An
// image made ahead is kept under the box the rule gives for it, which is
// then found without more work.
TEST_F(OverlayImageCacheTest, WorkMadeAheadWaitsBehindWhatIsShownAndIsDroppedWhenNoLongerDue) {
    PhotoGate gate;
    cache_.setMaker(gate.maker());
    auto file = [&](const std::string& name) {
        std::filesystem::copy_file(photo_, folder_ / (name + ".png"));
        ColorAdjustInstruction::ImageOverlayEntry e = entry();
        e.imageURL = folder_ / (name + ".png");
        return e;
    };
    // 200 wide, as high as the picture's shape asks, whatever its size.
    const OverlayImageCache::BoxRule fitted = [](const media::PixelBuffer& image) {
        return QSize(200, 200 * image.height() / image.width());
    };
    const auto a = file("a"), b = file("b"), c = file("c"), d = file("d"), e = file("e");

    cache_.makeAhead({{a, fitted}, {b, fitted}, {c, fitted}});
    EXPECT_EQ(cache_.loadsRunning(), 2u);
    EXPECT_FALSE(cache_.image(d, {100, 100}));
    // A seek: c is no longer due, e is.
    cache_.makeAhead({{b, fitted}, {e, fitted}});
    EXPECT_FALSE(cache_.isMaking(c));
    EXPECT_EQ(cache_.loadsInFlight(), 4u);
    for (std::size_t n = 1; n <= 4; ++n) {
        ASSERT_TRUE(gate.waitForBegun(std::min<std::size_t>(n + 1, 4)));
        gate.let(n);
        ASSERT_TRUE(runEventsUntil([&] { return cache_.loadsInFlight() == 4 - n; }));
    }
    // a and b side by side, in either order.
    std::vector<std::string> begun = gate.begun();
    ASSERT_EQ(begun.size(), 4u);
    std::sort(begun.begin(), begun.begin() + 2);
    EXPECT_EQ(begun, (std::vector<std::string>{"a", "b", "d", "e"}));

    // 400 x 300 made for 200 x 150, and found there.
    const auto made = cache_.image(a, {200, 150});
    ASSERT_TRUE(made);
    EXPECT_EQ(made->image.size(), QSize(200, 150));
    EXPECT_EQ(cache_.latest(e)->box, QSize(200, 150));
    EXPECT_FALSE(cache_.latest(c));
    // Made already: asked ahead again, nothing is made.
    cache_.makeAhead({{a, fitted}, {e, fitted}});
    EXPECT_EQ(cache_.loadsInFlight(), 0u);
    EXPECT_EQ(gate.begun().size(), 4u);
}

// A photo of many megapixels is decoded no larger than the box it is shown in
// needs where its format allows (a JPEG at the fewest eighths of its size that
// cover the box), then turned upright, cropped and reduced as the export's
// whole picture would be; never larger than the file. What the read-ahead
// reckons a photo made ahead takes is what is decoded of it.
TEST_F(OverlayImageCacheTest, LargePhotosAreDecodedNoLargerThanTheirBoxNeeds) {
    // 4000 x 3000 in four quarters: red, blue above; green, white below.
    const media::PixelBuffer quarters = image::test::makeBuffer(4000, 3000, [](int x, int y) {
        if (y < 1500) {
            return x < 2000 ? Bgra{0, 0, 255, 255} : Bgra{255, 0, 0, 255};
        }
        return x < 2000 ? Bgra{0, 255, 0, 255} : Bgra{255, 255, 255, 255};
    });
    using vexel::testing::ImageFileFormat;
    vexel::testing::writeImageFile(folder_ / "wide.jpg", quarters, ImageFileFormat::jpeg);
    // Stored as it is, to be turned a quarter clockwise.
    vexel::testing::writeImageFile(folder_ / "turned.jpg", quarters, ImageFileFormat::jpeg, 6);
    // The size of each picture made, before it is reduced to its box.
    std::mutex mutex;
    std::vector<QSize> pictures;
    auto lastPicture = [&] {
        std::lock_guard lock(mutex);
        return pictures.empty() ? QSize() : pictures.back();
    };
    cache_.setMaker([&](const ColorAdjustInstruction::ImageOverlayEntry& e,
                        const OverlayImageCache::BoxRule& box) {
        const media::PixelBuffer picture = OverlayImageCache::makePicture(e, box);
        std::lock_guard lock(mutex);
        pictures.emplace_back(picture.width(), picture.height());
        return picture;
    });
    auto photo = [&](const char* name, std::optional<ClipTransform> transform = {}) {
        ColorAdjustInstruction::ImageOverlayEntry e = entry(transform);
        e.imageURL = folder_ / name;
        return e;
    };
    const auto red = QColor(Qt::red), blue = QColor(Qt::blue), green = QColor(Qt::green);
    struct Case {
        const char* name;
        ColorAdjustInstruction::ImageOverlayEntry photo;
        QSize box;
        QSize picture;
        QSize kept;
        // The colours at the kept image's top left and top right.
        QColor topLeft;
        QColor topRight;
    };
    const Case cases[] = {
        {"an eighth", photo("wide.jpg"), {480, 360}, {500, 375}, {480, 360}, red, blue},
        {"five eighths, five times as large",
         photo("wide.jpg", ClipTransform{0, true, false, std::nullopt}),
         {2400, 1800},
         {2500, 1875},
         {2400, 1800},
         red,
         blue},
        {"whole, never larger than the file",
         photo("wide.jpg", ClipTransform{0, false, true, std::nullopt}),
         {5000, 5000},
         {4000, 3000},
         {4000, 3000},
         red,
         blue},
        {"the left half",
         photo("wide.jpg", ClipTransform{0, false, false, NormalizedRect{0, 0, 0.5, 1}}),
         {200, 300},
         {250, 375},
         {200, 300},
         red,
         red},
        {"turned upright", photo("turned.jpg"), {300, 400}, {375, 500}, {300, 400}, green, red},
        // The clip's own turn is left to drawing: the image is kept as stored.
        {"turned by the clip",
         photo("wide.jpg", ClipTransform{90, false, false, std::nullopt}),
         {300, 400},
         {500, 375},
         {400, 300},
         red,
         blue},
    };
    for (const Case& c : cases) {
        const auto image = made(c.photo, c.box);
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(lastPicture(), c.picture) << c.name;
        EXPECT_EQ(image->image.size(), c.kept) << c.name;
        const QImage& kept = image->image;
        EXPECT_TRUE(near(kept.pixelColor(kept.width() / 8, kept.height() / 8), c.topLeft))
            << c.name;
        EXPECT_TRUE(near(kept.pixelColor(kept.width() * 7 / 8, kept.height() / 8), c.topRight))
            << c.name;
    }

    // Made ahead, by a rule that shows it 960 pixels wide: reckoned from its
    // header as it is then decoded.
    std::filesystem::copy_file(folder_ / "wide.jpg", folder_ / "ahead.jpg");
    const OverlayImageCache::BoxRule wide = [](const media::PixelBuffer& image) {
        return QSize(960, 960 * image.height() / image.width());
    };
    std::optional<imageio::ImageHeader> header;
    ASSERT_TRUE(runEventsUntil(
        [&] { return (header = cache_.header(folder_ / "ahead.jpg")).has_value(); }));
    EXPECT_EQ(OverlayImageCache::decodedSize(*header, photo("ahead.jpg"), wide),
              (imageio::ImageHeader::Size{1000, 750}));
    cache_.makeAhead({{photo("ahead.jpg"), wide}});
    ASSERT_TRUE(runEventsUntil([&] { return cache_.loadsInFlight() == 0; }));
    EXPECT_EQ(cache_.latest(photo("ahead.jpg"))->image.size(), QSize(960, 720));
    EXPECT_EQ(lastPicture(), QSize(1000, 750));
    // A file that cannot be read tells no size.
    std::ofstream(folder_ / "broken.jpg") << "not an image";
    ASSERT_TRUE(runEventsUntil(
        [&] { return (header = cache_.header(folder_ / "broken.jpg")).has_value(); }));
    EXPECT_EQ(header->size, (imageio::ImageHeader::Size{}));
}
