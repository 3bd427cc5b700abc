/*
 * Records which copies in "assets" a project folder's old project file names, then removes them
 * once a save has replaced that project. of must run while the old project file is still in place;
 * removeAllBut acts only on the names of gathered, and checks each entry again before removing it.
 */
#include "data/persistence/ReplacedProjectMedia.h"

#include "data/persistence/AssetPaths.h"
#include "data/persistence/MediaReaders.h"
#include "data/persistence/ProjectFile.h"
#include "data/persistence/ProjectPersistenceService.h"
#include "foundation/FileContents.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <exception>
#include <set>
#include <utility>

namespace vexel {

namespace {

using FileIdentity = MediaReaders::FileIdentity;

} // namespace

ReplacedProjectMedia ReplacedProjectMedia::of(const FolderHandle& package,
                                              const std::filesystem::path& folder) {
    ReplacedProjectMedia media;
    try {
        const ProjectFile file = ProjectFile::decoded(readFileContents(
            package, ProjectPersistenceService::projectFileName, ProjectFile::maxFileBytes));
        // A file of another version is not interpreted: the result stays unreadable with no names,
        // so nothing is later removed.
        if (file.version != ProjectFile::currentVersion) {
            return media;
        }
        media.readable_ = true;
        const assetpaths::ProjectFolder project(folder);
        const std::filesystem::path assets =
            assetpaths::normalized(std::filesystem::absolute(folder)) /
            ProjectPersistenceService::assetsFolderName;
        std::set<std::string> names;
        for (const PersistedTrack& track : file.project.tracks) {
            for (const PersistedClip& clip : track.clips) {
                if (!clip.assetPath) {
                    continue;
                }
                // Copies lie in "assets" itself; what lies deeper, or
                // elsewhere in the folder, the user put there.
                const std::optional<std::filesystem::path> path = project.resolve(*clip.assetPath);
                // The set removes duplicates, so two clips using assets/clip.mov add "clip.mov"
                // once; assets/sub/clip.mov fails the parent test and is never named.
                if (path && path->parent_path() == assets &&
                    names.insert(path->filename().string()).second) {
                    media.names_.push_back(path->filename().string());
                }
            }
        }
    } catch (const std::exception&) {
        // Not a project that can be read: nothing of it is known to go.
        media.names_.clear();
        // This also undoes readable_ when resolving a clip's path throws after it was set.
        media.readable_ = false;
    }
    return media;
}

void ReplacedProjectMedia::removeAllBut(const FolderHandle& package, const FolderHandle& assets,
                                        const std::vector<std::filesystem::path>& kept,
                                        MediaReaders* readers) const {
    // With nothing named, no kept file is stat'ed.
    if (names_.empty()) {
        return;
    }
    std::set<FileIdentity> keptFiles;
    for (const std::filesystem::path& file : kept) {
        struct stat info {};
        // stat follows links, so a kept path that is a link to assets/clip.mov yields clip.mov's
        // device and inode and keeps it; a kept path that cannot be stat'ed protects nothing.
        if (::stat(file.c_str(), &info) == 0) {
            keptFiles.emplace(info.st_dev, info.st_ino);
        }
    }
    for (const std::string& name : names_) {
        struct stat info {};
        // AT_SYMLINK_NOFOLLOW reports a link as a link, so S_ISREG rejects it and both the link
        // and its target stay; a missing entry is skipped.
        if (::fstatat(assets.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode) || keptFiles.contains({info.st_dev, info.st_ino})) {
            continue;
        }
        // The removal is handed to readers, so a file a reader holds goes once the reader lets it
        // go.
        if (readers) {
            readers->remove(package, assets, name);
            continue;
        }
        try {
            assets.removeFile(name);
        } catch (const std::exception&) {
            // Left where it is: no project file names it any more.
        }
    }
}

} // namespace vexel
