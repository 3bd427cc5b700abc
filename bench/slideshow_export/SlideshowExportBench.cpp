// Exports projects of many photos or many captions as MP4/H.264 and sets a
// large project against a small one of the same kind: the time per second of
// movie (wall, and CPU of every thread, which a loaded machine disturbs
// less), and the peak resident memory of the export.
//   photos: 12-megapixel photos, JPEG and HEIC by turns, 2 s each, on two
//           tracks, each dissolving over 0.5 s into the next, every other
//           one moving (Ken Burns): 10 against 90 photos.
//   captions: one-second captions of three lines, 30 against 300.
// Both over the black carrier (no video clip). Each export runs in a fresh
// process of this program, so that its peak (VmHWM) is its own; the sizes
// alternate run by run, so that a change in the machine's load falls on
// both.
//
//   bench_slideshow_export [rounds [folder]]
// Two rounds unless given; none only writes the photos. The photos are written into `folder` unless
// they are there already, and kept, so that runs of another build of this program
// (`--export photos|captions COUNT FOLDER`, one export) may use them;
// without a folder, into a temporary one removed at the end.

#include "data/composition/CompositionBuilder.h"
#include "data/composition/TestProjects.h"
#include "data/export/FFmpegExportService.h"
#include "support/ProcessLoad.h"
#include "support/ResidentMemory.h"
#include "support/SlideshowPhotos.h"

#include <QGuiApplication>

extern "C" {
#include <libavutil/log.h>
}

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace vexel;

