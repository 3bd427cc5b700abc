// The player on a real sound server: a PulseAudio server of the test's own
// with a null sink, whose monitor is recorded. Spans on the recording are
// spans of the sink's own clock, which runs with the steady clock; a pause,
// where the sound ends on the recording at a moment the test knows, ties the
// two together.

#include "platform/playback/Player.h"

#include "support/HeardTones.h"
#include "support/NullSinkServer.h"
#include "support/RunEventsUntil.h"
#include "support/SinkRecording.h"
#include "support/TonedItem.h"
#include "support/media/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

using namespace vexel::media;
using namespace vexel::playback;
using vexel::testing::HeardTones;
using vexel::testing::NullSinkServer;
using vexel::testing::runEventsUntil;
using vexel::testing::SinkRecording;
using vexel::testing::TemporaryFolder;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// One tone a second: the first two play before the seek, the last two after.
const std::vector<double> kTones{400, 700, 1300, 1900};
const MediaTime kSeekTarget(5, 2);

bool before(int tone) {
    return tone == 0 || tone == 1;
}
bool after(int tone) {
    return tone == 2 || tone == 3;
}

// A player on the test's server, with the frames it shows and what it says of
// the sound, and a recording of the server from before the player was made.
struct Session {
    explicit Session(const NullSinkServer& server)
        : recording(std::make_unique<SinkRecording>(server)) {
        QObject::connect(&player, &Player::videoFrameChanged, &context,
                         [this](const VideoFrame& frame) { frames.push_back(frame); });
        QObject::connect(&player, &Player::soundFailed, &context,
                         [this](const QString& reason) { said.push_back(reason); });
    }

    // Shows the first frame of an item that sounds `tones`, one a second. A
    // new stream plays once the server's latency of its start has passed, as
    // the editor's does long before anyone presses play.
    bool show(const std::vector<double>& itemTones) {
        tones = itemTones;
        player.replaceCurrentItem(vexel::testing::tonedItem(folder.path(), tones));
        return runEventsUntil([&] { return !frames.empty(); }) &&
               recording->waitForSamples(recording->sampleCount() + 3 * HeardTones::sampleRate,
                                         20s);
    }
    bool playedTo(double seconds) {
        return runEventsUntil([&] { return player.currentTime().seconds() >= seconds; });
    }
    // Plays the first half second and pauses, and waits for the pause on the
    // recording: where the sound ends there is the moment returned, which
    // sets the recording's clock against the steady one.
    std::optional<Clock::time_point> setClock() {
        player.play();
        if (!playedTo(0.5)) {
            return std::nullopt;
        }
        player.pause();
        const Clock::time_point paused = Clock::now();
        return listen(1.0 / 3) ? std::optional(paused) : std::nullopt;
    }
    // Waits for `seconds` more of the recording.
    bool listen(double seconds) {
        return recording->waitForSamples(
            recording->sampleCount() + static_cast<std::size_t>(seconds * HeardTones::sampleRate),
            5s);
    }
    // What the recording sounds of the item's tones, from its `from`th sample
    // on.
    HeardTones heard(std::size_t from = 0) const {
        const std::vector<float> samples = recording->samples();
        return HeardTones(std::span<const float>(samples).subspan(std::min(from, samples.size())),
                          tones);
    }

    TemporaryFolder folder;
    std::unique_ptr<SinkRecording> recording;
    QObject context;
    Player player;
    std::vector<VideoFrame> frames;
    std::vector<QString> said;
    std::vector<double> tones;
};

class PlayerSoundServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string whyNot;
        server_ = NullSinkServer::start(whyNot).release();
        if (server_) {
            // Where the players' sinks look for the server.
            setenv("PULSE_SERVER", server_->address().c_str(), 1);
        } else {
            whyNot_ = whyNot;
        }
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (!server_) {
            // Continuous integration installs the server: there it must run.
            if (std::getenv("CI")) {
                FAIL() << "no sound server: " << whyNot_;
            }
            GTEST_SKIP() << "no sound server: " << whyNot_;
        }
    }

    static inline NullSinkServer* server_ = nullptr;
    static inline std::string whyNot_;
};

} // namespace

