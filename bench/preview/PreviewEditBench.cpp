// Steady edits of a project of texts only, through the preview as the window
// has it (the real view model, item builder, composition builder, carrier
// and player): each edit adds a one-second text at the end and loads the
// preview again while the load before it still builds, which it cancels, as
// a person editing faster than the preview follows: the next edit comes once
// the build has worked for a few milliseconds (counted: the run says how many
// edits met a build still running).
// Each repetition is a session of its own, its staging folder without a
// carrier yet. Measured: the CPU of every thread per edit, at 10, 100 and 300
// texts (target: at 300 at most 1.5 times the figure at 10), and the time
// from the last edit until the preview shows it.

#include "data/media/StagingFolder.h"
#include "support/GuiBenchmarks.h"
#include "support/RealPreview.h"
#include "support/RunEventsUntil.h"
#include "support/RunTimes.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/log.h>
}

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

using namespace vexel;
using vexel::testing::runEventsUntil;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kEdits = 20;
// How long a build works before the next edit comes: short enough that even
// the quick builds of a kept carrier are met while they run.
constexpr auto kWhileBuilding = std::chrono::milliseconds(5);

// CPU time of every thread of the process so far, in ms.
double processCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The cache folder of this run alone, so that no carrier of the user's or
// of an earlier run serves.
struct BenchFolder {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("vexel-bench-preview-edits-" + std::to_string(::getpid()));
    BenchFolder() {
        std::filesystem::create_directories(path);
        setenv("XDG_CACHE_HOME", path.c_str(), 1);
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

BenchFolder& benchFolder() {
    static BenchFolder folder;
    return folder;
}

Clip textAt(double start) {
    Clip clip;
    clip.id = Uuid::random();
    clip.trackType = TrackType::text;
    clip.assetName = "Caption " + std::to_string(static_cast<int>(start));
    clip.timeRange = {start, 1};
    return clip;
}

Project textsOf(int count) {
    Track texts{Uuid::random(), TrackType::text, "Text 1", {}, false};
    for (int i = 0; i < count; ++i) {
        texts.clips.push_back(textAt(i));
    }
    return Project{{std::move(texts)}, 3600};
}

// What every session measured, by the number of texts it began with.
struct Measured {
    std::vector<double> cpuPerEdit;
    std::vector<double> editsMeetingABuild;
    std::vector<double> lastEditToPicture;
};

std::map<int, Measured>& measured() {
    static std::map<int, Measured> sessions;
    return sessions;
}

void steadyTextEdits(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    double lastEditToPicture = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(stagingFolderPath());
        // The preview of a newly started editor.
        bench::RealPreview session;
        Project project = textsOf(count);
        const double cpuStart = processCpuMilliseconds();
        const auto start = Clock::now();
        auto lastEdit = start;
        int meetingABuild = 0;
        for (int edit = 1; edit <= kEdits; ++edit) {
            project.tracks[0].clips.push_back(textAt(count + edit - 1));
            session.preview.loadProject(project);
            lastEdit = Clock::now();
            if (edit == kEdits) {
                break;
            }
            // The window's events run meanwhile, as they do between keystrokes.
            QEventLoop building;
            QTimer::singleShot(kWhileBuilding, &building, &QEventLoop::quit);
            building.exec();
            const auto& loading = session.preview.loadingTask();
            const bool running = loading && !loading->isFinished();
            meetingABuild += running ? 1 : 0;
        }
        const playback::Player& player = session.preview.player();
        const bool shown = runEventsUntil(
            [&] {
                const auto& loading = session.preview.loadingTask();
                return loading && loading->isFinished() && player.currentVideoFrame();
            },
            std::chrono::seconds(120));
        if (!shown || session.preview.contentDuration() != count + kEdits) {
            state.SkipWithError("the last edit did not show");
            break;
        }
        lastEditToPicture =
            std::chrono::duration<double, std::milli>(Clock::now() - lastEdit).count();
        const double cpu = (processCpuMilliseconds() - cpuStart) / kEdits;
        measured()[count].cpuPerEdit.push_back(cpu);
        measured()[count].lastEditToPicture.push_back(lastEditToPicture);
        measured()[count].editsMeetingABuild.push_back(meetingABuild);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        state.counters["cpu_ms_per_edit"] = cpu;
        state.counters["last_edit_to_picture_ms"] = lastEditToPicture;
        state.counters["edits_meeting_a_build"] = meetingABuild;
    }
}

BENCHMARK(steadyTextEdits)
    ->Name("Preview_steady_text_edits")
    ->ArgName("texts")
    ->Arg(10)
    ->Arg(100)
    ->Arg(300)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

double median(std::vector<double> values) {
    return bench::fastestAndMedian(std::move(values)).second;
}

} // namespace

int main(int argc, char** argv) {
    av_log_set_level(AV_LOG_ERROR);
    double load[3] = {};
    getloadavg(load, 3);
    bench::RunTimesReporter reporter;
    bench::runGuiBenchmarks(argc, argv, reporter, [] { benchFolder(); });
    const auto& sessions = measured();
    if (sessions.contains(10) && sessions.contains(100) && sessions.contains(300)) {
        const double base = median(sessions.at(10).cpuPerEdit);
        double after[3] = {};
        getloadavg(after, 3);
        std::printf("\nmedians of CPU per edit, and from the last edit to its picture:");
        for (const int count : {10, 100, 300}) {
            const double cpu = median(sessions.at(count).cpuPerEdit);
            std::printf(" %d texts %.1f ms (%.2fx), %.0f ms, %.0f of %d edits met a build;", count,
                        cpu, cpu / base, median(sessions.at(count).lastEditToPicture),
                        median(sessions.at(count).editsMeetingABuild), kEdits - 1);
        }
        const double at300 = median(sessions.at(300).cpuPerEdit);
        std::printf("\ntarget at 300 texts <= 1.5x: %s; one-minute load %.1f before, %.1f after\n",
                    at300 <= 1.5 * base ? "met" : "missed", load[0], after[0]);
    }
    return 0;
}
