// Playing a slide show in the preview: twelve photos of 12 megapixels, JPEG
// and HEIC by turns, 2 s each, over the black carrier, in the real preview
// pane (1280 x 720) on a real clock. The project is opened, left idle until
// its first photo shows, and played from the start. For each photo after the
// first: the time from its start to the first paint of the overlays that
// shows it (playhead seconds), JPEG and HEIC apart, and the photos never
// shown; and how long, all told, the overlays showed no photo at all while
// playing. Every round loads the project afresh, so that no photo is made
// before it is opened.
//
//   bench_preview_slideshow [rounds [folder]]
// Two rounds unless given. The photos are written into `folder` unless they
// are there already, and kept, so that another build of this program may use
// them; without a folder, into a temporary one removed at the end.

#include "data/composition/TestProjects.h"
#include "presentation/support/ConversationHarness.h"
#include "presentation/viewmodels/TutorialState.h"
#include "presentation/views/kit/IconRegistry.h"
#include "presentation/views/preview/PreviewOverlayWidget.h"
#include "presentation/views/preview/PreviewPlayerView.h"
#include "support/ProcessLoad.h"
#include "support/RealPreview.h"
#include "support/RunEventsUntil.h"
#include "support/SlideshowPhotos.h"

#include <QApplication>
#include <QEvent>

extern "C" {
#include <libavutil/log.h>
}

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace vexel;
using vexel::testing::runEventsUntil;

namespace {

constexpr int kPhotos = 12;
constexpr double kPhotoSeconds = 2;

Project slideshow(const std::filesystem::path& folder) {
    std::vector<Clip> photos;
    for (int i = 0; i < kPhotos; ++i) {
        photos.push_back(vexel::testing::clipOf(TrackType::image, kPhotoSeconds * i, kPhotoSeconds,
                                                bench::slideshowPhotoPath(folder, i)));
    }
    return vexel::testing::projectOf({vexel::testing::trackOf(TrackType::image, photos)});
}

// What one paint of the overlays showed.
struct Paint {
    double time;
    std::vector<Uuid> photos;
};

// Calls `painted` as each paint of the overlays begins, with what it draws.
class PaintWatch : public QObject {
public:
    PaintWatch(PreviewOverlayWidget& overlay, std::vector<Paint>& paints,
               const PreviewViewModel& preview)
        : overlay_(overlay)
        , paints_(paints)
        , preview_(preview) {
        overlay_.installEventFilter(this);
    }
    ~PaintWatch() override { overlay_.removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && preview_.isPlaying()) {
            Paint paint{preview_.currentTime(), {}};
            for (const auto& drawn : overlay_.drawnOverlays()) {
                if (!drawn.isText) {
                    paint.photos.push_back(drawn.clipId);
                }
            }
            paints_.push_back(std::move(paint));
        }
        return false;
    }

private:
    PreviewOverlayWidget& overlay_;
    std::vector<Paint>& paints_;
    const PreviewViewModel& preview_;
};

struct Round {
    // By photo after the first, in seconds; none for a photo never shown.
    std::vector<std::optional<double>> latencies;
    double blackSeconds = 0;
    double load = 0;
};

Round playOnce(const Project& project) {
    bench::RealPreview real;
    test::ConversationHarness editing{project};
    TutorialState tutorial;
    IconRegistry icons{real.logger};
    PreviewPlayerView view{real.preview, editing.timeline, tutorial, icons};
    view.resize(1280, 720);
    view.show();
    runEventsUntil([&] { return view.isVisible(); });
    real.preview.loadProject(project);
    if (!runEventsUntil([&] { return real.preview.hasContent(); }, std::chrono::seconds(60))) {
        std::fprintf(stderr, "the project did not load\n");
        std::exit(1);
    }
    // Opened and idle: the first photo on screen.
    const std::vector<Clip> clips = project.imageClips();
    runEventsUntil(
        [&] {
            const auto drawn = view.overlay().drawnOverlays();
            return !drawn.empty() && drawn.front().clipId == clips.front().id;
        },
        std::chrono::seconds(60));

    std::vector<Paint> paints;
    Round round;
    round.load = bench::loadAverage();
    {
        PaintWatch watch(view.overlay(), paints, real.preview);
        real.preview.togglePlayback();
        runEventsUntil([&] { return real.preview.isPlaying(); }, std::chrono::seconds(30));
        runEventsUntil([&] { return !real.preview.isPlaying(); },
                       std::chrono::seconds(static_cast<int>(kPhotos * kPhotoSeconds) + 60));
    }
    for (int i = 1; i < kPhotos; ++i) {
        std::optional<double> latency;
        const double start = clips[static_cast<std::size_t>(i)].timeRange.startTime;
        for (const Paint& paint : paints) {
            if (paint.time >= start &&
                std::find(paint.photos.begin(), paint.photos.end(),
                          clips[static_cast<std::size_t>(i)].id) != paint.photos.end()) {
                latency = paint.time - start;
                break;
            }
        }
        round.latencies.push_back(latency);
    }
    for (std::size_t i = 0; i + 1 < paints.size(); ++i) {
        if (paints[i].photos.empty()) {
            round.blackSeconds += paints[i + 1].time - paints[i].time;
        }
    }
    return round;
}

struct Figures {
    std::vector<double> shown;
    int never = 0;
};

void print(const char* kind, Figures figures) {
    std::sort(figures.shown.begin(), figures.shown.end());
    double sum = 0;
    for (double latency : figures.shown) {
        sum += latency;
    }
    const double mean = figures.shown.empty() ? 0 : sum / static_cast<double>(figures.shown.size());
    const double median = figures.shown.empty() ? 0 : figures.shown[figures.shown.size() / 2];
    const double most = figures.shown.empty() ? 0 : figures.shown.back();
    std::printf("  %s: %zu shown, from their start to their first frame mean %.0f ms, median %.0f "
                "ms, longest %.0f ms; %d never shown\n",
                kind, figures.shown.size(), 1000 * mean, 1000 * median, 1000 * most, figures.never);
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    av_log_set_level(AV_LOG_ERROR);
    QApplication application(argc, argv);
    const int rounds = argc >= 2 ? std::atoi(argv[1]) : 2;
    const bool kept = argc >= 3;
    const std::filesystem::path folder =
        kept ? std::filesystem::path(argv[2])
             : std::filesystem::temp_directory_path() /
                   ("vexel-bench-slideshow-" + std::to_string(::getpid()));
    if (!std::filesystem::exists(bench::slideshowPhotoPath(folder, kPhotos - 1))) {
        std::printf("writing the photos...\n");
        std::fflush(stdout);
        bench::writeSlideshowPhotos(folder, kPhotos);
    }
    const Project project = slideshow(folder);
    for (int r = 0; r < rounds; ++r) {
        const Round round = playOnce(project);
        Figures jpeg;
        Figures heic;
        for (std::size_t i = 0; i < round.latencies.size(); ++i) {
            // Photo i + 1: the odd ones are HEIC.
            Figures& figures = (i + 1) % 2 == 0 ? jpeg : heic;
            if (round.latencies[i]) {
                figures.shown.push_back(*round.latencies[i]);
            } else {
                ++figures.never;
            }
        }
        std::printf("round %d, load %.1f at its start: no photo on screen for %.2f s of %.0f s\n",
                    r + 1, round.load, round.blackSeconds, kPhotos * kPhotoSeconds);
        print("JPEG", jpeg);
        print("HEIC", heic);
        std::fflush(stdout);
    }
    if (!kept) {
        std::filesystem::remove_all(folder);
    }
    return 0;
}
