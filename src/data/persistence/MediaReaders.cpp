#include "data/persistence/MediaReaders.h"

#include "data/persistence/ReplacedProjectMedia.h"
#include "domain/entities/Project.h"
#include "foundation/FolderLock.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <optional>

namespace vexel {

namespace {

// The regular file `name` of `folder`, never through a link; none when there
// is no such file.
std::optional<struct stat> regularFileIn(const FolderHandle& folder, const std::string& name) {
    struct stat info {};
    if (::fstatat(folder.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return info;
}

MediaReaders::FileIdentity identityOf(const struct stat& info) {
    return {info.st_dev, info.st_ino};
}

// Whether both are the one file, unchanged: a file put in the place of
// another may be given the number the other had, but not its change time.
bool same(const struct stat& one, const struct stat& other) {
    return identityOf(one) == identityOf(other) && one.st_ctim.tv_sec == other.st_ctim.tv_sec &&
           one.st_ctim.tv_nsec == other.st_ctim.tv_nsec;
}

// Removes the entry while it is still the file it was found to be.
void removeIfStill(const FolderHandle& assets, const std::string& name, const struct stat& file) {
    const std::optional<struct stat> now = regularFileIn(assets, name);
    if (!now || !same(*now, file)) {
        return;
    }
    try {
        assets.removeFile(name);
    } catch (const std::exception&) {
        // Left where it is: no project file names it any more.
    }
}

} // namespace

MediaReaders::Hold::~Hold() {
    release();
}

MediaReaders::Hold::Hold(Hold&& other) noexcept
    : readers_(std::move(other.readers_))
    , files_(std::move(other.files_)) {}

MediaReaders::Hold& MediaReaders::Hold::operator=(Hold&& other) noexcept {
    if (this != &other) {
        release();
        readers_ = std::move(other.readers_);
        files_ = std::move(other.files_);
    }
    return *this;
}

void MediaReaders::Hold::release() noexcept {
    if (readers_) {
        readers_->release(files_);
        // The last hold may take the readers with it, which first carries
        // out what came due.
        readers_.reset();
    }
    files_.clear();
}

MediaReaders::Hold MediaReaders::hold(const Project& project) {
    std::vector<std::filesystem::path> files;
    for (const Track& track : project.tracks) {
        for (const Clip& clip : track.clips) {
            if (clip.assetURL) {
                files.push_back(*clip.assetURL);
            }
        }
    }
    return hold(files);
}

MediaReaders::Hold MediaReaders::hold(const std::vector<std::filesystem::path>& files) {
    std::vector<FileIdentity> identities;
    for (const std::filesystem::path& file : files) {
        struct stat info {};
        // The system would read a path holding a NUL as a shorter one.
        if (file.native().find('\0') == std::string::npos && ::stat(file.c_str(), &info) == 0) {
            identities.push_back(identityOf(info));
        }
    }
    return hold(std::move(identities));
}

MediaReaders::Hold MediaReaders::hold(std::vector<FileIdentity> identities) {
    std::sort(identities.begin(), identities.end());
    identities.erase(std::unique(identities.begin(), identities.end()), identities.end());
    {
        const std::lock_guard guard(mutex_);
        for (const FileIdentity& file : identities) {
            ++held_[file];
        }
    }
    return Hold(shared_from_this(), std::move(identities));
}

void MediaReaders::remove(const FolderHandle& package, const FolderHandle& assets,
                          const std::string& name) {
    const std::optional<struct stat> file = regularFileIn(assets, name);
    if (!file) {
        return;
    }
    // Decided with no hold taken meanwhile: a reader that comes after finds
    // the file gone, as it would any file removed before it began.
    const std::lock_guard guard(mutex_);
    if (!isHeld(identityOf(*file))) {
        removeIfStill(assets, name, *file);
        return;
    }
    try {
        waiting_.push_back({package.duplicate(), assets.duplicate(), name, *file});
    } catch (const std::exception&) {
        // No handle to come back with: the copy stays, named by no project.
    }
}

void MediaReaders::release(const std::vector<FileIdentity>& files) noexcept {
    const std::lock_guard guard(mutex_);
    for (const FileIdentity& file : files) {
        if (const auto found = held_.find(file); found != held_.end() && --found->second == 0) {
            held_.erase(found);
        }
    }
    const auto free =
        std::stable_partition(waiting_.begin(), waiting_.end(), [&](const Removal& removal) {
            return isHeld(identityOf(removal.file));
        });
    if (free == waiting_.end()) {
        return;
    }
    std::move(free, waiting_.end(), std::back_inserter(due_));
    waiting_.erase(free, waiting_.end());
    // Off the releasing thread, which may be the window's: the removal waits
    // for the folder's lock, which a save may hold for as long as it copies.
    try {
        if (!worker_.joinable()) {
            worker_ = std::jthread([this](std::stop_token stop) { carryOutDue(stop); });
        }
        dueChanged_.notify_all();
    } catch (const std::exception&) {
        // No thread to be had: what came due waits for the next release.
    }
}

void MediaReaders::carryOutDue(std::stop_token stop) {
    for (;;) {
        std::unique_lock lock(mutex_);
        // Asked to stop, it still carries out what is due.
        dueChanged_.wait(lock, stop, [this] { return !due_.empty(); });
        if (due_.empty()) {
            return;
        }
        Removal removal = std::move(due_.front());
        due_.pop_front();
        lock.unlock();
        carryOut(std::move(removal));
    }
}

void MediaReaders::carryOut(Removal removal) {
    // As a save of the folder takes it, so that none is under way; a file
    // system that cannot lock does without, as the save does.
    std::optional<FolderLock> lock;
    try {
        lock.emplace(removal.package);
    } catch (const std::exception&) {
    }
    // A save since may have named the copy again, or left a project file that
    // cannot be read, which names nothing known to be free to go.
    const ReplacedProjectMedia named =
        ReplacedProjectMedia::of(removal.package, removal.package.path());
    const std::vector<std::string>& names = named.names();
    if (!named.readable() || std::find(names.begin(), names.end(), removal.name) != names.end()) {
        return;
    }
    const std::lock_guard guard(mutex_);
    if (isHeld(identityOf(removal.file))) {
        waiting_.push_back(std::move(removal));
        return;
    }
    removeIfStill(removal.assets, removal.name, removal.file);
}

} // namespace vexel
