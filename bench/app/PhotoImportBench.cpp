// Photos added at once, in the application as main() builds it (offscreen):
// 20 JPEGs and 10 HEICs of 12 megapixels chosen in one Add File, through the
// real staging, engine and timeline, while the preview rebuilds and its look
// decodes the photos. Measured: the time until every clip is on the timeline
// (target within 1 s), the longest the GUI thread went without handling a
// 1 ms timer until every photo is checked (target < 50 ms), and the CPU of
// it all against decoding each photo once. Beside them, in the same run: the
// same import with the editor's clock held, so that no preview is built and
// nothing is decoded (as before photos were checked at all); and the photos
// decoded one after another on one thread, as the import did when it checked
// each photo before adding it.
// Then Save As into a project folder, which copies the photos: the decodes
// of the preview's look that follows and of the export's check (target none),
// against the same look at copies the findings did not follow. And Save As
// while the look is still decoding the photos, half of them checked: the
// photos decoded more than once by the look, the one on the copies that the
// save's rebuild starts and the export's check (target none), and when
// every photo is checked, against the import without a save.
//
// Usage: bench_photo_import [runs] (3 unless given).

#include "app/ApplicationIdentity.h"
#include "data/media/MediaReadability.h"
#include "data/media/PictureVerdicts.h"
#include "data/persistence/ProjectPersistenceService.h"
#include "platform/imageio/ImageSource.h"
#include "support/BenchEditor.h"
#include "support/DetailedPhoto.h"
#include "support/ImageFileWriter.h"
#include "support/ProcessLoad.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

using namespace vexel;

namespace {

constexpr int kJpegs = 20;
constexpr int kHeics = 10;
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// The JPEGs of distinct pictures; the HEICs copies of one (libx265 takes
// seconds a photo to write), each decoded in full all the same.
std::vector<std::filesystem::path> writePhotos(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::vector<std::filesystem::path> photos;
    for (int i = 0; i < kJpegs; ++i) {
        photos.push_back(folder / ("IMG_" + std::to_string(1000 + i) + ".jpg"));
        if (!bench::detailedPhoto(kWidth, kHeight, i)
                 .save(QString::fromStdString(photos.back().string()), "JPEG", 92)) {
            throw std::runtime_error("cannot write " + photos.back().string());
        }
    }
    const std::filesystem::path first = folder / "IMG_2000.heic";
    vexel::testing::writeImageFile(first,
                                   bench::pixelsOf(bench::detailedPhoto(kWidth, kHeight, 99)),
                                   vexel::testing::ImageFileFormat::heic);
    photos.push_back(first);
    for (int i = 1; i < kHeics; ++i) {
        photos.push_back(folder / ("IMG_" + std::to_string(2000 + i) + ".heic"));
        std::filesystem::copy_file(first, photos.back());
    }
    return photos;
}

std::vector<Clip> imageClips(const bench::Editor& editor) {
    return editor.graph().timelineViewModel().project().imageClips();
}

// How many photo clips the look has found whether they decode.
std::size_t photosChecked(const bench::Editor& editor) {
    const PictureVerdicts& verdicts = editor.graph().previewViewModel().pictureVerdicts();
    const std::vector<Clip> clips = imageClips(editor);
    return static_cast<std::size_t>(
        std::count_if(clips.begin(), clips.end(), [&](const Clip& clip) {
            struct stat info {};
            return clip.assetURL && ::stat(clip.assetURL->c_str(), &info) == 0 &&
                   verdicts.decoded(*clip.assetURL, FileStamp::of(info)).has_value();
        }));
}

bool everyPhotoChecked(const bench::Editor& editor) {
    return photosChecked(editor) == kJpegs + kHeics;
}

// Every clip of the editor's project names a copy in the folder's "assets",
// and the look has found of every photo whether it decodes.
bool everyCopyChecked(const bench::Editor& editor, const std::filesystem::path& folder) {
    const std::vector<Clip> clips = imageClips(editor);
    return std::all_of(clips.begin(), clips.end(),
                       [&](const Clip& clip) {
                           return clip.assetURL->parent_path() == folder / "assets";
                       }) &&
           everyPhotoChecked(editor);
}

std::vector<QUrl> urlsOf(const std::vector<std::filesystem::path>& photos) {
    std::vector<QUrl> urls;
    for (const std::filesystem::path& photo : photos) {
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(photo.string())));
    }
    return urls;
}

