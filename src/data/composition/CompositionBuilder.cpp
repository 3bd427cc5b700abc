#include "data/composition/CompositionBuilder.h"

#include "data/composition/ClipPlacement.h"
#include "data/composition/CompositionBuilderError.h"
#include "data/composition/ExportCompositionBuilder.h"
#include "data/composition/PreviewCompositionBuilder.h"
#include "data/media/BlackVideoGenerator.h"
#include "foundation/CancellationError.h"
#include "foundation/WorkerPool.h"
#include "platform/media/MediaError.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace vexel {

namespace {

using media::MediaTime;
using media::MediaTimeRange;
using media::MediaType;

constexpr media::Size carrierSize{1920, 1080};
constexpr int carrierFramesPerSecond = 1;
// The carrier is a movie this long laid down as often as the overlays need:
// written once, whatever the length of the project, so that an edit that
// makes a long project longer costs what it costs in a short one.
constexpr double carrierPieceSeconds = 10;
// Overlays that end this little after the video need no carrier.
constexpr double carrierSlack = 0.01;

// Text clips carry no media, and still images are drawn as overlays, so
// neither ever gets a composition track.
bool placesMedia(TrackType type) {
    return type == TrackType::video || type == TrackType::audio;
}

MediaType mediaTypeOf(TrackType type) {
    return type == TrackType::audio ? MediaType::audio : MediaType::video;
}

// Throws MediaError when the media cannot be placed.
void insertMedia(media::CompositionTrack& track, const ClipPlacement& placement,
                 const std::shared_ptr<const media::Asset>& asset, int sourceTrackID) {
    track.insertTimeRange(placement.source, asset, sourceTrackID, placement.insertTime);
    if (placement.scaled) {
        track.scaleTimeRange({placement.insertTime, placement.source.duration}, placement.duration);
    }
}

// A sped clip's sound, its source ending where the sound does when rounding
// to the grid carried it past that end: the clip's end rounds by up to half
// a tick, carried through the clip's speed, and its source end by half a tick
// more. The squeeze takes up that sliver, which would otherwise end the clip
// in a millisecond or so of silence, a click before whatever follows; a
// picture holds its last frame there instead.
ClipPlacement soundPlacement(ClipPlacement placement, const media::AssetTrack& sound, double rate) {
    const MediaTime soundEnd = sound.timeRange.end();
    const MediaTime past = placement.source.end() - soundEnd;
    const double rounding = (1 + rate) / (2.0 * MediaTime::defaultTimescale);
    if (placement.scaled && past > MediaTime::zero() && past.seconds() <= rounding &&
        placement.source.start < soundEnd) {
        placement.source.duration = soundEnd - placement.source.start;
    }
    return placement;
}

std::optional<MediaTimeRange> fadeRangeInComposition(const Clip& clip,
                                                     const MediaTime& insertTime) {
    if (!clip.fadeRange) {
        return std::nullopt;
    }
    return MediaTimeRange{insertTime + MediaTime::fromSeconds(clip.fadeRange->startTime),
                          MediaTime::fromSeconds(clip.fadeRange->duration)};
}

// Whether the file ends more than a frame of the timeline before the
// clip's part of it: the file was cut short since the clip was made. Less
// is the file's own rounding (a whole clip is as long as the file's longest
// track, its last picture or sound frame included).
bool endsBeforeItsPart(const ClipPlacement& placement, const media::Asset& asset, double rate) {
    const MediaTime missing = placement.source.end() - asset.duration;
    return missing > MediaTime::zero() && missing.seconds() / rate > 1.0 / 30;
}

// Whether the clip lasts a step of the composition's time where it is
// placed: one shorter shows nothing, and is neither placed nor missed.
bool showsAnything(const Clip& clip, const MediaTime& dissolveOffset) {
    try {
        return ClipPlacement::of(clip, dissolveOffset).duration > MediaTime::zero();
    } catch (const std::exception&) {
        // Times that are no times: the placement decides what becomes of it.
        return false;
    }
}

std::vector<const Clip*> clipsByStart(const Track& track) {
    std::vector<const Clip*> clips;
    for (const Clip& clip : track.clips) {
        clips.push_back(&clip);
    }
    std::stable_sort(clips.begin(), clips.end(), [](const Clip* a, const Clip* b) {
        return a->timeRange.startTime < b->timeRange.startTime;
    });
    return clips;
}

// Places the sound of a video clip on a track of its own, exactly like its
// picture, and says whether it did. A failure is logged and leaves the clip
// silent; the build goes on.
bool placeEmbeddedAudio(media::MutableComposition& composition, const Clip& clip,
                        const ClipPlacement& placement,
                        const std::shared_ptr<const media::Asset>& asset, int audioTrackID,
                        Logger& logger,
                        std::vector<CompositionBuilder::AudioTrackEntry>& audioEntries) {
    const std::string clipId = clip.id.string();
    media::CompositionTrack* track = composition.addTrack(MediaType::audio);
    if (!track) {
        logger.error("[Builder] Failed to add audio composition track for embedded audio (clipId=" +
                     clipId + ")");
        return false;
    }
    try {
        insertMedia(*track, placement, asset, audioTrackID);
    } catch (const media::MediaError&) {
        logger.error("[Builder] Failed to insert embedded audio (clipId=" + clipId +
                     "): " + CompositionBuilderError::cannotInsertTimeRange(clip.assetName).what());
        composition.removeTrack(track->trackID());
        return false;
    }
    audioEntries.push_back({track->trackID(), static_cast<float>(clip.volume),
                            fadeRangeInComposition(clip, placement.insertTime)});
    return true;
}

} // namespace

