/*
 * Makes test mounts inside a mount namespace this process unshares once, with every mount marked
 * private so nothing propagates back to the host. Each factory needs inOwnNamespace to succeed,
 * mounts, and records success in mounted_, which the destructor and move constructor read so only
 * one object detaches a mount.
 */
#include "journeys/PrivateMount.h"

#include <sched.h>
#include <sys/mount.h>

#include <string>
#include <utility>

namespace vexel::journeys {

namespace {

bool inOwnNamespace() {
    // Static, so unshare runs once per process and a failure is remembered rather than retried.
    static const bool own = ::unshare(CLONE_NEWNS) == 0 &&
                            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return own;
}

} // namespace

PrivateMount PrivateMount::readOnly(const std::filesystem::path& folder) {
    PrivateMount made(folder);
    made.mounted_ =
        inOwnNamespace() && ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0;
    // A bind mount ignores MS_RDONLY when created, so read-only needs this remount; if it fails,
    // the writable bind is detached.
    if (made.mounted_ &&
        ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        ::umount2(folder.c_str(), MNT_DETACH);
        made.mounted_ = false;
    }
    return made;
}

PrivateMount PrivateMount::smallDisk(const std::filesystem::path& folder, std::size_t bytes) {
    PrivateMount made(folder);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    // For bytes 4096 the options read "size=4096,mode=0755".
    made.mounted_ =
        inOwnNamespace() && ::mount("vexel-test", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
    return made;
}

PrivateMount::~PrivateMount() {
    if (mounted_) {
        ::umount2(folder_.c_str(), MNT_DETACH);
    }
}

// The exchange leaves the source unmounted, so its destructor does not detach the folder.
PrivateMount::PrivateMount(PrivateMount&& other) noexcept
    : folder_(std::move(other.folder_))
    , mounted_(std::exchange(other.mounted_, false)) {}

} // namespace vexel::journeys
