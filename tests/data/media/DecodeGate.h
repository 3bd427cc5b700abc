#pragma once

#include "data/media/PictureVerdicts.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>

namespace vexel::testing {

// Holds every decode of a PictureVerdicts as it begins until the test opens
// the gate, so that the test acts while a look is certainly under way. Held
// no longer than a minute, so that a failing test ends.
class DecodeGate {
public:
    explicit DecodeGate(PictureVerdicts& verdicts)
        : verdicts_(verdicts) {
        verdicts_.setWhileDecoding([state = state_](const std::filesystem::path&) {
            std::unique_lock lock(state->mutex);
            ++state->held;
            state->changed.notify_all();
            state->changed.wait_for(lock, std::chrono::minutes(1), [&] { return state->open; });
        });
    }
    ~DecodeGate() {
        open();
        verdicts_.setWhileDecoding({});
    }
    DecodeGate(const DecodeGate&) = delete;
    DecodeGate& operator=(const DecodeGate&) = delete;

    // How many decodes have reached the gate, held or let through.
    std::size_t held() const {
        const std::lock_guard lock(state_->mutex);
        return state_->held;
    }
    // Whether `count` decodes reach the gate within `limit`.
    bool awaitHeld(std::size_t count, std::chrono::milliseconds limit) const {
        std::unique_lock lock(state_->mutex);
        return state_->changed.wait_for(lock, limit, [&] { return state_->held >= count; });
    }
    void open() {
        const std::lock_guard lock(state_->mutex);
        state_->open = true;
        state_->changed.notify_all();
    }

private:
    // Shared with the hook, which a decoding thread may still run after the
    // gate has gone.
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::size_t held = 0;
        bool open = false;
    };

    PictureVerdicts& verdicts_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace vexel::testing