CompositionBuilder::CompositionBuilder(std::shared_ptr<Logger> logger,
                                       std::shared_ptr<AssetCache> assets,
                                       std::shared_ptr<CarrierCache> carriers)
    : logger_(logger ? std::move(logger) : std::make_shared<NullLogger>())
    , assets_(std::move(assets))
    , carriers_(std::move(carriers)) {}

double CompositionBuilder::visualContentDuration(const Project& project) {
    double latest = 0;
    for (const Track& track : project.tracks) {
        if (track.type == TrackType::text || track.type == TrackType::image) {
            for (const Clip& clip : track.clips) {
                latest = std::max(latest, clip.timeRange.startTime + clip.timeRange.duration);
            }
        }
    }
    return latest;
}

std::unordered_map<Uuid, CompositionBuilder::PreloadedAssetData>
CompositionBuilder::preloadAssets(const Project& project, std::stop_token stop) const {
    struct Request {
        const Clip* clip;
        MediaType mediaType;
        std::size_t file;
    };
    std::vector<Request> requests;
    std::vector<std::filesystem::path> files;
    std::map<std::filesystem::path, std::size_t> fileIndex;
    for (const Track& track : project.tracks) {
        if (!placesMedia(track.type)) {
            continue;
        }
        for (const Clip& clip : track.clips) {
            if (!clip.assetURL || clip.assetURL->empty()) {
                continue;
            }
            auto [found, added] = fileIndex.try_emplace(*clip.assetURL, files.size());
            if (added) {
                files.push_back(*clip.assetURL);
            }
            requests.push_back({&clip, mediaTypeOf(track.type), found->second});
        }
    }

    // Every file not probed before is probed once, all at the same time.
    std::vector<std::shared_ptr<const media::Asset>> probed(files.size());
    std::vector<std::size_t> unprobed;
    for (std::size_t i = 0; i < files.size(); ++i) {
        probed[i] = assets_->find(files[i]);
        if (!probed[i]) {
            unprobed.push_back(i);
        }
    }
    forEachOnCores(unprobed.size(), [&](std::size_t u) {
        if (stop.stop_requested()) {
            return;
        }
        try {
            probed[unprobed[u]] = assets_->load(files[unprobed[u]]);
        } catch (const std::exception&) {
            // Left out of the composition without a message.
        }
    });
    throwIfCancelled(stop);

    std::unordered_map<Uuid, PreloadedAssetData> preloaded;
    for (const Request& request : requests) {
        const auto& asset = probed[request.file];
        if (!asset) {
            continue;
        }
        auto sourceTrack = asset->firstTrack(request.mediaType);
        if (!sourceTrack) {
            continue;
        }
        PreloadedAssetData data{
            asset, *sourceTrack, media::Affine::identity(), {0, 0}, std::nullopt};
        if (request.mediaType == MediaType::video) {
            data.preferredTransform = sourceTrack->preferredTransform;
            data.naturalSize = sourceTrack->naturalSize;
            data.audioSourceTrack = asset->firstTrack(MediaType::audio);
        }
        preloaded.insert_or_assign(request.clip->id, std::move(data));
    }
    return preloaded;
}