TEST_F(PlayerSoundServerTest, ASeekWhilePlayingSoundsFromTheNewTimeAtOnceAndInStep) {
    Session session(*server_);
    ASSERT_TRUE(session.show(kTones));
    Player& player = session.player;

    const std::optional<Clock::time_point> firstPause = session.setClock();
    ASSERT_TRUE(firstPause);
    const double heardAtFirstPause = player.currentTime().seconds();
    player.play();
    const Clock::time_point resumed = Clock::now();
    ASSERT_TRUE(session.playedTo(heardAtFirstPause + 0.4));

    // The seek as a click on the ruler makes it, while playing.
    const Clock::time_point seek = Clock::now();
    player.seek(kSeekTarget);
    const std::size_t framesBeforeSeek = session.frames.size();
    ASSERT_TRUE(session.playedTo(kSeekTarget.seconds() + 0.6));
    player.pause();
    const Clock::time_point secondPause = Clock::now();
    const double heardAtSecondPause = player.currentTime().seconds() - kSeekTarget.seconds();
    const std::vector<VideoFrame> shownAfterSeek(session.frames.begin() + framesBeforeSeek,
                                                 session.frames.end());
    ASSERT_TRUE(session.listen(0.5));

    const HeardTones heard = session.heard();
    // The first stretch of sound, to the first pause.
    const auto start = heard.find(0, [](int tone) { return tone == 0; });
    ASSERT_TRUE(start);
    const auto paused = heard.find(*start, [](int tone) { return tone == HeardTones::silence; });
    ASSERT_TRUE(paused);
    // Seconds from `moment` to where window `w` sounded, on the sink's clock
    // set to the steady one where the sound ended at the first pause.
    auto since = [&](Clock::time_point moment, std::size_t w) {
        return HeardTones::seconds(w) - HeardTones::seconds(*paused) -
               secondsBetween(*firstPause, moment);
    };

    // In step: the player's time at the pause is what was heard, but for
    // what the sink had taken ahead of playing it and the windows' 10 ms.
    constexpr double inStep = 0.08;
    EXPECT_NEAR(HeardTones::seconds(*paused - *start), heardAtFirstPause, inStep);
    const auto again = heard.find(*paused, [](int tone) { return before(tone); });
    ASSERT_TRUE(again);
    RecordProperty("sound_after_play_ms", static_cast<int>(since(resumed, *again) * 1000));

    // From the seek, the old sound ends at once, what the server held of it
    // dropped, and the new one follows as soon as its place is decoded. How
    // soon that is on a busy machine, bench_playback_sound measures; a new
    // sound that waited out the server's whole buffer (2 s) fails here.
    const auto firstNew = heard.find(*again, [](int tone) { return after(tone); });
    ASSERT_TRUE(firstNew) << "the sound after the seek was never heard";
    const auto lastOld = heard.findLast(*firstNew, [](int tone) { return before(tone); });
    ASSERT_TRUE(lastOld);
    RecordProperty("sound_after_seek_ms", static_cast<int>(since(seek, *firstNew) * 1000));
    RecordProperty("old_sound_after_seek_ms", static_cast<int>(since(seek, *lastOld + 1) * 1000));
    EXPECT_LT(since(seek, *firstNew), 1.0);
    EXPECT_LT(since(seek, *lastOld + 1), 0.15);
    EXPECT_EQ(heard.at(*firstNew), 2) << "heard from another time than the seek's";

    // In step after the seek: the player's time counts only the new sound,
    // which ended on the recording when the player paused.
    const auto stopped =
        heard.find(*firstNew, [](int tone) { return tone == HeardTones::silence; });
    ASSERT_TRUE(stopped);
    EXPECT_NEAR(HeardTones::seconds(*stopped - *firstNew), heardAtSecondPause, inStep);
    EXPECT_NEAR(since(secondPause, *stopped), 0.0, 0.05);

    // The picture went on from the new time with the sound.
    ASSERT_GE(shownAfterSeek.size(), 10u);
    for (const VideoFrame& frame : shownAfterSeek) {
        EXPECT_GE(frame.time, MediaTime(75, 30));
    }
    EXPECT_NEAR(shownAfterSeek.back().time.seconds(), kSeekTarget.seconds() + heardAtSecondPause,
                2.0 / 30);
}

TEST_F(PlayerSoundServerTest, PlayAfterASeekWhilePausedSoundsTheClickedTimeFirst) {
    Session session(*server_);
    ASSERT_TRUE(session.show(kTones));
    Player& player = session.player;

    // Play, pause, click the ruler elsewhere, and press Space once the
    // clicked frame shows and its sound is read.
    const std::optional<Clock::time_point> paused = session.setClock();
    ASSERT_TRUE(paused);
    player.seek(kSeekTarget);
    ASSERT_TRUE(runEventsUntil([&] { return session.frames.back().time == MediaTime(75, 30); }));
    ASSERT_TRUE(session.listen(1.0 / 3));
    const Clock::time_point space = Clock::now();
    player.play();
    ASSERT_TRUE(session.playedTo(kSeekTarget.seconds() + 0.4));
    player.pause();
    ASSERT_TRUE(session.listen(0.5));

    const HeardTones heard = session.heard();
    const auto start = heard.find(0, [](int tone) { return tone == 0; });
    ASSERT_TRUE(start);
    const auto quiet = heard.find(*start, [](int tone) { return tone == HeardTones::silence; });
    ASSERT_TRUE(quiet);
    // Nothing of the paused place after the pause: the first tone heard is
    // the clicked time's. (How soon it comes, bench_playback_sound measures.)
    const auto first = heard.find(*quiet, [](int tone) { return tone >= 0; });
    ASSERT_TRUE(first) << "nothing was heard after Space";
    EXPECT_EQ(heard.at(*first), 2) << "heard from another time than the clicked one";
    EXPECT_FALSE(heard.find(*quiet, [](int tone) { return before(tone); }))
        << "the paused place sounded after the seek";
    const double sinceSpace =
        HeardTones::seconds(*first) - HeardTones::seconds(*quiet) - secondsBetween(*paused, space);
    RecordProperty("sound_after_space_ms", static_cast<int>(sinceSpace * 1000));

    // Played on from near the end, it stops at the end, once the server has
    // played the last of the sound.
    player.seek(MediaTime(37, 10));
    player.play();
    ASSERT_TRUE(
        runEventsUntil([&] { return player.timeControlStatus() == TimeControlStatus::paused; }, 5s))
        << "playback went on at " << player.currentTime().seconds() << " s";
    EXPECT_EQ(player.currentTime(), MediaTime(4, 1));
}

