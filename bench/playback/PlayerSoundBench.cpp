// The player on a real sound server (a PulseAudio server of the program's
// own, on a null sink whose monitor is recorded), playing 1080p30 H.264 with
// 2 s between key frames: the time from a seek while playing to the first
// frame after the seek's own (the picture going on) and to the first sound of
// the new time heard, beside the same from a start from pause. The sound is
// timed on the recording, which keeps the sink's clock; the sound's end at a
// first pause sets that clock against the steady one.

#include "BusyMovie.h"
#include "platform/playback/Player.h"
#include "support/HeardTones.h"
#include "support/NullSinkServer.h"
#include "support/RunEventsUntil.h"
#include "support/SinkRecording.h"
#include "support/TonedItem.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

using namespace vexel::media;
using namespace vexel::playback;
using vexel::testing::HeardTones;
using vexel::testing::runEventsUntil;
using vexel::testing::SinkRecording;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

vexel::testing::NullSinkServer* server = nullptr;

// A tone for each of the movie's ten seconds.
const std::vector<double> kTones{400, 700, 1000, 1300, 1600, 1900, 2200, 2500, 2800, 3100};

const PlayerItem& tonedMovie() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path path = vexel::bench::scratchPath("toned");
        std::filesystem::create_directories(path);
        return path;
    }();
    static const PlayerItem item = vexel::testing::tonedItem(
        folder, kTones,
        std::make_shared<const Asset>(Asset::load(vexel::bench::writeBusyMovie(
            "sound-seek.mp4", {.frameCount = 300, .maxKeyFrameInterval = 60}))));
    return item;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double highest(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// A player on the null sink, its sound recorded, its frames watched.
class Session {
public:
    Session() {
        QObject::connect(&player, &Player::videoFrameChanged, &context,
                         [this](const VideoFrame& frame) {
                             frames.push_back({frame.time, Clock::now()});
                         });
        player.replaceCurrentItem(tonedMovie());
        runEventsUntil([&] { return !frames.empty(); }, 30s);
        // A new stream plays once the server's latency of its start has
        // passed, as the editor's does long before anyone presses play.
        recording.waitForSamples(recording.sampleCount() + 3 * HeardTones::sampleRate, 20s);
    }

    bool playTo(double seconds) {
        return runEventsUntil([&] { return player.currentTime().seconds() >= seconds; }, 20s);
    }
    // Waits for a little more of the recording.
    void listen(double seconds) {
        recording.waitForSamples(recording.sampleCount() +
                                     static_cast<std::size_t>(seconds * HeardTones::sampleRate),
                                 10s);
    }
    // Plays the first half second and pauses: where the sound ends on the
    // recording is the moment of the pause.
    void setClock() {
        player.play();
        playTo(0.5);
        player.pause();
        pausedAt = Clock::now();
        listen(0.3);
    }
    // Sets the clock, then plays on from the start a moment.
    void startPlaying() {
        setClock();
        player.play();
        playTo(0.8);
    }
    // Pauses and hears all that played.
    auto stopAndHear() {
        player.pause();
        listen(0.5);
        return heard();
    }
    // When the first frame past `time`, or at it, came from the `from`th on.
    std::optional<Clock::time_point> frameAfter(const MediaTime& time, std::size_t from,
                                                bool orAt = false) const {
        for (std::size_t i = from; i < frames.size(); ++i) {
            if (frames[i].time > time || (orAt && frames[i].time == time)) {
                return frames[i].at;
            }
        }
        return std::nullopt;
    }

    // The sounds heard, with the window where the sound ended at the pause
    // that set the clock.
    struct Heard {
        HeardTones tones;
        std::size_t paused;
    };
    std::optional<Heard> heard() const {
        const std::vector<float> samples = recording.samples();
        HeardTones tones(samples, kTones);
        const auto start = tones.find(0, [](int tone) { return tone == 0; });
        if (!start) {
            return std::nullopt;
        }
        const auto paused =
            tones.find(*start, [](int tone) { return tone == HeardTones::silence; });
        if (!paused) {
            return std::nullopt;
        }
        return Heard{std::move(tones), *paused};
    }
    // The window that sounded at `moment`, on the sink's clock.
    std::size_t windowAt(const Heard& heard, Clock::time_point moment) const {
        const double seconds = std::chrono::duration<double>(moment - pausedAt).count();
        return heard.paused + static_cast<std::size_t>(std::max(0.0, seconds * 100));
    }
    // Seconds from `moment` to where window `w` sounded.
    double since(const Heard& heard, Clock::time_point moment, std::size_t w) const {
        return HeardTones::seconds(w) - HeardTones::seconds(heard.paused) -
               std::chrono::duration<double>(moment - pausedAt).count();
    }

    struct Shown {
        MediaTime time;
        Clock::time_point at;
    };

    SinkRecording recording{*server};
    QObject context;
    Player player;
    std::vector<Shown> frames;
    Clock::time_point pausedAt;
};

// Moments asked for, and the times of the first frame after each.
struct Starts {
    std::vector<Clock::time_point> asked;
    std::vector<double> frameSeconds;
};

void report(benchmark::State& state, const Starts& starts, const std::vector<double>& sound) {
    state.counters["frame_median_ms"] = median(starts.frameSeconds) * 1000;
    state.counters["frame_max_ms"] = highest(starts.frameSeconds) * 1000;
    state.counters["sound_median_ms"] = median(sound) * 1000;
    state.counters["sound_max_ms"] = highest(sound) * 1000;
}

// Seeks while playing, each to the middle of a second other than the one
// playing, and plays on a moment there.
void seekWhilePlaying(benchmark::State& state) {
    Session session;
    session.startPlaying();
    const int seconds[] = {3, 6, 1, 8, 4, 7, 2, 5, 9, 3, 6, 1, 8, 4, 7, 2};
    std::vector<int> sought;
    Starts starts;
    // When the seek's own frame came: the picture jumps, and stands until
    // playing goes on.
    std::vector<double> seekFrames;
    for (auto _ : state) {
        const int second = seconds[sought.size() % std::size(seconds)];
        const MediaTime target(4 * second + 1, 4);
        const std::size_t from = session.frames.size();
        const Clock::time_point asked = Clock::now();
        session.player.seek(target);
        if (!session.playTo(target.seconds() + 0.5)) {
            state.SkipWithError("playback did not go on after the seek");
            return;
        }
        // The seek's own frame, then the next as playback goes on.
        const MediaTime own(30 * second + 7, 30);
        const auto moving = session.frameAfter(own, from);
        const auto jumped = session.frameAfter(own, from, true);
        if (!moving || !jumped) {
            state.SkipWithError("no frame after the seek's");
            return;
        }
        seekFrames.push_back(std::chrono::duration<double>(*jumped - asked).count());
        const double frame = std::chrono::duration<double>(*moving - asked).count();
        state.SetIterationTime(frame);
        starts.asked.push_back(asked);
        starts.frameSeconds.push_back(frame);
        sought.push_back(second);
    }
    const auto heard = session.stopAndHear();
    if (!heard) {
        state.SkipWithError("the first pause was not heard");
        return;
    }
    // A seek whose sound is not heard before the next seek's moment never
    // sounded.
    std::vector<double> sound;
    int unheard = 0;
    for (std::size_t i = 0; i < sought.size(); ++i) {
        const int second = sought[i];
        const std::size_t until = i + 1 < sought.size()
                                      ? session.windowAt(*heard, starts.asked[i + 1])
                                      : heard->tones.windowCount();
        const auto w = heard->tones.find(session.windowAt(*heard, starts.asked[i]),
                                         [second](int tone) { return tone == second; });
        if (w && *w < until) {
            sound.push_back(session.since(*heard, starts.asked[i], *w));
        } else {
            ++unheard;
        }
    }
    report(state, starts, sound);
    state.counters["sounds_unheard"] = unheard;
    state.counters["seek_frame_median_ms"] = median(seekFrames) * 1000;
}

// Pauses for a third of a second and plays on, as Space does twice.
void startFromPause(benchmark::State& state) {
    Session session;
    session.startPlaying();
    Starts starts;
    std::vector<Clock::time_point> paused;
    for (auto _ : state) {
        session.player.pause();
        paused.push_back(Clock::now());
        session.listen(0.3);
        const MediaTime shown = session.frames.back().time;
        const std::size_t from = session.frames.size();
        const double time = session.player.currentTime().seconds();
        const Clock::time_point asked = Clock::now();
        session.player.play();
        if (!session.playTo(time + 0.3)) {
            state.SkipWithError("playback did not go on");
            return;
        }
        const auto moving = session.frameAfter(shown, from);
        if (!moving) {
            state.SkipWithError("no frame after the pause");
            return;
        }
        const double frame = std::chrono::duration<double>(*moving - asked).count();
        state.SetIterationTime(frame);
        starts.asked.push_back(asked);
        starts.frameSeconds.push_back(frame);
    }
    const auto heard = session.stopAndHear();
    if (!heard) {
        state.SkipWithError("the first pause was not heard");
        return;
    }
    std::vector<double> sound;
    for (std::size_t i = 0; i < paused.size(); ++i) {
        // Past the sound's end at the pause, the first sound again.
        const auto quiet = heard->tones.find(session.windowAt(*heard, paused[i]),
                                             [](int tone) { return tone == HeardTones::silence; });
        const auto again =
            quiet ? heard->tones.find(*quiet, [](int tone) { return tone >= 0; }) : std::nullopt;
        if (!again) {
            state.SkipWithError("the sound after a pause was not heard");
            return;
        }
        sound.push_back(session.since(*heard, starts.asked[i], *again));
    }
    report(state, starts, sound);
}

BENCHMARK(startFromPause)
    ->Name("Player_null_sink_1080p30_start_from_pause")
    ->Iterations(12)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(seekWhilePlaying)
    ->Name("Player_null_sink_1080p30_seek_while_playing/keyint_2s")
    ->Iterations(12)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    av_log_set_level(AV_LOG_ERROR);
    std::string whyNot;
    std::unique_ptr<vexel::testing::NullSinkServer> started =
        vexel::testing::NullSinkServer::start(whyNot);
    if (!started) {
        std::fprintf(stderr, "no sound server: %s\n", whyNot.c_str());
        return 1;
    }
    server = started.get();
    // Where the player's sink looks for the server.
    setenv("PULSE_SERVER", started->address().c_str(), 1);
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
