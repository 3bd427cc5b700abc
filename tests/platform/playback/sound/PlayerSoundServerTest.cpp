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

#include <QAudioDevice>
#include <QMediaDevices>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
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

class PlayerSoundServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string whyNot;
        server_ = NullSinkServer::start(whyNot).release();
        if (server_) {
            // Before Qt's sound layer first connects, which it does once.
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
    TemporaryFolder folder;
    const PlayerItem item = vexel::testing::tonedItem(folder.path(), kTones);
    ASSERT_FALSE(QMediaDevices::defaultAudioOutput().isNull());
    SinkRecording recording(*server_);

    Player player;
    std::vector<VideoFrame> frames;
    QObject context;
    QObject::connect(&player, &Player::videoFrameChanged, &context,
                     [&](const VideoFrame& frame) { frames.push_back(frame); });
    player.replaceCurrentItem(item);
    ASSERT_TRUE(runEventsUntil([&] { return !frames.empty(); }));
    // A new stream plays once the server's latency of its start has passed,
    // as the editor's does long before anyone presses play.
    ASSERT_TRUE(recording.waitForSamples(recording.sampleCount() + 3 * HeardTones::sampleRate,
                                         std::chrono::seconds(20)));
    auto playedTo = [&](double seconds) {
        return runEventsUntil([&] { return player.currentTime().seconds() >= seconds; });
    };

    player.play();
    ASSERT_TRUE(playedTo(0.5));
    player.pause();
    const Clock::time_point firstPause = Clock::now();
    const double heardAtFirstPause = player.currentTime().seconds();
    ASSERT_TRUE(recording.waitForSamples(recording.sampleCount() + HeardTones::sampleRate / 3, 5s));
    player.play();
    const Clock::time_point resumed = Clock::now();
    ASSERT_TRUE(playedTo(heardAtFirstPause + 0.4));

    // The seek as a click on the ruler makes it, while playing.
    const Clock::time_point seek = Clock::now();
    player.seek(kSeekTarget);
    const std::size_t framesBeforeSeek = frames.size();
    ASSERT_TRUE(playedTo(kSeekTarget.seconds() + 0.6));
    player.pause();
    const Clock::time_point secondPause = Clock::now();
    const double heardAtSecondPause = player.currentTime().seconds() - kSeekTarget.seconds();
    const std::vector<VideoFrame> shownAfterSeek(frames.begin() + framesBeforeSeek, frames.end());
    ASSERT_TRUE(recording.waitForSamples(recording.sampleCount() + HeardTones::sampleRate / 2, 5s));

    const std::vector<float> samples = recording.samples();
    const HeardTones heard(samples, kTones);
    // The first stretch of sound, to the first pause.
    const auto start = heard.find(0, [](int tone) { return tone == 0; });
    ASSERT_TRUE(start);
    const auto paused = heard.find(*start, [](int tone) { return tone == HeardTones::silence; });
    ASSERT_TRUE(paused);
    // Seconds from `moment` to where window `w` sounded, on the sink's clock
    // set to the steady one where the sound ended at the first pause.
    auto since = [&](Clock::time_point moment, std::size_t w) {
        return HeardTones::seconds(w) - HeardTones::seconds(*paused) -
               secondsBetween(firstPause, moment);
    };

    // In step: the player's time at the pause is what was heard, but for
    // what the sink had taken ahead of playing it and the windows' 10 ms.
    constexpr double inStep = 0.08;
    EXPECT_NEAR(HeardTones::seconds(*paused - *start), heardAtFirstPause, inStep);
    const auto again = heard.find(*paused, [](int tone) { return before(tone); });
    ASSERT_TRUE(again);
    RecordProperty("sound_after_play_ms", static_cast<int>(since(resumed, *again) * 1000));

    // From the seek, the old sound ends with what the device held, and the
    // new one is heard within 0.3 s.
    const auto firstNew = heard.find(*again, [](int tone) { return after(tone); });
    ASSERT_TRUE(firstNew) << "the sound after the seek was never heard";
    const auto lastOld = heard.findLast(*firstNew, [](int tone) { return before(tone); });
    ASSERT_TRUE(lastOld);
    RecordProperty("sound_after_seek_ms", static_cast<int>(since(seek, *firstNew) * 1000));
    EXPECT_LT(since(seek, *firstNew), 0.3);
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
