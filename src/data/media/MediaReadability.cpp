#include "data/media/MediaReadability.h"

#include "platform/imageio/ImageSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

} // namespace

std::optional<UnavailableMedia::Reason> MediaReadability::check(const std::filesystem::path& file) {
    struct stat info {};
    return look(file, info);
}

std::optional<UnavailableMedia::Reason>
MediaReadability::checkPicture(const std::filesystem::path& file, PictureVerdicts* known) {
    struct stat info {};
    if (const std::optional<Reason> reason = look(file, info)) {
        return reason;
    }
    const FileStamp stamp = FileStamp::of(info);
    std::optional<bool> decoded = known ? known->decoded(file, stamp) : std::nullopt;
    if (!decoded) {
        const std::optional<imageio::ImageSource> source = imageio::ImageSource::open(file);
        decoded = source && source->decodes();
        if (known) {
            known->remember(file, stamp, *decoded);
        }
    }
    return *decoded ? std::nullopt : std::optional(Reason::undecodable);
}

MediaReadability MediaReadability::of(const Project& project, std::stop_token stop,
                                      PictureVerdicts* known) {
    MediaReadability result;
    // By file, and whether a picture is asked of it.
    std::map<std::pair<std::filesystem::path, bool>, std::optional<Reason>> seen;
    for (const Track& track : project.tracks) {
        if (track.type == TrackType::text) {
            continue;
        }
        const bool picture = track.type == TrackType::image;
        for (const Clip& clip : track.clips) {
            if (stop.stop_requested()) {
                return result;
            }
            if (!clip.assetURL || clip.assetURL->empty()) {
                continue;
            }
            auto found = seen.find({*clip.assetURL, picture});
            if (found == seen.end()) {
                found = seen.emplace(std::pair{*clip.assetURL, picture},
                                     picture ? checkPicture(*clip.assetURL, known)
                                             : check(*clip.assetURL))
                            .first;
            }
            if (found->second) {
                result.unreadable.push_back({clip.id, clip.assetName, *found->second});
            } else {
                result.readable.push_back(clip.id);
            }
        }
    }
    return result;
}

} // namespace vexel