CompositionBuilder::CompositionResult
CompositionBuilder::buildComposition(const Project& project, std::stop_token stop) const {
    return buildComposition(project, stop, Unplaceable::fail);
}

CompositionBuilder::CompositionResult
CompositionBuilder::buildComposition(const Project& project, std::stop_token stop,
                                     Unplaceable unplaceable) const {
    throwIfCancelled(stop);
    const auto preloaded = preloadAssets(project, stop);

    CompositionResult result;
    result.composition = std::make_unique<media::MutableComposition>();
    media::MutableComposition& composition = *result.composition;
    // Where the latest video clip whose media was left out (gone, moved
    // away, unreadable) ends.
    double leftOutEnd = 0;
    // Where the latest clip listed as unplaced ends, whatever its kind.
    double listedEnd = 0;

    for (const Track& track : project.tracks) {
        if (!placesMedia(track.type)) {
            continue;
        }
        const MediaType mediaType = mediaTypeOf(track.type);
        MediaTime dissolveOffset = MediaTime::zero();
        for (const Clip* clip : clipsByStart(track)) {
            throwIfCancelled(stop);
            auto found = preloaded.find(clip->id);
            if (found == preloaded.end()) {
                if (clip->assetURL && !clip->assetURL->empty()) {
                    const bool picture = track.type == TrackType::video;
                    if (picture) {
                        leftOutEnd = std::max(leftOutEnd,
                                              clip->timeRange.startTime + clip->timeRange.duration);
                    }
                    // Black where a picture should be, or silence where a
                    // sound should: the file is no movie (or no sound) any
                    // more, or it is gone.
                    if (showsAnything(*clip, dissolveOffset)) {
                        listedEnd = std::max(listedEnd,
                                             clip->timeRange.startTime + clip->timeRange.duration);
                        result.unplacedMedia.push_back(
                            {clip->id, clip->assetName,
                             picture ? UnavailableMedia::Reason::undecodable
                                     : UnavailableMedia::Reason::undecodableSound});
                    }
                }
                continue;
            }
            const PreloadedAssetData& data = found->second;
            ClipPlacement placement;
            try {
                placement = ClipPlacement::of(*clip, dissolveOffset);
            } catch (const std::exception&) {
                // Times that are no times (not finite, out of range).
                if (unplaceable == Unplaceable::leaveOut) {
                    logger_->error("[Builder] Left out a clip with no time (clipId=" +
                                   clip->id.string() + ")");
                    continue;
                }
                throw CompositionBuilderError::cannotInsertTimeRange(clip->assetName, clip->id);
            }
            // A clip shorter than the composition's time step shows nothing;
            // placing it would fail the whole build over an invisible clip.
            if (placement.duration == MediaTime::zero()) {
                continue;
            }

            media::CompositionTrack* compositionTrack = composition.addTrack(mediaType);
            if (!compositionTrack) {
                throw CompositionBuilderError::cannotAddTrack();
            }
            try {
                insertMedia(*compositionTrack,
                            mediaType == MediaType::audio
                                ? soundPlacement(placement, data.sourceTrack, clip->rate)
                                : placement,
                            data.asset, data.sourceTrack.trackID);
            } catch (const media::MediaError&) {
                if (unplaceable == Unplaceable::fail) {
                    throw CompositionBuilderError::cannotInsertTimeRange(clip->assetName, clip->id);
                }
                // The file ends before the clip's part of it (shortened
                // since the clip was made): black and silence in its place.
                logger_->error("[Builder] Left out a clip whose media ends before it (clipId=" +
                               clip->id.string() + ")");
                composition.removeTrack(compositionTrack->trackID());
                if (mediaType == MediaType::video) {
                    leftOutEnd = std::max(leftOutEnd, placement.end().seconds());
                }
                result.unplacedMedia.push_back(
                    {clip->id, clip->assetName, UnavailableMedia::Reason::tooShort});
                continue;
            }
            // What the file still holds plays; the last picture holds over
            // the rest, in silence.
            if (endsBeforeItsPart(placement, *data.asset, clip->rate)) {
                result.unplacedMedia.push_back(
                    {clip->id, clip->assetName, UnavailableMedia::Reason::tooShort});
            }
            result.clipsByTrack.emplace(compositionTrack->trackID(), clip->id);

            if (mediaType == MediaType::audio) {
                result.audioEntries.push_back(
                    {compositionTrack->trackID(), static_cast<float>(clip->volume),
                     fadeRangeInComposition(*clip, placement.insertTime)});
            } else {
                result.videoEntries.push_back(VideoTrackEntry{
                    .trackID = compositionTrack->trackID(),
                    .transform = data.preferredTransform,
                    .naturalSize = data.naturalSize,
                    .clipStartTime = placement.start,
                    .clipEndTime = placement.end(),
                    .opacity = static_cast<float>(clip->opacity),
                    .colorAdjust = clip->colorAdjust,
                    .clipTransform = clip->transform,
                    .transitionIn = clip->transitionIn,
                    .transitionOut = clip->transitionOut,
                    .filter = clip->filter,
                    .compositionStartTime = placement.insertTime,
                    .compositionEndTime = placement.insertEnd(),
                });
                if (data.audioSourceTrack &&
                    placeEmbeddedAudio(
                        composition, *clip,
                        soundPlacement(placement, *data.audioSourceTrack, clip->rate), data.asset,
                        data.audioSourceTrack->trackID, *logger_, result.audioEntries)) {
                    result.clipsByTrack.emplace(result.audioEntries.back().trackID, clip->id);
                }
            }

            if (clip->transitionOut &&
                clip->transitionOut->type.kind() == TransitionType::Kind::crossDissolve) {
                dissolveOffset += MediaTime::fromSeconds(clip->transitionOut->duration);
            }
        }
    }

    throwIfCancelled(stop);
    double visual = visualContentDuration(project);
    // Once anything plays, a video clip left out shows black where it
    // stands, as an image that is gone does: the project plays through to
    // its end rather than stopping where the last readable clip does.
    if (!result.videoEntries.empty() || !result.audioEntries.empty() || visual > 0) {
        visual = std::max(visual, leftOutEnd);
    } else if (!result.unplacedMedia.empty()) {
        // Nothing else plays: the clips listed are what the project is, and
        // whoever reads the list names them (the export refuses them, the
        // preview says so over black) instead of finding nothing to play.
        visual = listedEnd;
    }
    const MediaTime compositionEnd = composition.duration();
    const double comp = compositionEnd.seconds();
    if (!result.videoEntries.empty()) {
        if (visual <= comp + carrierSlack) {
            result.contentDuration = MediaTime::fromSeconds(std::max(visual, comp));
        } else {
            result.videoEntries.push_back(
                addBlankCarrier(composition, visual - comp, compositionEnd, stop));
            result.contentDuration = MediaTime::fromSeconds(visual);
        }
    } else if (visual <= 0) {
        if (result.audioEntries.empty()) {
            throw CompositionBuilderError::noPlayableClips();
        }
        result.contentDuration = MediaTime::fromSeconds(comp);
    } else {
        const double length = std::max(visual, comp);
        result.videoEntries.push_back(
            addBlankCarrier(composition, length, MediaTime::zero(), stop));
        result.contentDuration = MediaTime::fromSeconds(length);
    }
    return result;
}