TEST_F(PlayerSoundServerTest, TheSoundComesBackWithTheServerAndEachLossIsSaidOnce) {
    // Long enough to play on through the server's going and coming back.
    const std::vector<double> tones{400, 700, 1000, 1300, 1600, 1900, 2200, 2500, 2800, 3100};
    Session session(*server_);
    ASSERT_TRUE(session.show(tones));
    Player& player = session.player;
    const std::vector<VideoFrame>& frames = session.frames;
    const std::vector<QString>& said = session.said;
    std::unique_ptr<SinkRecording>& recording = session.recording;
    auto playedTo = [&](double seconds) { return session.playedTo(seconds); };
    // Where the recording first sounds a tone from its `from`th sample on,
    // in windows from there.
    auto toneFrom = [&](std::size_t from) {
        return session.heard(from).find(0, [](int tone) { return tone >= 0; });
    };

    const std::size_t atPlay = recording->sampleCount();
    player.play();
    ASSERT_TRUE(playedTo(0.5));
    ASSERT_TRUE(runEventsUntil([&] { return toneFrom(atPlay).has_value(); }));
    EXPECT_TRUE(said.empty());

    // The server goes away while playing: that is said, and why, and the
    // picture plays on by the clock.
    recording.reset();
    server_->stop();
    ASSERT_TRUE(runEventsUntil([&] { return !said.empty(); }));
    EXPECT_TRUE(said[0].contains("the connection to the sound server was lost"))
        << said[0].toStdString();
    const std::size_t framesAtLoss = frames.size();
    ASSERT_TRUE(playedTo(player.currentTime().seconds() + 0.5));
    EXPECT_GE(frames.size(), framesAtLoss + 10);
    // Playing again and seeking, with no server to answer, says nothing more.
    player.pause();
    player.play();
    ASSERT_TRUE(playedTo(player.currentTime().seconds() + 0.3));
    player.seek(MediaTime(3, 1));
    ASSERT_TRUE(playedTo(3.3));
    EXPECT_EQ(said.size(), 1u);

    // A new server at the same address, and the user presses Space.
    player.pause();
    std::string whyNot;
    ASSERT_TRUE(server_->startAgain(whyNot)) << whyNot;
    recording = std::make_unique<SinkRecording>(*server_);
    ASSERT_TRUE(recording->waitForSamples(1, 20s));
    const std::size_t atSpace = recording->sampleCount();
    const int playing = static_cast<int>(player.currentTime().seconds());
    const Clock::time_point space = Clock::now();
    player.play();
    ASSERT_TRUE(runEventsUntil([&] { return toneFrom(atSpace).has_value(); }, 20s))
        << "the sound did not come back";
    // Paused once it is heard: where the sound ends on the recording is that
    // moment, which times its coming back.
    player.pause();
    const Clock::time_point paused = Clock::now();
    ASSERT_TRUE(session.listen(0.5));
    const HeardTones heard = session.heard(atSpace);
    const auto back = heard.find(0, [](int tone) { return tone >= 0; });
    ASSERT_TRUE(back);
    const auto stopped = heard.find(*back, [](int tone) { return tone == HeardTones::silence; });
    ASSERT_TRUE(stopped);
    const double cameBack = secondsBetween(space, paused) - HeardTones::seconds(*stopped - *back);
    RecordProperty("sound_back_after_space_ms", static_cast<int>(cameBack * 1000));
    EXPECT_LT(cameBack, 3.0);
    EXPECT_TRUE(heard.at(*back) == playing || heard.at(*back) == playing + 1)
        << "heard " << heard.at(*back) << " at " << playing;
    EXPECT_EQ(said.size(), 1u);

    // Lost again, it is said again.
    player.pause();
    recording.reset();
    server_->stop();
    player.play();
    ASSERT_TRUE(runEventsUntil([&] { return said.size() == 2; }));
    player.pause();
    ASSERT_TRUE(server_->startAgain(whyNot)) << whyNot;
}