// The longest gap between the GUI thread's handlings of a 1 ms timer.
class StallMeter {
public:
    StallMeter() {
        ticks_.setTimerType(Qt::PreciseTimer);
        ticks_.setInterval(1);
        QObject::connect(&ticks_, &QTimer::timeout, [this] { tick(); });
        clock_.start();
        ticks_.start();
    }
    double longestMs() {
        tick();
        return static_cast<double>(longest_) / 1e6;
    }

private:
    void tick() {
        const qint64 now = clock_.nsecsElapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }

    QElapsedTimer clock_;
    QTimer ticks_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

// Moves the editor's clock on with the real one, so that the preview rebuilds
// 0.2 s after a change as it does for a user.
class RealTimeClock {
public:
    explicit RealTimeClock(bench::Editor& editor) {
        QObject::connect(&ticks_, &QTimer::timeout, [this, &editor] {
            const qint64 now = clock_.nsecsElapsed();
            editor.time->advance(std::chrono::nanoseconds(now - last_));
            last_ = now;
        });
        ticks_.setInterval(2);
        clock_.start();
        ticks_.start();
    }

private:
    QElapsedTimer clock_;
    QTimer ticks_;
    qint64 last_ = 0;
};

struct ImportFigures {
    double clipsMs = 0;
    double checkedMs = 0;
    double longestStallMs = 0;
    double cpuSeconds = 0;
    std::size_t decodes = 0;
    std::size_t decodesWithTheClips = 0;
    // With the clock held: from its moving on until every photo is checked
    // (the preview's build, its look and its drawing of the photo in view).
    double previewCpuSeconds = 0;
};

// One Add File of the photos into a new editor. `live`: the editor's clock
// follows the real one throughout; otherwise it stands still until every
// clip is on the timeline (no preview is built meanwhile), then moves on.
ImportFigures importPhotos(bench::Editor& editor, const std::vector<std::filesystem::path>& photos,
                           bool live) {
    const std::vector<QUrl> urls = urlsOf(photos);
    std::optional<RealTimeClock> realTime;
    if (live) {
        realTime.emplace(editor);
    }
    ImportFigures figures;
    const double cpuBefore = bench::processCpuSeconds();
    QElapsedTimer elapsed;
    elapsed.start();
    StallMeter stalls;
    editor.await(editor.graph().mainViewModel().addFiles(urls), "the import");
    figures.clipsMs = static_cast<double>(elapsed.nsecsElapsed()) / 1e6;
    figures.decodesWithTheClips = editor.graph().previewViewModel().pictureVerdicts().decodeCount();
    if (imageClips(editor).size() != photos.size()) {
        throw std::runtime_error("not every photo became a clip");
    }
    if (!live) {
        figures.longestStallMs = stalls.longestMs();
        figures.cpuSeconds = bench::processCpuSeconds() - cpuBefore;
        editor.time->advance(std::chrono::seconds(1));
    }
    bench::runUntil([&] { return everyPhotoChecked(editor); }, "the look at the photos");
    figures.checkedMs = static_cast<double>(elapsed.nsecsElapsed()) / 1e6;
    if (live) {
        figures.longestStallMs = stalls.longestMs();
        figures.cpuSeconds = bench::processCpuSeconds() - cpuBefore;
    } else {
        figures.previewCpuSeconds = bench::processCpuSeconds() - cpuBefore - figures.cpuSeconds;
    }
    figures.decodes = editor.graph().previewViewModel().pictureVerdicts().decodeCount();
    return figures;
}

// Each photo opened and checked once, one after another on this thread: what
// the import did before adding each.
void decodeOneAfterAnother(const std::vector<std::filesystem::path>& photos, double& wallSeconds,
                           double& cpuSeconds) {
    const double cpuBefore = bench::processCpuSeconds();
    QElapsedTimer elapsed;
    elapsed.start();
    for (const std::filesystem::path& photo : photos) {
        const std::optional<imageio::ImageSource> source = imageio::ImageSource::open(photo);
        if (!source || !source->decodes()) {
            throw std::runtime_error("does not decode: " + photo.string());
        }
    }
    wallSeconds = static_cast<double>(elapsed.nsecsElapsed()) / 1e9;
    cpuSeconds = bench::processCpuSeconds() - cpuBefore;
}

// The look at a project of the photos, alone, with nothing found of them yet:
// the check's own cost, its decodes side by side on every core.
void lookAlone(const std::vector<std::filesystem::path>& photos, double& wallSeconds,
               double& cpuSeconds, std::size_t& decodes) {
    Track track{Uuid::random(), TrackType::image, "Image 1", {}, false};
    for (const std::filesystem::path& photo : photos) {
        Clip clip;
        clip.id = Uuid::random();
        clip.assetName = photo.filename().string();
        clip.assetURL = photo;
        clip.trackType = TrackType::image;
        clip.timeRange = {5.0 * static_cast<double>(track.clips.size()), 5};
        track.clips.push_back(std::move(clip));
    }
    const Project project{{track}, Project::defaultMaxDuration};
    PictureVerdicts verdicts;
    const double cpuBefore = bench::processCpuSeconds();
    QElapsedTimer elapsed;
    elapsed.start();
    const MediaReadability media = MediaReadability::of(project, {}, &verdicts);
    wallSeconds = static_cast<double>(elapsed.nsecsElapsed()) / 1e9;
    cpuSeconds = bench::processCpuSeconds() - cpuBefore;
    decodes = verdicts.decodeCount();
    if (media.readable.size() != photos.size()) {
        throw std::runtime_error("the look found photos that do not decode");
    }
}

// Save As after the import, the look that follows, and the export's check of
// the photos: how many photos they decode, against a look at plain copies of
// the saved photos, which nothing found yet.
void saveAs(bench::Editor& editor, const std::filesystem::path& root) {
    PictureVerdicts& shared = editor.graph().previewViewModel().pictureVerdicts();
    const std::size_t before = shared.decodeCount();
    const std::filesystem::path folder = root / "Beach.vexel";
    RealTimeClock realTime(editor);
    editor.await(editor.graph().mainViewModel().saveTo(folder), "Save As");
    bench::runUntil([&] { return everyCopyChecked(editor, folder); }, "the look after Save As");
    const std::optional<TaskHandle>& loading = editor.graph().previewViewModel().loadingTask();
    bench::runUntil([&] { return !loading || loading->isFinished(); }, "the preview's rebuild");
    const Project saved = editor.graph().timelineViewModel().project();
    // As the export looks at the project before it renders.
    const MediaReadability checked = MediaReadability::of(saved, {}, &shared);
    const std::size_t again = shared.decodeCount() - before;

    // The same photos copied where nothing followed them.
    const std::filesystem::path elsewhere = root / "Copied";
    std::filesystem::copy(folder / "assets", elsewhere);
    Project copied = saved;
    for (Track& track : copied.tracks) {
        for (Clip& clip : track.clips) {
            if (clip.assetURL) {
                clip.assetURL = elsewhere / clip.assetURL->filename();
            }
        }
    }
    const double cpuBefore = bench::processCpuSeconds();
    const std::size_t decodedBefore = shared.decodeCount();
    MediaReadability::of(copied, {}, &shared);
    const double lookCpu = bench::processCpuSeconds() - cpuBefore;
    std::printf("Save As into a project folder: %zu of %zu photos decoded again by the look after "
                "it and the export's check (%zu clips readable) (target 0); the same look at "
                "copies nothing followed: %zu decoded again, %.1f s CPU\n",
                again, saved.imageClips().size(), checked.readable.size(),
                shared.decodeCount() - decodedBefore, lookCpu);
}

// One Add File of the photos into a new editor, its clock following the real
// one, and Save As once the look has checked half of them: the rest are being
// decoded, or not begun. `withoutSaveMs`: when the import checked every
// photo without a save.
void saveAsDuringTheLook(const std::filesystem::path& home,
                         const std::vector<std::filesystem::path>& photos, double withoutSaveMs) {
    bench::Editor editor(home);
    PictureVerdicts& shared = editor.graph().previewViewModel().pictureVerdicts();
    RealTimeClock realTime(editor);
    QElapsedTimer elapsed;
    elapsed.start();
    editor.await(editor.graph().mainViewModel().addFiles(urlsOf(photos)), "the import");
    bench::runUntil([&] { return photosChecked(editor) >= photos.size() / 2; },
                    "half the photos checked");
    const double savedAtMs = static_cast<double>(elapsed.nsecsElapsed()) / 1e6;
    const std::size_t checkedAtSave = photosChecked(editor);
    const std::size_t decodingAtSave = shared.decodeCount() - checkedAtSave;
    const std::filesystem::path folder = home / "Beach.vexel";
    editor.await(editor.graph().mainViewModel().saveTo(folder), "Save As");
    bench::runUntil([&] { return everyCopyChecked(editor, folder); }, "the look after Save As");
    const double checkedMs = static_cast<double>(elapsed.nsecsElapsed()) / 1e6;
    const std::optional<TaskHandle>& loading = editor.graph().previewViewModel().loadingTask();
    bench::runUntil([&] { return !loading || loading->isFinished(); }, "the preview's rebuild");
    // Whatever a look stopped by the rebuild still decodes ends too.
    QThreadPool::globalInstance()->waitForDone();
    const Project saved = editor.graph().timelineViewModel().project();
    const MediaReadability checked = MediaReadability::of(saved, {}, &shared);
    std::printf("Save As during the look, at %.0f ms with %zu of %zu photos checked and %zu being "
                "decoded: %zu decodes in all, %zu photos decoded again by the look, the one "
                "after the save and the export's check (%zu clips readable) (target 0); every "
                "photo checked at %.0f ms (without the save: %.0f ms), at load %.1f\n",
                savedAtMs, checkedAtSave, photos.size(), decodingAtSave, shared.decodeCount(),
                shared.decodeCount() - std::min(shared.decodeCount(), photos.size()),
                checked.readable.size(), checkedMs, withoutSaveMs, bench::loadAverage());
}

int run(const std::filesystem::path& root, int runs) {
    const std::vector<std::filesystem::path> photos = writePhotos(root / "photos");
    double serialWall = 0;
    double serialCpu = 0;
    decodeOneAfterAnother(photos, serialWall, serialCpu);
    std::printf("%d JPEGs and %d HEICs of %d x %d: each checked once, one after another on one "
                "thread (the import before): %.2f s wall, %.2f s CPU, at load %.1f\n",
                kJpegs, kHeics, kWidth, kHeight, serialWall, serialCpu, bench::loadAverage());
    double lookWall = 0;
    double lookCpu = 0;
    std::size_t lookDecodes = 0;
    lookAlone(photos, lookWall, lookCpu, lookDecodes);
    std::printf("the look at them alone, on every core: %.2f s wall, %.2f s CPU (%.2fx), %zu "
                "decodes, at load %.1f\n",
                lookWall, lookCpu, lookCpu / serialCpu, lookDecodes, bench::loadAverage());
    std::fflush(stdout);
    for (int n = 1; n <= runs; ++n) {
        double checkedLiveMs = 0;
        for (const bool live : {false, true}) {
            const std::filesystem::path home =
                root / ("run-" + std::to_string(n) + (live ? "-live" : "-held"));
            bench::Editor editor(home);
            const ImportFigures figures = importPhotos(editor, photos, live);
            if (live) {
                std::printf("run %d, the preview rebuilding and looking meanwhile: all clips in "
                            "%.0f ms (target <= 1000 ms), every photo checked at %.0f ms, "
                            "longest GUI stall %.1f ms (target < 50 ms), %.2f s CPU in all "
                            "(%.2fx the photos decoded once), %zu decodes (%zu begun by the time "
                            "the clips were in), at load %.1f\n",
                            n, figures.clipsMs, figures.checkedMs, figures.longestStallMs,
                            figures.cpuSeconds, figures.cpuSeconds / serialCpu, figures.decodes,
                            figures.decodesWithTheClips, bench::loadAverage());
                checkedLiveMs = figures.checkedMs;
                if (n == 1) {
                    saveAs(editor, home);
                }
            } else {
                std::printf("run %d, no preview built meanwhile (nothing decoded, as before the "
                            "check): all clips in %.0f ms, longest GUI stall %.1f ms, %.2f s CPU, "
                            "%zu decodes; then every photo checked %.0f ms after the clock moved "
                            "on, %zu decodes, %.2f s CPU, at load %.1f\n",
                            n, figures.clipsMs, figures.longestStallMs, figures.cpuSeconds,
                            figures.decodesWithTheClips, figures.checkedMs - figures.clipsMs,
                            figures.decodes, figures.previewCpuSeconds, bench::loadAverage());
            }
            std::fflush(stdout);
        }
        // In an editor of its own, the one before gone.
        saveAsDuringTheLook(root / ("run-" + std::to_string(n) + "-save-during"), photos,
                            checkedLiveMs);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--", 2) != 0) {
            runs = std::max(1, std::atoi(argv[i]));
        }
    }
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication application(argc, argv);
    setUpApplication(application);
    QTemporaryDir scratch;
    try {
        return run(std::filesystem::path(scratch.path().toStdString()), runs);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
