#pragma once

// Changes the speed of interleaved 16-bit audio keeping its pitch, through
// libavfilter's atempo, and hands out interleaved float. Internal to the
// media layer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vexel::media::detail {

class TempoFilter {
public:
    // `speed` > 1 plays faster (shorter). Throws MediaError (invalidArgument)
    // unless 1/64 <= speed <= 64, or (unsupported) when the filter graph
    // cannot be built.
    TempoFilter(double speed, int sampleRate, int channelCount);
    ~TempoFilter();

    TempoFilter(const TempoFilter&) = delete;
    TempoFilter& operator=(const TempoFilter&) = delete;

    void push(const std::int16_t* interleaved, int frames);
    // Sound that came just before what is pushed, which the filter does not
    // play: what finish() goes on with is told from it too, where what was
    // pushed is too short to tell it.
    void remember(const std::int16_t* interleaved, int frames);
    // No more input: all that was pushed comes out with the next pull, and
    // some more after it. atempo keeps back the last half of its window (some
    // 20 ms of sound slowed to half speed, 60 ms at a quarter) and lays its
    // windows where they match best, up to half a window early: sound must
    // follow the end for the end to come out whole. What follows is the
    // end's last period repeated, so that the last windows are laid as the
    // ones before them; the caller takes what it needs.
    void finish();
    // Appends what the filter has ready.
    void pull(std::vector<float>& interleaved);

    // atempo takes 0.5 to 2 per stage best: the stages whose product is `speed`.
    static std::vector<double> stages(double speed);

    struct Graph;

private:
    std::size_t endLength() const;

    std::unique_ptr<Graph> graph_;
    int sampleRate_;
    int channelCount_;
    std::int64_t nextPts_ = 0;
    // The latest frames pushed or remembered, up to a quarter of a second,
    // for finish().
    std::vector<std::int16_t> end_;
};

} // namespace vexel::media::detail
