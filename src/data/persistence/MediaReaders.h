#pragma once

#include "foundation/FolderHandle.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vexel {

struct Project;

// The media files that work still under way may open (an export opens each
// source as its timeline reaches it; the preview's player, looks and photos
// open theirs as they need them), and the copies of replaced projects whose
// removal waits for that work. A file already open stays readable once
// removed, but one not yet opened is gone: so a copy that a save over another
// project removes goes at once only while nothing holds it, and otherwise once
// the last hold on it has gone. Files are told apart as files (device and
// inode), whatever path names them: a link, or a folder reached by another
// path, names the same file. Thread-safe; made with std::make_shared.
class MediaReaders : public std::enable_shared_from_this<MediaReaders> {
public:
    using FileIdentity = std::pair<dev_t, ino_t>;

    // Keeps the files it was taken on from being removed while it lives.
    class Hold {
    public:
        Hold() = default;
        ~Hold();
        Hold(Hold&& other) noexcept;
        Hold& operator=(Hold&& other) noexcept;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        friend class MediaReaders;
        Hold(std::shared_ptr<MediaReaders> readers, std::vector<FileIdentity> files)
            : readers_(std::move(readers))
            , files_(std::move(files)) {}
        void release() noexcept;

        std::shared_ptr<MediaReaders> readers_;
        std::vector<FileIdentity> files_;
    };

    MediaReaders() = default;
    // Carries out the removals that have come due first; none is left
    // waiting for a hold, since every hold keeps this object.
    ~MediaReaders() = default;
    MediaReaders(const MediaReaders&) = delete;
    MediaReaders& operator=(const MediaReaders&) = delete;

    // Holds each of `files` that is there now (a file that is not cannot be
    // removed under a reader).
    Hold hold(const std::vector<std::filesystem::path>& files);
    // Holds the files of those identities, as they were found.
    Hold hold(std::vector<FileIdentity> files);
    // The media files of the project's clips.
    Hold hold(const Project& project);

    // Removes the regular file `name` of `assets`, the "assets" of the project
    // folder `package`, at once when nothing holds it; the caller holds the
    // folder's lock. Otherwise it goes once nothing holds it, and then only
    // if it is still that file and the folder's project file does not name
    // it by then (a later save may have taken it up again): on a thread of
    // this object's own, under the folder's lock. Reports nothing: the save
    // it follows has succeeded, and a copy that stays is named by no project.
    void remove(const FolderHandle& package, const FolderHandle& assets, const std::string& name);

private:
    struct Removal {
        FolderHandle package;
        FolderHandle assets;
        std::string name;
        // As it was found when its removal was decided.
        struct stat file;
    };

    void release(const std::vector<FileIdentity>& files) noexcept;
    // Under mutex_.
    bool isHeld(const FileIdentity& file) const { return held_.contains(file); }
    void carryOutDue(std::stop_token stop);
    void carryOut(Removal removal);

    mutable std::mutex mutex_;
    std::condition_variable_any dueChanged_;
    std::map<FileIdentity, int> held_;
    std::vector<Removal> waiting_;
    std::deque<Removal> due_;
    // Started with the first removal that comes due.
    std::jthread worker_;
};

} // namespace vexel
