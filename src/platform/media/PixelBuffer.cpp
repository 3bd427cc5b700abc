#include "platform/media/PixelBuffer.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <mutex>
#include <new>
#include <stdexcept>
#include <sys/mman.h>
#include <vector>

namespace vexel::media {

namespace {

constexpr std::size_t kRowAlignment = 64;

// Frames of a megabyte and more are mapped straight from the system: freed,
// they go back at once. From the heap, the allocator keeps them in per-thread
// arenas after a first free, and a long read's resident memory creeps upwards.
constexpr std::size_t kMappedFrom = 1u << 20;

struct PixelBytes {
    std::uint8_t* data;
    std::size_t size;

    explicit PixelBytes(std::size_t count)
        : size(count) {
        if (size >= kMappedFrom) {
            void* mapped =
                mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapped == MAP_FAILED) {
                throw std::bad_alloc();
            }
            // No huge pages asked for: on memory the system has just taken
            // back (after other heavy work, or handed to a virtual machine's
            // host) each costs compaction or a round trip through the host,
            // and a cold export took twice as long as a warm one. Pools
            // reuse frames instead, so a frame's pages fault in once.
            data = static_cast<std::uint8_t*>(mapped);
        } else {
            data =
                static_cast<std::uint8_t*>(::operator new[](size, std::align_val_t(kRowAlignment)));
        }
    }
    ~PixelBytes() {
        if (size >= kMappedFrom) {
            munmap(data, size);
        } else {
            ::operator delete[](data, std::align_val_t(kRowAlignment));
        }
    }
    PixelBytes(const PixelBytes&) = delete;
    PixelBytes& operator=(const PixelBytes&) = delete;
};

void checkDimensions(int width, int height) {
    if (!(width >= 1 && width <= PixelBuffer::maxDimension && height >= 1 &&
          height <= PixelBuffer::maxDimension)) {
        throw std::invalid_argument("pixel buffer size out of range: " + std::to_string(width) +
                                    "x" + std::to_string(height));
    }
}

} // namespace

struct PixelBuffer::Storage {
    int width;
    int height;
    std::size_t bytesPerRow;
    PixelBytes bytes;
    bool opaque = false;

    Storage(int w, int h)
        : width(w)
        , height(h)
        , bytesPerRow((static_cast<std::size_t>(w) * 4 + kRowAlignment - 1) / kRowAlignment *
                      kRowAlignment)
        , bytes(bytesPerRow * static_cast<std::size_t>(h)) {}

    void clear() { std::memset(bytes.data, 0, bytes.size); }
    // Freshly mapped pages read as zero already.
    void clearFresh() {
        if (bytes.size < kMappedFrom) {
            clear();
        }
    }
};

struct PixelBufferPool::Shared {
    std::mutex mutex;
    // The least recently released first.
    std::vector<std::unique_ptr<PixelBuffer::Storage>> idle;
    std::size_t maxIdle;
    // Requests in this stretch, and the fewest buffers idle after one: that
    // many sat unused through all of it.
    std::size_t requests = 0;
    std::size_t fewestIdle = 0;

    explicit Shared(std::size_t max)
        : maxIdle(max) {
        // Recycling runs in a deleter and must not allocate.
        idle.reserve(maxIdle);
    }

    // A released buffer, if one is idle, and those no longer needed, which
    // the caller frees outside the lock.
    std::unique_ptr<PixelBuffer::Storage>
    take(std::vector<std::unique_ptr<PixelBuffer::Storage>>& surplus) {
        std::lock_guard lock(mutex);
        std::unique_ptr<PixelBuffer::Storage> storage;
        if (!idle.empty()) {
            storage = std::move(idle.back());
            idle.pop_back();
        }
        fewestIdle = requests == 0 ? idle.size() : std::min(fewestIdle, idle.size());
        if (++requests >= PixelBufferPool::trimWindow) {
            const auto unused = idle.begin() + static_cast<std::ptrdiff_t>(fewestIdle);
            surplus.assign(std::make_move_iterator(idle.begin()), std::make_move_iterator(unused));
            idle.erase(idle.begin(), unused);
            requests = 0;
        }
        return storage;
    }

    void recycle(PixelBuffer::Storage* storage) {
        std::unique_ptr<PixelBuffer::Storage> owned(storage);
        std::lock_guard lock(mutex);
        if (idle.size() < maxIdle) {
            idle.push_back(std::move(owned));
        }
    }
};

PixelBuffer PixelBuffer::create(int width, int height) {
    checkDimensions(width, height);
    auto storage = std::make_shared<Storage>(width, height);
    storage->clearFresh();
    return PixelBuffer(std::move(storage));
}

int PixelBuffer::width() const {
    return storage_ ? storage_->width : 0;
}

int PixelBuffer::height() const {
    return storage_ ? storage_->height : 0;
}

std::size_t PixelBuffer::bytesPerRow() const {
    return storage_ ? storage_->bytesPerRow : 0;
}

std::uint8_t* PixelBuffer::data() const {
    return storage_ ? storage_->bytes.data : nullptr;
}

bool PixelBuffer::isOpaque() const {
    return storage_ && storage_->opaque;
}

void PixelBuffer::setOpaque(bool opaque) const {
    if (storage_) {
        storage_->opaque = opaque;
    }
}

PixelBufferPool::PixelBufferPool(int width, int height, std::size_t maxIdle)
    : width_(width)
    , height_(height)
    , shared_(std::make_shared<Shared>(maxIdle)) {
    checkDimensions(width, height);
}

PixelBuffer PixelBufferPool::makeBuffer() {
    PixelBuffer buffer = makeBufferForOverwrite();
    buffer.storage_->clear();
    return buffer;
}

PixelBuffer PixelBufferPool::makeBufferForOverwrite() {
    std::vector<std::unique_ptr<PixelBuffer::Storage>> surplus;
    std::unique_ptr<PixelBuffer::Storage> storage = shared_->take(surplus);
    // Unmapped here, not under the pool's lock.
    surplus.clear();
    if (!storage) {
        storage = std::make_unique<PixelBuffer::Storage>(width_, height_);
        storage->clearFresh();
    }
    // A recycled buffer's pixels are about to be overwritten.
    storage->opaque = false;
    std::weak_ptr<Shared> pool = shared_;
    return PixelBuffer(std::shared_ptr<PixelBuffer::Storage>(
        storage.release(), [pool](PixelBuffer::Storage* released) {
            if (auto shared = pool.lock()) {
                shared->recycle(released);
            } else {
                delete released;
            }
        }));
}

std::size_t PixelBufferPool::idleCount() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->idle.size();
}

PixelBufferRecycler::PixelBufferRecycler(std::size_t maxSizes)
    : maxSizes_(std::max<std::size_t>(maxSizes, 1)) {}

PixelBuffer PixelBufferRecycler::makeBuffer(int width, int height) {
    checkDimensions(width, height);
    std::unique_lock lock(mutex_);
    auto pool = std::find_if(pools_.begin(), pools_.end(), [&](const PixelBufferPool& candidate) {
        return candidate.width() == width && candidate.height() == height;
    });
    if (pool == pools_.end()) {
        pools_.emplace_front(width, height, 1);
        if (pools_.size() > maxSizes_) {
            pools_.pop_back();
        }
    } else {
        pools_.splice(pools_.begin(), pools_, pool);
    }
    PixelBufferPool& front = pools_.front();
    // Clearing a recycled buffer happens outside the lock.
    PixelBufferPool taken = front;
    lock.unlock();
    return taken.makeBuffer();
}

} // namespace vexel::media
