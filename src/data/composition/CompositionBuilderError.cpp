/*
 * Builds the errors a composition build throws, each holding one kind, an asset name and an
 * optional clip id. The factories fix the kind, the constructor derives a description from the
 * kind's case name, and userMessage picks readable text by kind.
 */
#include "data/composition/CompositionBuilderError.h"

#include "foundation/CaseText.h"

namespace vexel {

namespace {

// Maps each kind to the spelling of its enumerator, which names the call in the description.
const char* caseName(CompositionBuilderError::Kind kind) {
    using Kind = CompositionBuilderError::Kind;
    switch (kind) {
    case Kind::cannotInsertTimeRange:
        return "cannotInsertTimeRange";
    case Kind::noPlayableClips:
        return "noPlayableClips";
    case Kind::cannotAddTrack:
        return "cannotAddTrack";
    case Kind::cannotCreateComposition:
        return "cannotCreateComposition";
    }
    // Reached only when the kind matches none of the cases above.
    return "";
}

} // namespace

// Only cannotInsertTimeRange passes the quoted asset name to the description; every other kind
// gets an empty argument list, so its name never shows there.
CompositionBuilderError::CompositionBuilderError(Kind kind, std::string assetName,
                                                 std::optional<Uuid> clipId)
    : kind_(kind)
    , assetName_(std::move(assetName))
    , clipId_(clipId)
    , description_(kind == Kind::cannotInsertTimeRange
                       ? casetext::call(caseName(kind), {casetext::quoted(assetName_)})
                       : casetext::call(caseName(kind), {})) {}

CompositionBuilderError CompositionBuilderError::cannotInsertTimeRange(std::string assetName,
                                                                       std::optional<Uuid> clipId) {
    return CompositionBuilderError(Kind::cannotInsertTimeRange, std::move(assetName), clipId);
}
// Kinds without an asset pass an empty name.
CompositionBuilderError CompositionBuilderError::noPlayableClips() {
    return CompositionBuilderError(Kind::noPlayableClips, {});
}
CompositionBuilderError CompositionBuilderError::cannotAddTrack() {
    return CompositionBuilderError(Kind::cannotAddTrack, {});
}
CompositionBuilderError CompositionBuilderError::cannotCreateComposition() {
    return CompositionBuilderError(Kind::cannotCreateComposition, {});
}

std::string CompositionBuilderError::userMessage() const {
    switch (kind_) {
    case Kind::cannotInsertTimeRange:
        return "Could not place \"" + assetName_ + "\" in the video.";
    case Kind::noPlayableClips:
        return "There is nothing to play: add a video, audio, image or text clip.";
    case Kind::cannotAddTrack:
        return "Could not add a track to the video.";
    case Kind::cannotCreateComposition:
        return "Could not prepare the video.";
    }
    // A kind matching no case gives an empty message.
    return {};
}

} // namespace vexel