namespace {

constexpr double kPhotoSeconds = 2;
constexpr double kDissolveSeconds = 0.5;

struct Case {
    std::string kind;
    int small;
    int large;
};

const Case kCases[] = {{"photos", 10, 90}, {"captions", 30, 300}};

Project photoProject(const std::filesystem::path& folder, int count) {
    std::vector<Clip> tracks[2];
    for (int i = 0; i < count; ++i) {
        Clip photo =
            testing::clipOf(TrackType::image, kPhotoSeconds * i, kPhotoSeconds + kDissolveSeconds,
                            bench::slideshowPhotoPath(folder, i));
        if (i > 0) {
            photo.transitionIn =
                TransitionEffect{kDissolveSeconds, TransitionType::crossDissolve()};
        }
        if (i % 2 == 1) {
            photo.imageAnimation =
                ImageAnimation{ImageAnimationType::kenBurns({0, 0, 1, 1}, {0.2, 0.2, 0.6, 0.6}),
                               EasingCurve::easeInOut};
        }
        tracks[i % 2].push_back(photo);
    }
    return testing::projectOf({testing::trackOf(TrackType::image, tracks[0]),
                               testing::trackOf(TrackType::image, tracks[1])});
}

Project captionProject(int count) {
    std::vector<Clip> captions;
    for (int i = 0; i < count; ++i) {
        Clip caption = testing::clipOf(TrackType::text, i, 1);
        caption.assetName = "Caption " + std::to_string(i + 1) +
                            ": and this is the part of the plan that matters most, so "
                            "let us take it one step at a time";
        caption.transitionIn = TransitionEffect{0.2, TransitionType::fade()};
        captions.push_back(caption);
    }
    return testing::projectOf({testing::trackOf(TrackType::text, captions)});
}

// In the child: one export of `kind` with `count` photos or captions; prints
// "RESULT <movie seconds> <wall seconds> <peak MiB> <MiB before> <CPU seconds>".
int exportOnce(const std::string& kind, int count, const std::filesystem::path& photos, int argc,
               char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication application(argc, argv);
    av_log_set_level(AV_LOG_ERROR);
    const Project project = kind == "photos" ? photoProject(photos, count) : captionProject(count);
    auto logger = std::make_shared<NullLogger>();
    FFmpegExportService service(CompositionBuilder(logger), logger);
    const double before = bench::statusMegabytes("VmRSS");
    std::ofstream("/proc/self/clear_refs") << "5";
    const double cpuBefore = bench::processCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const std::filesystem::path movie = service.exportProject(project, ExportFormat::mp4, {}, {});
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    const double cpu = bench::processCpuSeconds() - cpuBefore;
    const double peak = bench::statusMegabytes("VmHWM");
    std::filesystem::remove(movie);
    double end = 0;
    for (const Track& track : project.tracks) {
        for (const Clip& clip : track.clips) {
            end = std::max(end, clip.timeRange.startTime + clip.timeRange.duration);
        }
    }
    std::printf("RESULT %.3f %.3f %.1f %.1f %.3f\n", end, wall.count(), peak, before, cpu);
    return 0;
}

struct Measure {
    double movieSeconds = 0;
    double wall = 0;
    double peak = 0;
    double before = 0;
    double cpu = 0;
};

// Runs this program again for one export and reads its result.
Measure runExport(const std::string& kind, int count, const std::filesystem::path& photos) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        throw std::runtime_error("no pipe");
    }
    const std::string countText = std::to_string(count);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::execl("/proc/self/exe", "/proc/self/exe", "--export", kind.c_str(), countText.c_str(),
                photos.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    std::string output;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    Measure measure;
    const auto at = output.find("RESULT ");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos) {
        throw std::runtime_error("the export of " + countText + " " + kind + " failed: " + output);
    }
    std::istringstream(output.substr(at + 7)) >> measure.movieSeconds >> measure.wall >>
        measure.peak >> measure.before >> measure.cpu;
    return measure;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::strcmp(argv[1], "--export") == 0) {
        return exportOnce(argv[2], std::atoi(argv[3]), argv[4], argc, argv);
    }
    const int rounds = argc >= 2 ? std::max(0, std::atoi(argv[1])) : 2;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The image writers' plug-ins.
    QGuiApplication application(argc, argv);
    const bool kept = argc >= 3;
    const std::filesystem::path photos =
        kept ? std::filesystem::path(argv[2])
             : std::filesystem::temp_directory_path() /
                   ("vexel-slideshow-" + std::to_string(::getpid()));
    if (!std::filesystem::exists(bench::slideshowPhotoPath(photos, kCases[0].large - 1))) {
        std::printf("writing the photos...\n");
        std::fflush(stdout);
        bench::writeSlideshowPhotos(photos, kCases[0].large);
    }
    if (rounds == 0) {
        return 0;
    }
    std::printf("load %.1f at the start\n", bench::loadAverage());

    std::map<std::string, std::vector<Measure>> measured;
    for (int round = 0; round < rounds; ++round) {
        for (const Case& measuredCase : kCases) {
            // Small first in even rounds, large first in odd ones.
            const int counts[2] = {round % 2 == 0 ? measuredCase.small : measuredCase.large,
                                   round % 2 == 0 ? measuredCase.large : measuredCase.small};
            for (int count : counts) {
                const Measure measure = runExport(measuredCase.kind, count, photos);
                std::printf("%d %s: %.1f s of movie in %.2f s wall, %.2f s CPU (%.4f s wall, "
                            "%.4f s CPU a second of movie), peak resident memory %.0f MiB (%.0f "
                            "MiB before the export), load %.1f\n",
                            count, measuredCase.kind.c_str(), measure.movieSeconds, measure.wall,
                            measure.cpu, measure.wall / measure.movieSeconds,
                            measure.cpu / measure.movieSeconds, measure.peak, measure.before,
                            bench::loadAverage());
                std::fflush(stdout);
                measured[measuredCase.kind + std::to_string(count)].push_back(measure);
            }
        }
    }
    if (!kept) {
        std::filesystem::remove_all(photos);
    }

    for (const Case& measuredCase : kCases) {
        struct Medians {
            double wall;
            double cpu;
            double peak;
        };
        auto medians = [&](int count) {
            std::vector<double> wall;
            std::vector<double> cpu;
            std::vector<double> peaks;
            for (const Measure& measure : measured[measuredCase.kind + std::to_string(count)]) {
                wall.push_back(measure.wall / measure.movieSeconds);
                cpu.push_back(measure.cpu / measure.movieSeconds);
                peaks.push_back(measure.peak);
            }
            return Medians{median(wall), median(cpu), median(peaks)};
        };
        const Medians small = medians(measuredCase.small);
        const Medians large = medians(measuredCase.large);
        std::printf("%s, %d against %d (medians of %d), a second of movie: %.4f against %.4f s "
                    "wall (%.3fx), %.4f against %.4f s CPU (%.3fx), target within 5 %%; peak "
                    "%.0f MiB against %.0f MiB (%+.0f MiB, target < 300)\n",
                    measuredCase.kind.c_str(), measuredCase.large, measuredCase.small, rounds,
                    large.wall, small.wall, large.wall / small.wall, large.cpu, small.cpu,
                    large.cpu / small.cpu, large.peak, small.peak, large.peak - small.peak);
    }
    std::printf("load %.1f at the end\n", bench::loadAverage());
    return 0;
}