VideoTrackEntry CompositionBuilder::addBlankCarrier(media::MutableComposition& composition,
                                                    double duration, const MediaTime& insertAt,
                                                    std::stop_token stop) const {
    // A length beyond the generator's limit goes to it as it is, for its own
    // error.
    const double asked = duration <= BlackVideoGenerator::maxDuration
                             ? std::min(duration, carrierPieceSeconds)
                             : duration;
    auto carrier = carriers_->carrier(carrierSize, asked, carrierFramesPerSecond, stop);
    auto videoTrack = carrier->firstTrack(MediaType::video);
    // All of a kept movie serves, the time its last frame shows included.
    const MediaTime piece = videoTrack ? videoTrack->timeRange.end() : MediaTime::zero();
    if (!(piece > MediaTime::zero())) {
        throw CompositionBuilderError::cannotInsertTimeRange("black video carrier");
    }
    media::CompositionTrack* track = composition.addTrack(MediaType::video);
    if (!track) {
        throw CompositionBuilderError::cannotAddTrack();
    }
    const MediaTime length = MediaTime::fromSeconds(duration);
    for (MediaTime laid = MediaTime::zero(); laid < length; laid += piece) {
        track->insertTimeRange({MediaTime::zero(), min(piece, length - laid)}, carrier,
                               videoTrack->trackID, insertAt + laid);
    }
    return VideoTrackEntry{
        .trackID = track->trackID(),
        .transform = media::Affine::identity(),
        .naturalSize = carrierSize,
        .clipStartTime = insertAt,
        .clipEndTime = insertAt + length,
        .opacity = 1,
        .colorAdjust = std::nullopt,
        .clipTransform = std::nullopt,
        .transitionIn = std::nullopt,
        .transitionOut = std::nullopt,
        .filter = std::nullopt,
        .compositionStartTime = insertAt,
        .compositionEndTime = insertAt + length,
    };
}

