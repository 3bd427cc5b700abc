// The preview pane over the real player and composition builder.
//
// Presenting: a 1080p frame handed over by the player, scaled into a
// 1280 x 720 picture and painted (from the signal to the end of the paint),
// against a 4 ms target; beside it in the same run, the scaling alone on one
// core and the paint of an already scaled picture alone.
//
// Playing: two 1080p clips with a 1 s cross-dissolve (as in the player's
// benchmark), a colour adjustment on the first and sepia on the second, built
// by PreviewItemBuilder and played in real time into the real view: every one
// of the 300 frames must be painted, in order, before the next one is due.

#include "BusyMovie.h"
#include "data/composition/CompositionBuilder.h"
#include "platform/image/Compositing.h"
#include "platform/media/MovieWriter.h"
#include "platform/playback/SilentAudioSink.h"
#include "presentation/support/ConversationHarness.h"
#include "presentation/viewmodels/PreviewItemBuilder.h"
#include "presentation/viewmodels/PreviewViewModel.h"
#include "presentation/viewmodels/TutorialState.h"
#include "presentation/views/kit/IconRegistry.h"
#include "presentation/views/preview/PreviewPlayerView.h"
#include "presentation/views/preview/VideoSurface.h"
#include "support/RealPreview.h"
#include "support/RunEventsUntil.h"
#include "support/RunTimes.h"
#include "support/WidgetBenchmarks.h"

#include <QPainter>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/log.h>
}

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <thread>

using namespace vexel;
using media::MediaTime;
using vexel::testing::runEventsUntil;

namespace {

using Clock = std::chrono::steady_clock;

Clip videoClip(const std::filesystem::path& file, double start, double duration) {
    Clip clip;
    clip.id = Uuid::random();
    clip.assetName = file.filename().string();
    clip.assetURL = file;
    clip.trackType = TrackType::video;
    clip.timeRange = {start, duration};
    return clip;
}

// A on [0, 5.5 s) graded and dissolving for its last second into B, which
// follows in sepia: 10 s in all once the dissolve overlaps them.
Project gradedDissolve() {
    static const std::filesystem::path a = bench::writeBusyMovie("preview-a.mp4", {});
    static const std::filesystem::path b = bench::writeBusyMovie("preview-b.mp4", {.seed = 7});
    Clip first = videoClip(a, 0, 5.5);
    first.colorAdjust = ColorAdjust{0.05, 1.2, 1.3};
    first.transitionOut = TransitionEffect{1, TransitionType::crossDissolve(), EasingCurve::linear};
    Clip second = videoClip(b, 5.5, 5.5);
    second.filter = FilterPreset{"sepia", 0.8};
    return Project{{Track{Uuid::random(), TrackType::video, "Video 1", {first, second}, false}},
                   3600};
}

// The preview pane as the window has it, on a real clock without sound.
struct Pane : bench::RealPreview {
    test::ConversationHarness editing{Project({}, 3600)};
    TutorialState tutorial;
    IconRegistry icons{logger};
    PreviewPlayerView view{preview, editing.timeline, tutorial, icons};

