/*
 * Implements the Project document's look-ups and its edits over tracks of clips, plus JSON
 * conversion. Each const& edit copies the project and forwards the copy to its && twin, so all the
 * edit logic lives in the && versions, which change the moved-in project and hand it back.
 * Removing and moving clips then prune empty non-default tracks, while adding by type may append a
 * new track named by nextTrackName. ensuringDefaultAudioTracks rebuilds the track list around the
 * three default audio names, and makeNew relies on it to create them.
 */
#include "domain/entities/Project.h"

#include "foundation/JsonReader.h"
#include "foundation/UnicodeText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>

namespace vexel {

namespace {

// The default audio names ensuringDefaultAudioTracks places, in this order, right after the
// non-audio tracks, and creates when absent.
constexpr std::array<std::string_view, 3> defaultAudioTrackNames = {"Audio 1", "Audio 2",
                                                                    "Audio 3"};

// Each call draws a fresh random id, so a recreated default never reuses an earlier track's id;
// the track starts with no clips.
Track makeDefaultAudioTrack(std::string_view name) {
    return Track{Uuid::random(), TrackType::audio, std::string(name), {}, true};
}

// An optional sign and one or more ASCII digits, nothing else; nullopt on overflow.
std::optional<std::int64_t> parseSignedDecimal(std::string_view text) {
    // A leading sign is stripped and remembered: "-12" leaves "12" with negative set, "+7" leaves
    // "7".
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // A lone sign, an empty string, spaces or any non-digit give nullopt, so "+", " 3" and "3a"
    // are refused; from_chars alone would accept a leading digit prefix such as the 3 of "3a".
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    // Parse the magnitude unsigned so that the most negative value fits.
    std::uint64_t magnitude = 0;
    // Magnitudes above the unsigned 64-bit range, such as twenty nines, make from_chars report an
    // error, which gives nullopt.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    constexpr auto maxValue = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // "-9223372036854775808" has magnitude max + 1, which cannot be negated as a signed value, so
    // it maps straight to min; the same digits with no sign exceed max and give nullopt.
    if (negative) {
        if (magnitude > maxValue + 1) {
            return std::nullopt;
        }
        return magnitude == maxValue + 1 ? std::numeric_limits<std::int64_t>::min()
                                         : -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > maxValue) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(magnitude);
}

// The decimal form of n + 1, which for the largest 64-bit number does not fit in one.
std::string successorText(std::int64_t n) {
    // Below the maximum this is ordinary decimal text of n + 1, so -5 gives "-4" and 0 gives "1".
    if (n == std::numeric_limits<std::int64_t>::max()) {
        return "9223372036854775808";
    }
    return std::to_string(n + 1);
}

// Gives each type its slot in allTrackLanes' four-entry array, so the four values must stay
// distinct and within 0 to 3; a value outside the enumerators falls back to audio's slot.
int laneOrder(TrackType type) {
    switch (type) {
    case TrackType::video:
        return 0;
    case TrackType::image:
        return 1;
    case TrackType::text:
        return 2;
    case TrackType::audio:
        return 3;
    }
    return 3;
}

// Copies the clips in track order, then clip order; the result is not sorted by time.
std::vector<Clip> clipsOfType(const std::vector<Track>& tracks, TrackType type) {
    std::vector<Clip> result;
    for (const Track& track : tracks) {
        if (track.type == type) {
            result.insert(result.end(), track.clips.begin(), track.clips.end());
        }
    }
    return result;
}

// Tracks flagged isDefault stay even with no clips; every other empty track is removed, and the
// survivors keep their order.
void dropEmptyNonDefaultTracks(std::vector<Track>& tracks) {
    std::erase_if(tracks,
                  [](const Track& track) { return track.clips.empty() && !track.isDefault; });
}

} // namespace

// Starting with no tracks makes all three default names missing, so ensuringDefaultAudioTracks
// appends each one.
Project Project::makeNew(double maxDuration) {
    return Project{{}, maxDuration}.ensuringDefaultAudioTracks();
}

// Returns the first match; the pointer stops being valid after any change to tracks or to that
// track's clips.
const Clip* Project::findClip(const Uuid& clipId) const& {
    for (const Track& track : tracks) {
        for (const Clip& clip : track.clips) {
            if (clip.id == clipId) {
                return &clip;
            }
        }
    }
    return nullptr;
}

const Track* Project::findTrackByName(std::string_view name) const& {
    for (const Track& track : tracks) {
        if (track.name == name) {
            return &track;
        }
    }
    return nullptr;
}

// Returns the first track holding the id, even when later tracks hold the same id.
const Track* Project::findTrackContainingClip(const Uuid& clipId) const& {
    for (const Track& track : tracks) {
        for (const Clip& clip : track.clips) {
            if (clip.id == clipId) {
                return &track;
            }
        }
    }
    return nullptr;
}

std::vector<Clip> Project::videoClips() const {
    return clipsOfType(tracks, TrackType::video);
}

std::vector<Clip> Project::imageClips() const {
    return clipsOfType(tracks, TrackType::image);
}

std::vector<Clip> Project::textClips() const {
    return clipsOfType(tracks, TrackType::text);
}

std::vector<std::string> Project::allClipNames() const {
    std::vector<std::string> names;
    for (const Track& track : tracks) {
        for (const Clip& clip : track.clips) {
            names.push_back(clip.assetName);
        }
    }
    return names;
}

// end starts at 0, so a project whose clips all end before 0 still reports 0.
double Project::endTime() const {
    double end = 0;
    for (const Track& track : tracks) {
        for (const Clip& clip : track.clips) {
            end = std::max(end, clip.timeRange.endTime());
        }
    }
    return end;
}

std::vector<Track> Project::allTrackLanes() const {
    // Inverting laneOrder makes the iteration below run video, image, text, audio, whatever order
    // allTrackTypes lists.
    std::array<TrackType, 4> laneTypes{};
    for (TrackType type : allTrackTypes) {
        laneTypes[static_cast<std::size_t>(laneOrder(type))] = type;
    }
    std::vector<Track> lanes;
    // Worst case: every stored track plus one placeholder for each of the four types.
    lanes.reserve(tracks.size() + laneTypes.size());
    for (TrackType type : laneTypes) {
        bool any = false;
        for (const Track& track : tracks) {
            if (track.type == type) {
                lanes.push_back(track);
                any = true;
            }
        }
        // A placeholder appears only for a type with no stored track; its false flag marks it as
        // non-default.
        if (!any) {
            lanes.push_back(
                Track{placeholderTrackID(type), type, std::string(baseWord(type)), {}, false});
        }
    }
    return lanes;
}

// Only tracks of the type whose name starts with the base word count; the rest after the word,
// trimmed, must be a signed number. With "Video 2", "Video10", "Video -3" and "Videos", the rests
// are 2, 10, -3 and "s"; the largest is 10, so the result is "Video 11".
std::string Project::nextTrackName(TrackType type) const {
    std::string_view word = baseWord(type);
    std::optional<std::int64_t> largest;
    for (const Track& track : tracks) {
        if (track.type != type || !std::string_view(track.name).starts_with(word)) {
            continue;
        }
        std::string rest =
            unicode::trimmingWhitespace(std::string_view(track.name).substr(word.size()));
        if (auto number = parseSignedDecimal(rest)) {
            largest = largest ? std::max(*largest, *number) : *number;
        }
    }
    // With no numbered track, value_or(0) gives "<word> 1"; a largest of -4 gives "<word> -3".
    return std::string(word) + " " + successorText(largest.value_or(0));
}

Project Project::addingClip(const Clip& clip, const Uuid& toTrackId) const& {
    // The copy is a temporary, so this call resolves to the && overload; an argument referring
    // into *this stays valid because only the copy changes.
    return Project(*this).addingClip(clip, toTrackId);
}

// Every track with the id gets the clip, which is why it is copied rather than moved. The by-value
// parameters keep the clip and id intact even when push_back reallocates a clip vector they
// referred into.
Project Project::addingClip(Clip clip, Uuid toTrackId) && {
    for (Track& track : tracks) {
        if (track.id == toTrackId) {
            track.clips.push_back(clip);
        }
    }
    return std::move(*this);
}

Project Project::addingClip(const Clip& clip, TrackType toTrackType) const& {
    return Project(*this).addingClip(clip, toTrackType);
}

// The first track of the type in stored order takes the clip; with none, a new non-default track
// is appended. Because it holds the clip, it survives pruning until it is emptied.
Project Project::addingClip(Clip clip, TrackType toTrackType) && {
    auto target = std::find_if(tracks.begin(), tracks.end(),
                               [&](const Track& track) { return track.type == toTrackType; });
    if (target != tracks.end()) {
        target->clips.push_back(std::move(clip));
    } else {
        std::string name = nextTrackName(toTrackType);
        tracks.push_back(Track{Uuid::random(), toTrackType, std::move(name), {}, false});
        tracks.back().clips.push_back(std::move(clip));
    }
    return std::move(*this);
}

Project Project::replacingClip(const Clip& clip) const& {
    return Project(*this).replacingClip(clip);
}

// Every clip sharing the id is overwritten, including duplicates spread over several tracks.
Project Project::replacingClip(Clip clip) && {
    for (Track& track : tracks) {
        for (Clip& existing : track.clips) {
            if (existing.id == clip.id) {
                existing = clip;
            }
        }
    }
    return std::move(*this);
}

Project Project::replacingClipWithSplit(const Uuid& originalId, const Clip& first,
                                        const Clip& second) const& {
    return Project(*this).replacingClipWithSplit(originalId, first, second);
}

// Assigning first in place and inserting second after it keeps the split clip's position, so [A,
// X, B] becomes [A, X1, X2, B]. ++i steps over the inserted second, so a second carrying
// originalId is not split again.
Project Project::replacingClipWithSplit(Uuid originalId, Clip first, Clip second) && {
    for (Track& track : tracks) {
        std::vector<Clip>& clips = track.clips;
        for (std::size_t i = 0; i < clips.size(); ++i) {
            if (clips[i].id == originalId) {
                clips[i] = first;
                clips.insert(clips.begin() + static_cast<std::ptrdiff_t>(i) + 1, second);
                ++i;
            }
        }
    }
    return std::move(*this);
}

Project Project::removingClip(const Uuid& clipId) const& {
    return Project(*this).removingClip(clipId);
}

// Pruning may also drop tracks that were already empty before this call, as long as they are not
// default.
Project Project::removingClip(Uuid clipId) && {
    for (Track& track : tracks) {
        std::erase_if(track.clips, [&](const Clip& clip) { return clip.id == clipId; });
    }
    dropEmptyNonDefaultTracks(tracks);
    return std::move(*this);
}

Project Project::movingClipToTrack(const Uuid& clipId, const Uuid& toTrackId,
                                   double newStartTime) const& {
    return Project(*this).movingClipToTrack(clipId, toTrackId, newStartTime);
}

Project Project::movingClipToTrack(Uuid clipId, Uuid toTrackId, double newStartTime) && {
    // found points into tracks, so the clip is copied into moved before erase_if can invalidate
    // it.
    const Clip* found = findClip(clipId);
    const bool targetExists = std::any_of(
        tracks.begin(), tracks.end(), [&](const Track& track) { return track.id == toTrackId; });
    if (found == nullptr || !targetExists) {
        return std::move(*this);
    }
    Clip moved = *found;
    // Only the start changes; the duration and every other field come from the original clip.
    moved.timeRange = TimeRange{newStartTime, found->timeRange.duration};
    // Erasing and appending in one pass means a track that is also the target loses its old copy
    // before it gets the moved one, so a move within one track sends the clip to that track's end.
    for (Track& track : tracks) {
        std::erase_if(track.clips, [&](const Clip& clip) { return clip.id == clipId; });
        if (track.id == toTrackId) {
            track.clips.push_back(moved);
        }
    }
    dropEmptyNonDefaultTracks(tracks);
    return std::move(*this);
}

// Example: [Video, Audio 2 (empty), Music (x), Audio 2 (y)] becomes [Video, Audio 2 (y), Music
// (x), new Audio 1, new Audio 3].
Project Project::ensuringDefaultAudioTracks() const {
    std::vector<Track> nonAudio;
    // Per name, either one empty track or every clip-holding track of that name in
    // order: an empty duplicate is dropped, a clip-holding track replaces an empty
    // one, and a further clip-holding track is kept beside the first.
    std::map<std::string, std::vector<Track>> audioByName;
    for (const Track& track : tracks) {
        if (track.type != TrackType::audio) {
            nonAudio.push_back(track);
            continue;
        }
        // The first track seen under a name is always kept as the front entry; later ones are
        // compared against it.
        auto [entry, inserted] = audioByName.try_emplace(track.name);
        std::vector<Track>& sameName = entry->second;
        if (inserted) {
            sameName.push_back(track);
        } else if (!track.clips.empty()) {
            if (sameName.front().clips.empty()) {
                sameName.front() = track;
            } else {
                sameName.push_back(track);
            }
        }
    }

    std::vector<Track> result = std::move(nonAudio);
    result.reserve(result.size() + audioByName.size() + defaultAudioTrackNames.size());
    std::vector<std::string_view> missingDefaults;
    for (std::string_view name : defaultAudioTrackNames) {
        auto entry = audioByName.find(std::string(name));
        if (entry == audioByName.end()) {
            missingDefaults.push_back(name);
            continue;
        }
        for (Track& track : entry->second) {
            result.push_back(std::move(track));
        }
        // The entry is erased so that the loop over the remaining names does not append this
        // default's tracks a second time.
        audioByName.erase(entry);
    }
    // std::map orders std::string keys bytewise, which for UTF-8 is code point order.
    for (auto& [name, sameName] : audioByName) {
        for (Track& track : sameName) {
            result.push_back(std::move(track));
        }
    }
    for (std::string_view name : missingDefaults) {
        result.push_back(makeDefaultAudioTrack(name));
    }
    // maxDuration is carried over unchanged.
    return Project{std::move(result), maxDuration};
}

// Writes the tracks in stored order, each through Track's own JSON conversion; the key order is
// not significant to from_json, which reads by name.
void to_json(Json& json, const Project& project) {
    json = Json::object();
    Json tracks = Json::array();
    for (const Track& track : project.tracks) {
        tracks.push_back(track);
    }
    json["tracks"] = std::move(tracks);
    json["maxDuration"] = project.maxDuration;
}

// Decoding goes into a local, and the result is assigned only at the end, so a malformed track or
// a missing maxDuration throws and leaves the target project unchanged.
void from_json(const Json& json, Project& project) {
    json::expectObject(json);
    const Json& tracks = json::readArray(json, "tracks");
    Project decoded{{}, 0};
    decoded.tracks.reserve(tracks.size());
    for (const Json& track : tracks) {
        decoded.tracks.push_back(track.get<Track>());
    }
    decoded.maxDuration = json::readDouble(json, "maxDuration");
    project = std::move(decoded);
}

} // namespace vexel
