/*
 * Pairs every ForeignSample with the TrackType its clip must have, so a test can run each sample
 * through each way of adding it and check the kind it becomes.
 */
#pragma once

// Each foreign sample with the kind of clip it must become, whichever way it
// is added.

#include "domain/entities/TrackType.h"
#include "support/ForeignSamples.h"

#include <utility>
#include <vector>

namespace vexel::testing {

inline const std::vector<std::pair<ForeignSample, TrackType>>& foreignSampleKinds() {
    // A function-local static, built on the first call, so the reference returned stays valid to
    // the program's end; each of the eleven samples appears once.
    static const std::vector<std::pair<ForeignSample, TrackType>> kinds = {
        {ForeignSample::webm, TrackType::video},
        {ForeignSample::matroska, TrackType::video},
        {ForeignSample::flac, TrackType::audio},
        {ForeignSample::ogg, TrackType::audio},
        {ForeignSample::webp, TrackType::image},
        {ForeignSample::mpegTs, TrackType::video},
        {ForeignSample::cameraTs, TrackType::video},
        {ForeignSample::soundOnlyWebm, TrackType::audio},
        {ForeignSample::tiff, TrackType::image},
        {ForeignSample::bmp, TrackType::image},
        {ForeignSample::cutShortJpeg, TrackType::image},
    };
    return kinds;
}

} // namespace vexel::testing
