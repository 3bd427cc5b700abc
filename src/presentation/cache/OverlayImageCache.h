#pragma once

#include "data/composition/ColorAdjustInstruction.h"
#include "platform/imageio/ImageHeader.h"
#include "platform/media/PixelBuffer.h"
#include "presentation/cache/LruCache.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QThreadPool>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vexel {

// The preview's overlay images, each made once, as the export makes them: the
// file decoded, turned upright, coloured, filtered and cropped, off the GUI
// thread; then reduced to the size the overlay shows it at, so that painting
// never resamples a photo of many megapixels. A photo is decoded no larger
// than that size needs where its format allows (a JPEG at a half, a quarter,
// an eighth...), so that a photo of many megapixels never takes its full
// size in memory to be shown small. One entry per file, effects and size;
// while an image is made at a new size, the one of that file and those
// effects made last serves. Images may also be made ahead of need (a photo
// whose time comes next while the preview plays); what is asked for to show
// now goes first. A few images are made at a time, each holding its photo as
// decoded while it is made. GUI thread only (the work runs on threads of its
// own).
class OverlayImageCache {
public:
    static constexpr std::size_t defaultCountLimit = 50;
    static constexpr std::size_t defaultTotalCostLimit = 200 * 1024 * 1024;

    // An image as made, and the box it was made to fit.
    struct Image {
        // Premultiplied BGRA, never written to again; `image` shows the same
        // pixels.
        media::PixelBuffer pixels;
        QImage image;
        QSize box;
    };

    // The box, in device pixels, that an image of a photo is shown in, given
    // an image of it at any size (its shape may count). Called on the
    // workers: it must hold what it reads.
    using BoxRule = std::function<QSize(const media::PixelBuffer& image)>;
    // Makes the picture of an entry from its file, on a worker, at least as
    // large as fits whole into the box its rule gives, or whole: by default
    // makePicture(). A null picture when the file gives none.
    using Maker = std::function<media::PixelBuffer(
        const ColorAdjustInstruction::ImageOverlayEntry& entry, const BoxRule& box)>;

    // An image to make before it is asked for, at the box its rule gives.
    struct Ahead {
        ColorAdjustInstruction::ImageOverlayEntry entry;
        BoxRule box;
    };

    // The picture of `entry` as the export makes it (decoded, turned upright,
    // coloured, filtered, cropped), but decoded at decodedSize(): large
    // enough to be reduced to the box `box` gives for it, no larger than the
    // format lets it be decoded cheaply. A null picture when the file gives
    // none.
    static media::PixelBuffer makePicture(const ColorAdjustInstruction::ImageOverlayEntry& entry,
                                          const BoxRule& box);
    // The size makePicture() decodes a file of `header` at: the least its
    // decoder makes that still covers the box `box` gives, once turned
    // upright and cropped; the file's size when its format decodes whole.
    static imageio::ImageHeader::Size
    decodedSize(const imageio::ImageHeader& header,
                const ColorAdjustInstruction::ImageOverlayEntry& entry, const BoxRule& box);

    explicit OverlayImageCache(std::size_t countLimit = defaultCountLimit,
                               std::size_t totalCostLimit = defaultTotalCostLimit);
    ~OverlayImageCache();

    OverlayImageCache(const OverlayImageCache&) = delete;
    OverlayImageCache& operator=(const OverlayImageCache&) = delete;

    // The image of `entry` (its file, colour, filter and crop; its rotation
    // decides only which way it fits), at most as large as fits whole into
    // `box`, in device pixels, never larger than the file. When none is made
    // for that box yet, the work is asked for (one image of a file and its
    // effects at a time; of the boxes asked for meanwhile, the last is made
    // next), before any work made ahead and any asked for earlier, and the
    // image of that file and those effects made last comes back meanwhile,
    // or nothing. The ready action tells when to ask again. A file that
    // cannot be decoded is not tried again until the cache is emptied.
    std::optional<Image> image(const ColorAdjustInstruction::ImageOverlayEntry& entry, QSize box);
    // The image of that file and those effects made last, at whatever box;
    // asks for nothing.
    std::optional<Image> latest(const ColorAdjustInstruction::ImageOverlayEntry& entry);
    // Whether an image of that file and those effects is being made or waits
    // to be.
    bool isMaking(const ColorAdjustInstruction::ImageOverlayEntry& entry) const;

    // Has the images of `ahead` made before they are asked for, most needed
    // first, after the work asked for by image(); each at the box its rule
    // gives for the picture made, and kept under the box the rule gives for
    // the image made of it, so that image() with the box reckoned from that
    // image finds it. One made already is kept as recently used. Work made
    // ahead that has not begun and is no longer in `ahead` is dropped: an
    // empty list drops it all.
    void makeAhead(const std::vector<Ahead>& ahead);

    // What the header of `file` says, read once on a thread of its own, so
    // that no file is read on the GUI thread: nothing until it has been
    // read (asked for by the first call). A file that cannot be read, or
    // whose format does not tell its size, has a header of size zero.
    std::optional<imageio::ImageHeader> header(const std::filesystem::path& file);

    // For a project load: every image is made again, and work under way
    // comes to nothing.
    void removeAllObjects();
    // Changes at every removeAllObjects().
    std::uint64_t generation() const { return generation_; }

    std::size_t count() const { return cache_.count(); }
    std::size_t totalCostLimit() const { return cache_.totalCostLimit(); }
    std::size_t countLimit() const { return cache_.countLimit(); }
    // Images being made now or waiting to be.
    std::size_t loadsInFlight() const { return loads_.size(); }
    // Of those, the ones on the workers now (with work of before the cache
    // was last emptied, which comes to nothing).
    std::size_t loadsRunning() const { return running_; }

    // Called on the GUI thread whenever the work on an image has ended (made,
    // or the file gave none), so that what image() returns may have changed;
    // none by default.
    void setOnImageReady(std::function<void()> onImageReady) {
        onImageReady_ = std::move(onImageReady);
    }
    void setMaker(Maker maker) { maker_ = std::move(maker); }

private:
    struct Load {
        ColorAdjustInstruction::ImageOverlayEntry entry;
        // None for one made ahead that nobody has asked for yet: its rule
        // gives the box.
        std::optional<QSize> box;
        BoxRule rule;
        bool running = false;
        // A box asked for while this one was made: made next.
        std::optional<QSize> next;
    };

    static std::string sizedKey(const std::string& key, QSize box);
    std::optional<Image> latest(const std::string& key);
    // Hands waiting work to the workers while they have room.
    void startWaiting();
    void run(const std::string& key, Load& load);
    void finish(std::uint64_t generation, const std::string& key, QSize box,
                media::PixelBuffer pixels);

    // By file and effects, then the box.
    LruCache<std::string, Image> cache_;
    // By file and effects: the key of the image made last.
    std::unordered_map<std::string, std::string> latest_;
    // By file and effects: running or waiting.
    std::unordered_map<std::string, Load> loads_;
    // Waiting, by file and effects: asked for by image(), the last asked
    // first; made ahead, most needed first.
    std::deque<std::string> waitingShown_;
    std::vector<std::string> waitingAhead_;
    std::size_t running_ = 0;
    std::unordered_set<std::string> failed_;
    // By file: read, or being read (none).
    std::unordered_map<std::string, std::optional<imageio::ImageHeader>> headers_;
    std::uint64_t generation_ = 0;
    std::function<void()> onImageReady_;
    Maker maker_;
    // Receives the finished work on the GUI thread.
    QObject receiver_;
    // Last, so that their work ends before anything else goes.
    QThreadPool headerReader_;
    QThreadPool workers_;
};

} // namespace vexel
