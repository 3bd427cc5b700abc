#include "data/media/MediaReadability.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/WorkerPool.h"

#include <cerrno>
#include <map>
#include <utility>

namespace vexel {

namespace {

using Reason = UnavailableMedia::Reason;

Reason reasonOf(int error) {
    // A path through a file, or a disk gone from under its mount point, reads
    // as missing too.
    return error == ENOENT || error == ENOTDIR ? Reason::missing : Reason::unreadable;
}

// Why the file cannot be read as media, and otherwise what the system says
// of it in `info`.
std::optional<Reason> look(const std::filesystem::path& file, struct stat& info) {
    if (::stat(file.c_str(), &info) != 0) {
        return reasonOf(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return Reason::notRegularFile;
    }
    // O_NONBLOCK: a file that became a pipe since does not hold the caller.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return reasonOf(errno);
    }
    ::close(fd);
    return std::nullopt;
}

// Decodes the photos found neither missing nor decided, one on each core
// (the photos are many megapixels each, and a decode uses one core), noting
// each verdict in its finding. Every decode begun ends before this returns;
// no new one begins once `stop` is requested.
template <class Finding>
void decodeAll(const std::vector<std::pair<const std::filesystem::path*, Finding*>>& photos,
               PictureVerdicts& verdicts, const std::stop_token& stop) {
    forEachOnCores(photos.size(), [&](std::size_t i) {
        if (stop.stop_requested()) {
            return;
        }
        const auto& [file, finding] = photos[i];
        if (const std::optional<bool> decoded = verdicts.decodes(*file, finding->stamp, stop)) {
            finding->found = true;
            finding->reason = *decoded ? std::nullopt : std::optional(Reason::undecodable);
        }
    });
}

} // namespace

std::optional<UnavailableMedia::Reason> MediaReadability::check(const std::filesystem::path& file) {
    struct stat info {};
    return look(file, info);
}

std::optional<UnavailableMedia::Reason>
MediaReadability::checkPicture(const std::filesystem::path& file, PictureVerdicts* known,
                               std::stop_token stop) {
    struct stat info {};
    if (const std::optional<Reason> reason = look(file, info)) {
        return reason;
    }
    PictureVerdicts once;
    const std::optional<bool> decoded =
        (known ? *known : once).decodes(file, FileStamp::of(info), std::move(stop));
    return decoded == false ? std::optional(Reason::undecodable) : std::nullopt;
}

MediaReadability MediaReadability::of(const Project& project, std::stop_token stop,
                                      PictureVerdicts* known) {
    PictureVerdicts once;
    PictureVerdicts& verdicts = known ? *known : once;
    struct Finding {
        bool found = false;
        std::optional<Reason> reason;
        // What a photo still to be decoded stood as when looked at.
        FileStamp stamp;
    };
    // By file, and whether a picture is asked of it. A node stays where it is
    // while others are added, so the photos to decode point into it.
    std::map<std::pair<std::filesystem::path, bool>, Finding> seen;
    std::vector<std::pair<const std::filesystem::path*, Finding*>> undecided;
    // Every clip that names a file, in track and clip order, with its file's
    // finding.
    std::vector<std::pair<const Clip*, const Finding*>> clips;
    for (const Track& track : project.tracks) {
        if (track.type == TrackType::text) {
            continue;
        }
        const bool picture = track.type == TrackType::image;
        for (const Clip& clip : track.clips) {
            if (stop.stop_requested()) {
                break;
            }
            if (!clip.assetURL || clip.assetURL->empty()) {
                continue;
            }
            const auto [at, isNew] = seen.try_emplace(std::pair{*clip.assetURL, picture});
            Finding& finding = at->second;
            clips.emplace_back(&clip, &finding);
            if (!isNew) {
                continue;
            }
            struct stat info {};
            finding.reason = look(*clip.assetURL, info);
            finding.found = finding.reason || !picture;
            if (finding.found) {
                continue;
            }
            finding.stamp = FileStamp::of(info);
            if (const std::optional<bool> decoded =
                    verdicts.decoded(*clip.assetURL, finding.stamp)) {
                finding.found = true;
                finding.reason = *decoded ? std::nullopt : std::optional(Reason::undecodable);
            } else {
                undecided.emplace_back(&at->first.first, &finding);
            }
        }
    }
    decodeAll(undecided, verdicts, stop);

    MediaReadability result;
    for (const auto& [clip, finding] : clips) {
        if (!finding->found) {
            continue;
        }
        if (finding->reason) {
            result.unreadable.push_back({clip->id, clip->assetName, *finding->reason});
        } else {
            result.readable.push_back(clip->id);
        }
    }
    return result;
}

} // namespace vexel
