#pragma once

#include "data/composition/AssetCache.h"
#include "data/composition/CarrierCache.h"
#include "data/composition/ExportComposition.h"
#include "data/composition/PreviewComposition.h"
#include "data/composition/VideoTrackEntry.h"
#include "domain/entities/Project.h"
#include "domain/entities/UnavailableMedia.h"
#include "foundation/Logger.h"
#include "foundation/Uuid.h"
#include "platform/media/AudioMix.h"
#include "platform/media/MediaTimeRange.h"
#include "platform/media/MutableComposition.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <unordered_map>
#include <vector>

namespace vexel {

// Turns a project into a composition: every playable clip on a composition
// track of its own at its timeline place (earlier by the cross-dissolves
// before it on its track), at its speed, with the sound of video files on
// tracks of their own, and a black carrier under text and image clips that
// outlast the video or have none beneath them (one short movie, laid down as
// often as their length needs). Keeps nothing between builds
// but the shared probe and carrier caches; every build makes a new
// composition. Builds block and may run on any thread; each stops with
// CancellationError at its next step once `stop` is requested.
class CompositionBuilder {
public:
    // One input of the audio mix.
    struct AudioTrackEntry {
        std::int32_t trackID = 0;
        float volume = 1;
        // The clip's fade range moved into composition time.
        std::optional<media::MediaTimeRange> fadeRange;

        friend bool operator==(const AudioTrackEntry&, const AudioTrackEntry&) = default;
    };

    struct CompositionResult {
        std::unique_ptr<media::MutableComposition> composition;
        // In placement order (track order, then clip start); the carrier last.
        std::vector<VideoTrackEntry> videoEntries;
        // In placement order.
        std::vector<AudioTrackEntry> audioEntries;
        // The length the video composition must cover.
        media::MediaTime contentDuration{};
        // The clip each composition track plays, the sound of a video clip
        // included (the carrier is no clip's).
        std::map<std::int32_t, Uuid> clipsByTrack;
        // The clips whose media could not be placed as they ask, in placement
        // order: tooShort, a file that ends more than a frame before the
        // clip's part of it (cut short since the clip was made), placed as
        // far as it goes, or left out, black and silent, where it ends before
        // the part begins; undecodable, a video clip's file that cannot be
        // opened as media or holds no picture (replaced since by a sound or
        // a text), left out, black; undecodableSound, the same of an audio
        // clip's file that holds no sound (a movie without sound, a text),
        // left out, silent. (A video clip's file without sound is a silent
        // video, not listed.) The builder does not look at the disk: a file
        // gone or unreadable is among the latter too, and whoever looks gives
        // that reason instead. Clips too short to show are not listed.
        std::vector<UnavailableMedia> unplacedMedia;
    };

    explicit CompositionBuilder(
        std::shared_ptr<Logger> logger,
        std::shared_ptr<AssetCache> assets = std::make_shared<AssetCache>(),
        std::shared_ptr<CarrierCache> carriers = std::make_shared<CarrierCache>());

    // The preview form: the finished composition with the preview's video
    // composition (PreviewCompositionBuilder) and the audio mix. A clip
    // whose media cannot be placed (its file ends before the clip's part of
    // it, or gives no picture, or no sound on an audio track) is left out,
    // black or silent where it stands, as a clip whose file is gone: one
    // clip never takes the rest of the project away. Such clips, and those
    // whose files end within their parts, are listed.
    PreviewComposition build(const Project& project, std::stop_token stop = {}) const;
    // The export form: the same with the export's video composition, which
    // draws the project's text and image clips (ExportCompositionBuilder),
    // and the clips whose media cannot be placed listed as the preview
    // lists them, for the export to refuse.
    ExportComposition buildForExport(const Project& project, std::stop_token stop = {}) const;

    // The core build both forms start from. Throws CompositionBuilderError,
    // the carrier's errors (BlackVideoGeneratorError, MediaError,
    // std::filesystem::filesystem_error) and CancellationError; nothing is
    // returned then. A clip whose file cannot be opened or has no track of
    // its kind is left out without a message (and listed);
    // failures of a video clip's own sound are logged and leave the clip
    // silent.
    CompositionResult buildComposition(const Project& project, std::stop_token stop = {}) const;

    // The latest end, in seconds, of the project's text and image clips; 0
    // when there are none.
    static double visualContentDuration(const Project& project);

private:
    // What a build does with a clip whose media cannot be placed: fail;
    // leave it out and list it (a clip with times that are no times is left
    // out unlisted); list it but fail over times that are no times.
    enum class Unplaceable { fail, leaveOut, list };

    CompositionResult buildComposition(const Project& project, std::stop_token stop,
                                       Unplaceable unplaceable) const;

    struct PreloadedAssetData {
        std::shared_ptr<const media::Asset> asset;
        media::AssetTrack sourceTrack;
        media::Affine preferredTransform;
        media::Size naturalSize;
        std::optional<media::AssetTrack> audioSourceTrack;
    };

    std::unordered_map<Uuid, PreloadedAssetData> preloadAssets(const Project& project,
                                                               std::stop_token stop) const;
    VideoTrackEntry addBlankCarrier(media::MutableComposition& composition, double duration,
                                    const media::MediaTime& insertAt, std::stop_token stop) const;
    static std::optional<media::AudioMix>
    buildAudioMix(const std::vector<AudioTrackEntry>& entries);

    std::shared_ptr<Logger> logger_;
    std::shared_ptr<AssetCache> assets_;
    std::shared_ptr<CarrierCache> carriers_;
};

} // namespace vexel
