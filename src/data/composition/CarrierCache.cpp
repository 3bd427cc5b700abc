/*
 * Hands out black carrier movies by width, height and frame rate. On first use carrier scans the
 * staging folder for earlier movies. It then waits while a matching movie is being written, and
 * reuses the shortest kept movie that is long enough. Failing that, it registers a Writing, writes
 * outside the lock, then records the result and wakes the waiters. kept_, writing_ and scanned_
 * are shared under mutex_, and written_ signals each finished write, whether it succeeded or
 * failed.
 */
#include "data/composition/CarrierCache.h"

#include "data/media/BlackVideoGenerator.h"
#include "data/media/StagingFolder.h"
#include "foundation/CancellationError.h"
#include "platform/media/MediaTime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <system_error>

namespace vexel {

namespace {

// Seconds; the length every new carrier starts doubling from.
constexpr double shortestGenerated = 10;

std::string carrierName(int width, int height, int fps, double seconds) {
    // Seconds are cut to a whole number, so (640, 360, 30, 20.0) gives
    // "carrier_640x360_30fps_20s.mp4".
    return "carrier_" + std::to_string(width) + "x" + std::to_string(height) + "_" +
           std::to_string(fps) + "fps_" + std::to_string(static_cast<long long>(seconds)) + "s.mp4";
}

struct CarrierKey {
    int width = 0;
    int height = 0;
    int fps = 0;
};

std::optional<CarrierKey> parseCarrierName(const std::string& name) {
    CarrierKey key;
    long long seconds = 0;
    int consumed = 0;
    // %n is not counted in sscanf's result, so 4 means all fields matched, and comparing consumed
    // with the size rejects trailing text. The seconds field is only matched; the usable length
    // comes from probing the movie.
    if (std::sscanf(name.c_str(), "carrier_%dx%d_%dfps_%llds.mp4%n", &key.width, &key.height,
                    &key.fps, &seconds, &consumed) != 4 ||
        static_cast<std::size_t>(consumed) != name.size()) {
        return std::nullopt;
    }
    return key;
}

// The end of the movie's first video track; zero without one.
media::MediaTime videoEnd(const media::Asset& asset) {
    auto track = asset.firstTrack(media::MediaType::video);
    return track ? track->timeRange.end() : media::MediaTime::zero();
}

bool lastsAtLeast(const media::Asset& asset, double duration) {
    return videoEnd(asset) >= media::MediaTime::fromSeconds(duration);
}

} // namespace

double CarrierCache::generatedLength(double duration) {
    // Written negated so that NaN, for which every comparison is false, also passes through
    // unchanged.
    if (!(duration > 0 && duration <= BlackVideoGenerator::maxDuration)) {
        return duration; // the generator refuses it with its own error
    }
    double length = shortestGenerated;
    // Doubles from 10 s: a need of 25 s gives 10, 20, 40, so 40 s; a need of 10 s gives 10 s.
    while (length < duration) {
        length *= 2;
    }
    return std::min(length, BlackVideoGenerator::maxDuration);
}

std::shared_ptr<const media::Asset> CarrierCache::carrier(media::Size size, double duration,
                                                          int fps, std::stop_token stop) {
    // Arguments out of the generator's limits go to it unchanged, for its own
    // error.
    auto inRange = [](double side) {
        // The sides are truncated to int below, so 1920.5 passes here and is written as 1920.
        return side >= 1 && side < BlackVideoGenerator::maxDimension + 1;
    };
    const bool acceptable = duration > 0 && duration <= BlackVideoGenerator::maxDuration &&
                            inRange(size.width) && inRange(size.height) && fps >= 1 &&
                            fps <= BlackVideoGenerator::maxFramesPerSecond;
    if (!acceptable) {
        // Invalid arguments bypass the cache entirely and are never kept.
        return write(size, duration, fps);
    }
    const int width = static_cast<int>(size.width);
    const int height = static_cast<int>(size.height);
    const double length = generatedLength(duration);
    {
        std::unique_lock lock(mutex_);
        if (!scanned_) {
            // Runs under the lock, so only the first caller reads the folder and the others wait
            // on the mutex.
            scanStagingFolder();
            scanned_ = true;
        }
        // Compares with the duration, not the rounded length, so any write in progress that is
        // long enough counts. The wait returns false only when stop is requested while such a
        // write is still running.
        if (!written_.wait(lock, stop, [&] { return !isWriting(width, height, fps, duration); })) {
            throw CancellationError();
        }
        // Checked after the wait, so a movie just finished by another thread is found here.
        if (auto kept = findKept(width, height, fps, duration)) {
            return kept;
        }
        // A build given up before it began one writes none.
        throwIfCancelled(stop);
        // Registered before the lock is released, so a concurrent caller with the same need waits
        // instead of writing a duplicate.
        writing_.push_back(Writing{width, height, fps, length});
    }

    std::shared_ptr<const media::Asset> asset;
    std::exception_ptr failure;
    try {
        asset = write(size, length, fps);
    } catch (...) {
        // The failure is held so that the Writing entry is always removed and the waiters are
        // woken; otherwise they would wait forever.
        failure = std::current_exception();
    }
    {
        std::lock_guard lock(mutex_);
        std::erase_if(writing_, [&](const Writing& w) {
            // Removes only the entry this call added, matched on all four fields, including the
            // rounded length.
            return w.width == width && w.height == height && w.fps == fps && w.length == length;
        });
        if (asset) {
            kept_.push_back(Kept{width, height, fps, asset});
        }
    }
    // Waiters wake after the lock is released and re-check both writing_ and kept_.
    written_.notify_all();
    if (failure) {
        std::rethrow_exception(failure);
    }
    // The finished movie stays kept for other callers even when this caller then throws.
    throwIfCancelled(stop);
    return asset;
}

std::shared_ptr<const media::Asset> CarrierCache::write(media::Size size, double length,
                                                        int fps) const {
    // Not stopped with the build that asked: a movie begun is finished.
    std::filesystem::path written = BlackVideoGenerator::generate(size, length, fps);
    // The movie gets its final name only once complete. If the rename fails, the temporary file is
    // loaded instead: it is kept in memory, but a later scan will not recognise its name.
    std::filesystem::path kept =
        written.parent_path() /
        carrierName(static_cast<int>(size.width), static_cast<int>(size.height), fps, length);
    std::error_code renameError;
    std::filesystem::rename(written, kept, renameError);
    return std::make_shared<const media::Asset>(media::Asset::load(renameError ? written : kept));
}

bool CarrierCache::isWriting(int width, int height, int fps, double duration) const {
    return std::any_of(writing_.begin(), writing_.end(), [&](const Writing& w) {
        return w.width == width && w.height == height && w.fps == fps && w.length >= duration;
    });
}

std::shared_ptr<const media::Asset> CarrierCache::findKept(int width, int height, int fps,
                                                           double duration) const {
    std::shared_ptr<const media::Asset> best;
    for (const Kept& kept : kept_) {
        // Keeps the shortest movie that is long enough: with 20 s and 40 s kept and a need of 15
        // s, the 20 s one is chosen.
        if (kept.width == width && kept.height == height && kept.fps == fps &&
            lastsAtLeast(*kept.asset, duration) &&
            (!best || videoEnd(*kept.asset) < videoEnd(*best))) {
            best = kept.asset;
        }
    }
    return best;
}

void CarrierCache::scanStagingFolder() {
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(stagingFolderPath(), error)) {
        auto key = parseCarrierName(item.path().filename().string());
        // The name is checked first; files with other names, and entries that are not regular
        // files, are skipped.
        if (!key || !item.is_regular_file(error)) {
            continue;
        }
        try {
            auto asset = std::make_shared<const media::Asset>(media::Asset::load(item.path()));
            auto track = asset->firstTrack(media::MediaType::video);
            // A movie whose frame size differs from its name is ignored, so its key cannot hand
            // out a wrong size.
            if (track && track->naturalSize == media::Size{static_cast<double>(key->width),
                                                           static_cast<double>(key->height)}) {
                kept_.push_back(Kept{key->width, key->height, key->fps, asset});
            }
        } catch (const std::exception&) {
            // Not a movie we can use; a new one is written when needed.
        }
    }
}

} // namespace vexel
