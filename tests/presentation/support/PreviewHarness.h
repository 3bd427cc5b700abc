#pragma once

#include "data/composition/CompositionBuilder.h"
#include "platform/playback/ManualClock.h"
#include "platform/playback/SilentAudioSink.h"
#include "presentation/support/EventLoop.h"
#include "presentation/viewmodels/PreviewItemBuilder.h"
#include "presentation/viewmodels/PreviewViewModel.h"
#include "support/RecordingAudioSink.h"
#include "support/RecordingLogger.h"
#include "support/RunEventsUntil.h"
#include "support/media/TemporaryFolder.h"

#include <atomic>
#include <functional>
#include <memory>

namespace vexel::test {

// The preview as the application builds it: the real player (on a clock that
// moves only when the test moves it, without sound, which goes to `sound`
// when one is given), the real composition builder behind
// PreviewItemBuilder, and no display link. Counts the builds it is asked
// for. The media the tests write go in `folder`.
struct PreviewHarness {
    explicit PreviewHarness(double maxDuration = 3600,
                            std::shared_ptr<vexel::testing::RecordedSound> sound = nullptr)
        : PreviewHarness(maxDuration, std::move(sound), false) {}

    // The same with a display link that fires when the test calls
    // displayTick(), so that the playhead follows the player as it plays.
    struct WithDisplayLink {};
    explicit PreviewHarness(WithDisplayLink)
        : PreviewHarness(3600, nullptr, true) {}

    // Loads the project and waits until the load has ended.
    void load(Project project) { awaitTask(preview.loadProject(std::move(project)).finished()); }

    // Waits until the player has handed over the frame at `time`.
    bool waitForFrame(const media::MediaTime& time) {
        return vexel::testing::runEventsUntil([&] {
            const auto& frame = preview.player().currentVideoFrame();
            return frame && frame->time == time;
        });
    }

    PreviewHarness(double maxDuration, std::shared_ptr<vexel::testing::RecordedSound> sound,
                   bool displayLink)
        : preview(
              maxDuration,
              [this](const Project& project, std::stop_token stop) {
                  ++builds;
                  return itemBuilder->build(project, stop);
              },
              [this, displayLink](std::function<void()> callback) {
                  if (!displayLink) {
                      return std::unique_ptr<DisplayLink>();
                  }
                  displayTick = std::move(callback);
                  return std::make_unique<DisplayLink>();
              },
              logger, std::make_unique<playback::Player>(clock, makeSink(sound))) {}

    std::unique_ptr<playback::AudioSink>
    makeSink(const std::shared_ptr<vexel::testing::RecordedSound>& sound) const {
        if (sound) {
            return std::make_unique<vexel::testing::RecordingAudioSink>(clock, sound);
        }
        return std::make_unique<playback::SilentAudioSink>(clock);
    }

    vexel::testing::TemporaryFolder folder;
    // The black carrier under overlays is written below the cache folder: the
    // test's own, never the user's.
    vexel::testing::ScopedEnvironment runtime{"XDG_RUNTIME_DIR", folder.path().string()};
    vexel::testing::ScopedEnvironment cache{"XDG_CACHE_HOME", folder.path().string()};
    std::shared_ptr<vexel::testing::ManualClock> clock =
        std::make_shared<vexel::testing::ManualClock>();
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    std::shared_ptr<const CompositionBuilder> compositionBuilder =
        std::make_shared<CompositionBuilder>(logger);
    std::shared_ptr<const PreviewItemBuilder> itemBuilder =
        std::make_shared<PreviewItemBuilder>(compositionBuilder);
    std::atomic<int> builds{0};
    // The display link's callback, with one (made before the view model).
    std::function<void()> displayTick;
    PreviewViewModel preview;
};

} // namespace vexel::test
