/*
 * Records a null sink's monitor by running parec with raw mono float output into a pipe, and
 * reading that pipe on a thread of its own. The reader appends whole samples under the mutex and
 * wakes waiters. When parec ends, the pipe reaches its end, the reader marks the recording ended,
 * and the destructor can join it.
 */
#include "support/SinkRecording.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <system_error>

namespace vexel::testing {

SinkRecording::SinkRecording(const NullSinkServer& server) {
    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe2");
    }
    pid_ =
        spawnProgram("parec",
                     {"--server=" + server.address(), "--device=" + NullSinkServer::monitorName(),
                      "--raw", "--format=float32le", "--rate=" + std::to_string(sampleRate),
                      "--channels=1", "--client-name=vexel-test-recording"},
                     {}, pipe[1]);
    // The parent must drop its write end, or the reader would never see the end of the pipe after
    // parec exits.
    close(pipe[1]);
    if (pid_ < 0) {
        close(pipe[0]);
        throw std::runtime_error("the parec program cannot be started (scripts/setup installs it)");
    }
    reader_ = std::thread([this, from = pipe[0]] { read(from); });
}

SinkRecording::~SinkRecording() {
    // parec must end before the join, since the reader only returns once the pipe closes.
    endProgram(pid_);
    // The recorder's end closes the pipe, which ends the reading.
    reader_.join();
}

void SinkRecording::read(int from) {
    std::vector<char> chunk(1 << 16);
    std::vector<char> pending;
    while (true) {
        const ssize_t got = ::read(from, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        pending.insert(pending.end(), chunk.begin(), chunk.begin() + got);
        // A read may end mid-sample: 10 bytes give 2 floats, and the 2 bytes left wait in
        // `pending` for the next read.
        const std::size_t whole = pending.size() / sizeof(float);
        std::lock_guard lock(mutex_);
        const std::size_t before = samples_.size();
        samples_.resize(before + whole);
        std::memcpy(samples_.data() + before, pending.data(), whole * sizeof(float));
        pending.erase(pending.begin(),
                      pending.begin() + static_cast<std::ptrdiff_t>(whole * sizeof(float)));
        changed_.notify_all();
    }
    close(from);
    std::lock_guard lock(mutex_);
    ended_ = true;
    changed_.notify_all();
}

bool SinkRecording::waitForSamples(std::size_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // The wait also stops when the recorder ended, so the count is checked again.
    return changed_.wait_for(lock, limit, [&] { return samples_.size() >= count || ended_; }) &&
           samples_.size() >= count;
}

std::size_t SinkRecording::sampleCount() const {
    std::lock_guard lock(mutex_);
    return samples_.size();
}

std::vector<float> SinkRecording::samples() const {
    std::lock_guard lock(mutex_);
    return samples_;
}

} // namespace vexel::testing
