#include "presentation/cache/OverlayImageCache.h"

#include "data/composition/ColorAdjustCompositor.h"
#include "data/composition/OverlayRenderer.h"
#include "foundation/WorkerPool.h"
#include "platform/imageio/ImageSource.h"
#include "presentation/cache/PixelBufferImage.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace vexel {

namespace {

// Each image in the making holds its photo as decoded, at full size for
// formats that cannot decode smaller: two at a time bound that memory.
constexpr int kConcurrentLoads = 2;

bool isQuarterTurned(const std::optional<ClipTransform>& transform) {
    return transform && (transform->rotation == 90 || transform->rotation == 270 ||
                         transform->rotation == -90 || transform->rotation == -270);
}

// The image reduced to fit whole into `box` the way the overlay turns it; the
// image itself when it fits already.
media::PixelBuffer reduced(const media::PixelBuffer& processed, QSize box, bool turned) {
    const double width = processed.width();
    const double height = processed.height();
    const double fitWidth = turned ? height : width;
    const double fitHeight = turned ? width : height;
    const double fit = std::min(box.width() / fitWidth, box.height() / fitHeight);
    if (!(fit < 1)) {
        return processed;
    }
    const int targetWidth = std::max(1, static_cast<int>(std::lround(width * fit)));
    const int targetHeight = std::max(1, static_cast<int>(std::lround(height * fit)));
    // Qt's smooth reduction averages every source pixel, where a bilinear
    // one would skip most of a large photo's.
    const QImage scaled = imageOfPixels(processed).scaled(
        targetWidth, targetHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    media::PixelBuffer pixels = media::PixelBuffer::create(targetWidth, targetHeight);
    const auto rowBytes = static_cast<std::size_t>(targetWidth) * 4;
    for (int y = 0; y < targetHeight; ++y) {
        std::memcpy(pixels.row(y), scaled.constScanLine(y), rowBytes);
    }
    pixels.setOpaque(processed.isOpaque());
    return pixels;
}

// Box rules look at a picture's shape alone: a picture of the photo's shape
// this large at most stands in for it, small enough to make at every turn
// of the read-ahead.
constexpr double kShapeSide = 256;
// What the box of a shape that small, and a crop reckoned from fractions, may
// be off by.
constexpr double kDecodeMargin = 1.01;

// A picture of the shape of one `width` x `height` large.
media::PixelBuffer shapeOf(double width, double height) {
    const double scale = std::min(1.0, kShapeSide / std::max(width, height));
    return media::PixelBuffer::create(std::max(1, static_cast<int>(std::lround(width * scale))),
                                      std::max(1, static_cast<int>(std::lround(height * scale))));
}

// The share of a side that a crop of fractions keeps, as the export cuts it
// (a negative size spans back from its origin); all of it for a crop that
// keeps nothing, which the export does not make.
double keptShare(double origin, double size) {
    const double from = std::clamp(std::min(origin, origin + size), 0.0, 1.0);
    const double to = std::clamp(std::max(origin, origin + size), 0.0, 1.0);
    return std::isfinite(from) && std::isfinite(to) && from < to ? to - from : 1.0;
}

// The share of its full size a file of `header` is decoded at for the box
// `box` gives: what fits the picture as the export makes it (upright,
// cropped) into that box, with a little to spare. 1 or more for the whole.
double decodeScale(const imageio::ImageHeader& header,
                   const ColorAdjustInstruction::ImageOverlayEntry& entry,
                   const OverlayImageCache::BoxRule& box) {
    if (header.size.width < 1 || header.size.height < 1) {
        return 1;
    }
    const bool upright = header.orientation < 5;
    double width = upright ? header.size.width : header.size.height;
    double height = upright ? header.size.height : header.size.width;
    if (entry.clipTransform && entry.clipTransform->cropRect) {
        const NormalizedRect& crop = *entry.clipTransform->cropRect;
        width *= keptShare(crop.x, crop.width);
        height *= keptShare(crop.y, crop.height);
    }
    const QSize shown = box(shapeOf(width, height));
    const bool turned = isQuarterTurned(entry.clipTransform);
    // A crop's whole pixels at a reduced size may come out a pixel short.
    const double fit = std::min((shown.width() + 2.0) / (turned ? height : width),
                                (shown.height() + 2.0) / (turned ? width : height));
    return fit * kDecodeMargin;
}

// Every pixel's alpha is full. Decoders and the renderer do not say so
// themselves, and a photo usually is.
bool coversEveryPixel(const media::PixelBuffer& pixels) {
    for (int y = 0; y < pixels.height(); ++y) {
        const std::uint8_t* row = pixels.row(y);
        for (int x = 0; x < pixels.width(); ++x) {
            if (row[4 * x + 3] != 0xff) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

imageio::ImageHeader::Size
OverlayImageCache::decodedSize(const imageio::ImageHeader& header,
                               const ColorAdjustInstruction::ImageOverlayEntry& entry,
                               const BoxRule& box) {
    return header.decodedSize(decodeScale(header, entry, box));
}

media::PixelBuffer
OverlayImageCache::makePicture(const ColorAdjustInstruction::ImageOverlayEntry& entry,
                               const BoxRule& box) {
    const std::optional<imageio::ImageSource> source = imageio::ImageSource::open(entry.imageURL);
    if (!source) {
        return {};
    }
    const double scale = decodeScale(source->header(), entry, box);
    WorkerPool alone(0);
    return OverlayRenderer::processImage(*source, source->decodeImage(scale), entry.colorAdjust,
                                         entry.filter, entry.clipTransform, alone);
}

OverlayImageCache::OverlayImageCache(std::size_t countLimit, std::size_t totalCostLimit)
    : cache_(countLimit, totalCostLimit)
    , maker_(&OverlayImageCache::makePicture) {
    headerReader_.setMaxThreadCount(1);
    workers_.setMaxThreadCount(kConcurrentLoads);
}

OverlayImageCache::~OverlayImageCache() {
    headerReader_.waitForDone();
    workers_.waitForDone();
}

std::string OverlayImageCache::sizedKey(const std::string& key, QSize box) {
    return key + "|" + std::to_string(box.width()) + "x" + std::to_string(box.height());
}

std::optional<OverlayImageCache::Image>
OverlayImageCache::image(const ColorAdjustInstruction::ImageOverlayEntry& entry, QSize box) {
    if (box.width() < 1 || box.height() < 1) {
        return std::nullopt;
    }
    const std::string key = ColorAdjustCompositor::imageKey(entry);
    if (std::optional<Image> cached = cache_.object(sizedKey(key, box))) {
        return cached;
    }
    if (failed_.contains(key)) {
        return std::nullopt;
    }
    if (auto load = loads_.find(key); load == loads_.end()) {
        loads_.emplace(key, Load{entry, box, {}, false, std::nullopt});
        waitingShown_.push_front(key);
        startWaiting();
    } else if (load->second.running) {
        if (load->second.box != box) {
            load->second.next = box;
        }
    } else {
        // Waiting: made for the box asked last, before whatever is made
        // ahead, and before what was asked for on screen earlier and not
        // since (a scrub passes many photos; the last is the one wanted).
        load->second.box = box;
        load->second.rule = {};
        std::erase(waitingAhead_, key);
        std::erase(waitingShown_, key);
        waitingShown_.push_front(key);
    }
    return latest(key);
}

std::optional<OverlayImageCache::Image>
OverlayImageCache::latest(const ColorAdjustInstruction::ImageOverlayEntry& entry) {
    return latest(ColorAdjustCompositor::imageKey(entry));
}

std::optional<OverlayImageCache::Image> OverlayImageCache::latest(const std::string& key) {
    const auto latest = latest_.find(key);
    return latest != latest_.end() ? cache_.object(latest->second) : std::nullopt;
}

bool OverlayImageCache::isMaking(const ColorAdjustInstruction::ImageOverlayEntry& entry) const {
    return loads_.contains(ColorAdjustCompositor::imageKey(entry));
}

void OverlayImageCache::makeAhead(const std::vector<Ahead>& ahead) {
    std::vector<std::string> order;
    for (const Ahead& wanted : ahead) {
        const std::string key = ColorAdjustCompositor::imageKey(wanted.entry);
        if (failed_.contains(key) || std::find(order.begin(), order.end(), key) != order.end()) {
            continue;
        }
        if (const auto load = loads_.find(key); load != loads_.end()) {
            // Being made, or waiting to be shown: no sooner made ahead.
            if (std::find(waitingAhead_.begin(), waitingAhead_.end(), key) != waitingAhead_.end()) {
                order.push_back(key);
            }
            continue;
        }
        // Its shape is known once one image of it is made: the box follows.
        std::optional<QSize> box;
        if (const std::optional<Image> made = latest(key)) {
            box = wanted.box(made->pixels);
            if (cache_.object(sizedKey(key, *box))) {
                continue;
            }
        }
        loads_.emplace(key,
                       Load{wanted.entry, box, box ? BoxRule() : wanted.box, false, std::nullopt});
        order.push_back(key);
    }
    // What a seek or an edit took out of the way is not made.
    for (const std::string& key : waitingAhead_) {
        if (std::find(order.begin(), order.end(), key) == order.end()) {
            loads_.erase(key);
        }
    }
    waitingAhead_ = std::move(order);
    startWaiting();
}

std::optional<imageio::ImageHeader> OverlayImageCache::header(const std::filesystem::path& file) {
    const auto [known, asked] = headers_.try_emplace(file.string());
    if (!asked) {
        return known->second;
    }
    headerReader_.start([this, generation = generation_, file] {
        // Read without holding the file, beside the photos being decoded
        // whose memory is bounded.
        const imageio::ImageHeader header =
            imageio::ImageSource::readHeader(file).value_or(imageio::ImageHeader{});
        QMetaObject::invokeMethod(
            &receiver_,
            [this, generation, key = file.string(), header] {
                if (generation == generation_) {
                    headers_.insert_or_assign(key, header);
                }
            },
            Qt::QueuedConnection);
    });
    return std::nullopt;
}

void OverlayImageCache::removeAllObjects() {
    ++generation_;
    cache_.removeAllObjects();
    latest_.clear();
    loads_.clear();
    waitingShown_.clear();
    waitingAhead_.clear();
    failed_.clear();
    headers_.clear();
}

void OverlayImageCache::startWaiting() {
    while (running_ < kConcurrentLoads && !(waitingShown_.empty() && waitingAhead_.empty())) {
        std::string key;
        if (!waitingShown_.empty()) {
            key = std::move(waitingShown_.front());
            waitingShown_.pop_front();
        } else {
            key = std::move(waitingAhead_.front());
            waitingAhead_.erase(waitingAhead_.begin());
        }
        if (const auto load = loads_.find(key); load != loads_.end() && !load->second.running) {
            run(key, load->second);
        }
    }
}

void OverlayImageCache::run(const std::string& key, Load& load) {
    load.running = true;
    ++running_;
    workers_.start([this, generation = generation_, key, entry = load.entry, box = load.box,
                    rule = load.rule, maker = maker_] {
        media::PixelBuffer processed;
        try {
            processed = box ? maker(entry, [box = *box](const media::PixelBuffer&) { return box; })
                            : maker(entry, rule);
        } catch (...) {
            // As a file that gives no picture: the work still ends.
        }
        QSize made = box ? *box : (processed.isNull() ? QSize() : rule(processed));
        made = made.expandedTo(QSize(1, 1));
        media::PixelBuffer pixels =
            processed.isNull() ? processed
                               : reduced(processed, made, isQuarterTurned(entry.clipTransform));
        if (!box && !pixels.isNull()) {
            // The box the overlay reckons from this very image.
            made = rule(pixels).expandedTo(QSize(1, 1));
        }
        if (!pixels.isNull() && !pixels.isOpaque()) {
            pixels.setOpaque(coversEveryPixel(pixels));
        }
        // The cache outlives every piece of its work (the pool is waited
        // for before it goes), and queued calls die with their receiver.
        QMetaObject::invokeMethod(
            &receiver_,
            [this, generation, key, made, pixels = std::move(pixels)]() mutable {
                finish(generation, key, made, std::move(pixels));
            },
            Qt::QueuedConnection);
    });
}

void OverlayImageCache::finish(std::uint64_t generation, const std::string& key, QSize box,
                               media::PixelBuffer pixels) {
    --running_;
    if (generation != generation_) {
        startWaiting();
        return;
    }
    std::optional<Load> done;
    if (const auto load = loads_.find(key); load != loads_.end()) {
        done = std::move(load->second);
        loads_.erase(load);
    }
    if (pixels.isNull()) {
        failed_.insert(key);
    } else {
        const auto cost = static_cast<std::size_t>(pixels.width()) *
                          static_cast<std::size_t>(pixels.height()) * 4;
        const std::string sized = sizedKey(key, box);
        QImage image = imageOfPixels(pixels);
        if (pixels.isOpaque()) {
            // Qt copies opaque pixels where it would blend premultiplied ones,
            // several times faster on every paint.
            image.reinterpretAsFormat(QImage::Format_RGB32);
        }
        cache_.setObject(sized, Image{pixels, std::move(image), box}, cost);
        latest_[key] = sized;
        // A box asked for while one made ahead was made was reckoned without
        // an image of it: whoever asked, asks again, from this one.
        if (done && done->box && done->next && !cache_.contains(sizedKey(key, *done->next))) {
            loads_.emplace(key, Load{done->entry, done->next, {}, false, std::nullopt});
            waitingShown_.push_front(key);
        }
    }
    startWaiting();
    if (onImageReady_) {
        onImageReady_();
    }
}

} // namespace vexel
