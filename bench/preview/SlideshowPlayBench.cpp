// Playing a slide show in the preview: twelve photos of 12 megapixels, JPEG
// and HEIC by turns, 2 s each, over the black carrier, in the real preview
// pane (1280 x 720) on a real clock. The project is opened, left idle until
// its first photo shows, and played from the start. For each photo after the
// first: the time from its start to the first paint of the overlays that
// shows it (playhead seconds), JPEG and HEIC apart, and the photos never
// shown; and how long, all told, the overlays showed no photo at all while
// playing. Every round loads the project afresh, so that no photo is made
// before it is opened.
// Then, in a fresh process of this program so that the peak is its own, the
// same for four JPEGs of 48 megapixels (8000 x 6000), 2 s each: the peak
// resident memory (VmHWM) of opening and playing them, and the process's
// peak once opened, before playing.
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
#include "support/ResidentMemory.h"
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
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace vexel;
using vexel::testing::runEventsUntil;

namespace {

constexpr int kPhotos = 12;
constexpr int kLargePhotos = 4;
constexpr double kPhotoSeconds = 2;

Project slideshow(const std::vector<std::filesystem::path>& files) {
    std::vector<Clip> photos;
    for (const std::filesystem::path& file : files) {
        photos.push_back(vexel::testing::clipOf(TrackType::image,
                                                kPhotoSeconds * static_cast<double>(photos.size()),
                                                kPhotoSeconds, file));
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
    // The process's peak resident memory, MiB, once opened and idle.
    double idlePeak = 0;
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
    round.idlePeak = bench::statusMegabytes("VmHWM");
    {
        PaintWatch watch(view.overlay(), paints, real.preview);
        real.preview.togglePlayback();
        runEventsUntil([&] { return real.preview.isPlaying(); }, std::chrono::seconds(30));
        runEventsUntil([&] { return !real.preview.isPlaying(); },
                       std::chrono::seconds(static_cast<int>(clips.size() * kPhotoSeconds) + 60));
    }
    for (std::size_t i = 1; i < clips.size(); ++i) {
        std::optional<double> latency;
        const double start = clips[i].timeRange.startTime;
        for (const Paint& paint : paints) {
            if (paint.time >= start && std::find(paint.photos.begin(), paint.photos.end(),
                                                 clips[i].id) != paint.photos.end()) {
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

// Four photos of 48 megapixels played once in this process, whose peak is
// the measure.
int playLarge(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < kLargePhotos; ++i) {
        files.push_back(bench::largePhotoPath(folder, i));
    }
    const Round round = playOnce(slideshow(files));
    const double peak = bench::statusMegabytes("VmHWM");
    std::printf("four 48-megapixel JPEGs, load %.1f at the start: peak %.0f MiB playing (%.0f MiB "
                "once opened); from their start to their first frame",
                round.load, peak, round.idlePeak);
    for (const std::optional<double>& latency : round.latencies) {
        if (latency) {
            std::printf(" %.0f ms", 1000 * *latency);
        } else {
            std::printf(" never");
        }
    }
    std::printf("; no photo on screen for %.2f s of %.0f s\n", round.blackSeconds,
                kLargePhotos * kPhotoSeconds);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    av_log_set_level(AV_LOG_ERROR);
    if (argc == 3 && std::strcmp(argv[1], "large") == 0) {
        QApplication application(argc, argv);
        return playLarge(argv[2]);
    }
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
    if (!std::filesystem::exists(bench::largePhotoPath(folder, kLargePhotos - 1))) {
        std::printf("writing the large photos...\n");
        std::fflush(stdout);
        bench::writeLargePhotos(folder, kLargePhotos);
    }
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < kPhotos; ++i) {
        files.push_back(bench::slideshowPhotoPath(folder, i));
    }
    const Project project = slideshow(files);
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
        if (bench::runAgainWith("large", folder.c_str()) != 0) {
            std::fprintf(stderr, "the large photos did not play\n");
            return 1;
        }
    }
    if (!kept) {
        std::filesystem::remove_all(folder);
    }
    return 0;
}
