#pragma once

#include "platform/media/PixelBuffer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vexel {

// The pictures that the frame compositor makes once for many frames (photos
// decoded and processed, texts rasterised), by key, in a bounded number of
// bytes, so that an export's memory follows what is on screen rather than
// the length of the project.
//
// Frames are numbered as they start. A picture that one of the last
// `nearFrames` frames used stays, whatever it costs: the frames drawn side by
// side, and the ones that follow, find it made, and a frame that shows more
// than the limit holds does not make its pictures again for every frame.
// Beyond those, pictures are kept up to `byteLimit` bytes and leave the least
// recently used first; one that is asked for again later is made again.
//
// Thread-safe. A picture is made outside the lock, once: frames that ask for
// it meanwhile wait for that one rather than make it too.
class PictureCache {
public:
    PictureCache(std::size_t byteLimit, std::uint64_t nearFrames);

    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The number of a new frame. Pictures that no frame near it has used
    // leave while the cache holds more than its limit.
    std::uint64_t beginFrame();

    // The picture under `key` for `frame`, else the one `make` gives, kept
    // unless null. A null one, or what `make` throws, goes to the frames that
    // waited for it too, and nothing is kept: the next frame tries again.
    media::PixelBuffer picture(const std::string& key, std::uint64_t frame,
                               const std::function<media::PixelBuffer()>& make);

    // The bytes of the pictures kept now, and the most they have come to.
    std::size_t byteCount() const;
    std::size_t peakByteCount() const;

private:
    struct Slot {
        std::shared_future<media::PixelBuffer> picture;
        // Zero while it is being made.
        std::size_t bytes = 0;
        std::uint64_t lastUse = 0;
    };

    // Under the lock.
    void releaseFar();

    const std::size_t byteLimit_;
    const std::uint64_t nearFrames_;
    mutable std::mutex lock_;
    std::unordered_map<std::string, Slot> slots_;
    std::size_t bytes_ = 0;
    std::size_t peakBytes_ = 0;
    std::uint64_t frames_ = 0;
};

} // namespace vexel
