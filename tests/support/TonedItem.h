#pragma once

#include "platform/media/LayerVideoCompositionInstruction.h"
#include "platform/media/MutableComposition.h"
#include "platform/playback/PlayerItem.h"
#include "support/media/MovieMaker.h"
#include "support/media/WavWriter.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <numbers>
#include <vector>

namespace vexel::testing {

// An item whose sound tells where in it playback is: second i sounds its own
// tone, tones[i] Hz, as long as the tones last, over `picture` (at its own
// size), or over the test movie's picture (320 x 240, 30 frames a second)
// when none is given. Its files are written into `folder`.
inline playback::PlayerItem tonedItem(const std::filesystem::path& folder,
                                      const std::vector<double>& tones,
                                      std::shared_ptr<const media::Asset> picture = nullptr) {
    using namespace media;
    const int seconds = static_cast<int>(tones.size());
    if (!picture) {
        writeTestMovie(folder / "picture.mp4", {.frameCount = 30 * seconds, .hasAudio = false});
        picture = std::make_shared<const Asset>(Asset::load(folder / "picture.mp4"));
    }
    std::vector<std::int16_t> sound;
    for (int second = 0; second < seconds; ++second) {
        for (int i = 0; i < 44100; ++i) {
            const double phase = 2 * std::numbers::pi * tones[second] * i / 44100.0;
            const auto value = static_cast<std::int16_t>(std::lround(16000 * std::sin(phase)));
            sound.insert(sound.end(), {value, value});
        }
    }
    writeWav(folder / "tones.wav", 44100, 2, sound);
    auto tonesAsset = std::make_shared<const Asset>(Asset::load(folder / "tones.wav"));

    MutableComposition composition;
    const MediaTimeRange range{MediaTime::zero(), MediaTime(seconds, 1)};
    CompositionTrack* video = composition.addTrack(MediaType::video);
    video->insertTimeRange(range, picture, picture->firstTrack(MediaType::video)->trackID,
                           MediaTime::zero());
    composition.addTrack(MediaType::audio)
        ->insertTimeRange(range, tonesAsset, tonesAsset->firstTrack(MediaType::audio)->trackID,
                          MediaTime::zero());
    playback::PlayerItem item{composition.copy()};
    VideoComposition form;
    form.renderSize = picture->firstTrack(MediaType::video)->naturalSize;
    VideoCompositionLayerInstruction layer;
    layer.trackID = video->trackID();
    form.instructions = {std::make_shared<LayerVideoCompositionInstruction>(
        range, std::vector<VideoCompositionLayerInstruction>{layer})};
    item.videoComposition = std::move(form);
    return item;
}

} // namespace vexel::testing