    Pane() {
        view.resize(1280, 720);
        view.show();
        runEventsUntil([&] { return view.isVisible(); });
        preview.loadProject(gradedDissolve());
        if (!runEventsUntil([&] { return preview.hasContent(); }, std::chrono::seconds(60))) {
            throw std::runtime_error("the project did not load");
        }
    }
};

// Made by the first benchmark that needs it, gone before the application.
std::unique_ptr<Pane> thePane;

Pane& pane() {
    if (!thePane) {
        thePane = std::make_unique<Pane>();
    }
    return *thePane;
}

const std::vector<media::PixelBuffer>& sourceFrames() {
    static const std::vector<media::PixelBuffer> frames = bench::busyFrames(2, 32);
    return frames;
}

void present(benchmark::State& state) {
    Pane& p = pane();
    // A surface of its own, on a player of its own, scaling on as many
    // threads as the pane's, so that its made-up frames never reach the
    // pane's picture.
    WorkerPool workers(std::min(std::max(1u, std::thread::hardware_concurrency()) - 1, 3u));
    playback::Player player(p.clock, std::make_unique<playback::SilentAudioSink>(p.clock));
    VideoSurface surface(player, workers);
    surface.setVideoSize({1920, 1080});
    surface.resize(1280, 720);
    surface.show();
    runEventsUntil([&] { return surface.isVisible(); });
    std::int64_t index = 0;
    for (auto _ : state) {
        const media::VideoFrame frame{sourceFrames()[index % 2], MediaTime(index, 30),
                                      MediaTime(1, 30)};
        ++index;
        const auto start = Clock::now();
        emit player.videoFrameChanged(frame);
        surface.repaint();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        // The update the frame asked for is already painted.
        QCoreApplication::processEvents();
    }
    if (surface.presentedImage().size() != QSize(1280, 720)) {
        state.SkipWithError("the picture is not 1280 x 720");
    }
}

// Baseline: the scaling of one frame on one core.
void scaleAlone(benchmark::State& state) {
    WorkerPool alone(0);
    media::PixelBuffer target = media::PixelBuffer::create(1280, 720);
    std::int64_t index = 0;
    for (auto _ : state) {
        image::renderInto(target,
                          image::Picture(sourceFrames()[index++ % 2])
                              .transformed(media::Affine::scale(1280.0 / 1920, 720.0 / 1080)),
                          alone);
        benchmark::DoNotOptimize(target.data());
    }
}

// Baseline: painting an already scaled picture into the pane's surface.
void paintAlone(benchmark::State& state) {
    QImage picture(1280, 720, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::darkCyan);
    QImage canvas(1280, 720, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&canvas);
        painter.fillRect(canvas.rect(), Qt::black);
        painter.drawImage(0, 0, picture);
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}

void playGradedDissolve(benchmark::State& state) {
    Pane& p = pane();
    playback::Player& player = p.preview.player();
    std::int64_t painted = 0;
    std::int64_t late = 0;
    std::int64_t outOfOrder = 0;
    for (auto _ : state) {
        p.preview.seek(0);
        runEventsUntil([&] {
            const auto& frame = player.currentVideoFrame();
            return frame && frame->time == MediaTime::zero();
        });
        std::vector<std::int64_t> indices;
        const auto connection = QObject::connect(
            &p.view.surface(), &VideoSurface::framePainted,
            [&](const MediaTime& time, const MediaTime& duration) {
                const std::int64_t frameIndex = time.value() * 30 / time.timescale();
                // The capsule over the picture repaints the frame under it
                // as its time changes: a frame counts once, when first painted.
                if (player.timeControlStatus() != playback::TimeControlStatus::playing ||
                    (!indices.empty() && frameIndex == indices.back())) {
                    return;
                }
                if (player.currentTime() >= time + duration) {
                    ++late;
                }
                if (!indices.empty() && frameIndex < indices.back()) {
                    ++outOfOrder;
                }
                indices.push_back(frameIndex);
            });
        const auto start = Clock::now();
        p.preview.togglePlayback();
        runEventsUntil([&] { return p.preview.isPlaying(); }, std::chrono::seconds(30));
        runEventsUntil([&] { return !p.preview.isPlaying(); }, std::chrono::seconds(60));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        QObject::disconnect(connection);
        // The first frame was on screen before playing started.
        const auto frames = static_cast<std::int64_t>(indices.size()) +
                            (indices.empty() || indices.front() != 0 ? 1 : 0);
        late += std::max<std::int64_t>(0, 300 - frames);
        painted += frames;
    }
    state.counters["frames_painted"] = static_cast<double>(painted);
    state.counters["late_or_missing"] = static_cast<double>(late);
    state.counters["out_of_order"] = static_cast<double>(outOfOrder);
    if (outOfOrder > 0) {
        state.SkipWithError("frames painted out of order");
    }
}

BENCHMARK(present)
    ->Name("Preview_present_1080p_frame_into_1280x720")
    ->UseManualTime()
    ->Iterations(60)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(scaleAlone)
    ->Name("Baseline_scale_1080p_to_720p_one_core")
    ->Iterations(60)
    ->Repetitions(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(paintAlone)
    ->Name("Baseline_paint_720p_picture")
    ->Iterations(60)
    ->Repetitions(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(playGradedDissolve)
    ->Name("Preview_play_graded_dissolve_10s_realtime")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    av_log_set_level(AV_LOG_ERROR);
    bench::RunTimesReporter reporter;
    bench::runWidgetBenchmarks(argc, argv, reporter, [] { thePane.reset(); });
    const auto [fastest, median] = reporter.fastestAndMedian("Preview_present");
    if (median > 0) {
        std::printf("\npresenting a 1080p frame into 1280 x 720: median %.2f ms (fastest %.2f), "
                    "target 4 ms: %s\n",
                    median, fastest, median <= 4 ? "met" : "missed");
    }
    return 0;
}