std::optional<media::AudioMix>
CompositionBuilder::buildAudioMix(const std::vector<AudioTrackEntry>& entries) {
    if (entries.empty()) {
        return std::nullopt;
    }
    media::AudioMix mix;
    for (const AudioTrackEntry& entry : entries) {
        media::AudioMixInputParameters parameters(entry.trackID);
        if (!entry.fadeRange) {
            parameters.setVolume(entry.volume, MediaTime::zero());
        } else {
            parameters.setVolume(1, MediaTime::zero());
            if (entry.fadeRange->isEmpty()) {
                // A fade of no length is a step to the clip's volume.
                parameters.setVolume(entry.volume, entry.fadeRange->start);
            } else {
                parameters.setVolumeRamp(1, entry.volume, *entry.fadeRange);
            }
        }
        mix.inputParameters.push_back(std::move(parameters));
    }
    return mix;
}

PreviewComposition CompositionBuilder::build(const Project& project, std::stop_token stop) const {
    CompositionResult result = buildComposition(project, stop, Unplaceable::leaveOut);
    PreviewComposition preview{result.composition->copy(), std::nullopt,
                               buildAudioMix(result.audioEntries), std::move(result.unplacedMedia)};
    if (!result.videoEntries.empty()) {
        preview.videoComposition = PreviewCompositionBuilder::buildVideoComposition(
            result.videoEntries, preview.composition, result.contentDuration, logger_);
    }
    return preview;
}

ExportComposition CompositionBuilder::buildForExport(const Project& project,
                                                     std::stop_token stop) const {
    CompositionResult result = buildComposition(project, stop, Unplaceable::list);
    ExportComposition exported{result.composition->copy(), std::nullopt,
                               buildAudioMix(result.audioEntries), std::move(result.clipsByTrack),
                               std::move(result.unplacedMedia)};
    if (!result.videoEntries.empty()) {
        exported.videoComposition = ExportCompositionBuilder::buildVideoComposition(
            result.videoEntries, exported.composition, result.contentDuration, project.textClips(),
            project.imageClips(), logger_);
    }
    return exported;
}

} // namespace vexel
