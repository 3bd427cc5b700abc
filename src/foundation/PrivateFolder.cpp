/*
 * Works out where the per-user private folders live and creates them owned by this user with mode
 * 0700. A link, a file or another user's folder at that name is refused. tidyPrivateRoot clears
 * what an ended editor left in a root.
 */
#include "foundation/PrivateFolder.h"

#include "foundation/DataHome.h"
#include "foundation/MoveFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>

namespace vexel {

namespace {

[[noreturn]] void fail(const char* what, const std::filesystem::path& folder, int error) {
    throw std::filesystem::filesystem_error(what, folder,
                                            std::error_code(error, std::generic_category()));
}

// Creates the missing folders above `folder`, each of mode 0700 as the cache
// folder's own must be; folders already there are left as they are.
void createMissingParents(const std::filesystem::path& folder) {
    std::filesystem::path prefix;
    const std::filesystem::path parent = folder.parent_path();
    // For "/home/u/.cache/vexel/k", this tries "/", "/home", "/home/u", "/home/u/.cache" and
    // "/home/u/.cache/vexel" in turn; those that exist fail with EEXIST and are passed over.
    for (const std::filesystem::path& part : parent) {
        prefix /= part;
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            fail("cannot create private folder", prefix, errno);
        }
    }
}

std::filesystem::path cacheHome() {
    // A relative XDG_CACHE_HOME is ignored, as the XDG base directories require.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/') {
        return xdg;
    }
    return homeFolder() / ".cache";
}

} // namespace

std::optional<std::filesystem::path> privateRoot() {
    try {
        // filesystem_error derives from runtime_error, so such a failure to find the folders also
        // gives none rather than a throw.
        return cacheHome() / "vexel" / instanceKey(instanceFolder());
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

std::filesystem::path privateFolderPath(std::string_view name) {
    if (const std::optional<std::filesystem::path> root = privateRoot()) {
        return *root / name;
    }
    std::string named(name);
    // For user id 1000, the staged folder becomes "<tmp>/com.vexel.staged-1000", so the users of
    // one machine look for different names.
    named += "-" + std::to_string(::geteuid());
    return std::filesystem::temp_directory_path() / named;
}

void ensurePrivateFolder(const std::filesystem::path& folder) {
    createMissingParents(folder);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        fail("cannot create private folder", folder, errno);
    }
    struct stat info {};
    // lstat rather than stat, so a link at the name is seen as a link and refused instead of being
    // followed.
    if (::lstat(folder.c_str(), &info) != 0) {
        fail("cannot inspect private folder", folder, errno);
    }
    if (S_ISLNK(info.st_mode)) {
        fail("private folder is a link", folder, ELOOP);
    }
    if (!S_ISDIR(info.st_mode)) {
        fail("private folder is not a folder", folder, ENOTDIR);
    }
    if (info.st_uid != ::geteuid()) {
        fail("private folder belongs to another user", folder, EPERM);
    }
    // An own folder already at 0700 is left untouched; any other mode is tightened.
    if ((info.st_mode & 07777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) {
        fail("cannot make folder private", folder, errno);
    }
}

void ensurePrivateFolderAndParents(const std::filesystem::path& folder) {
    if (folder.has_parent_path()) {
        // These are made with the default mode; only `folder` itself is then made private.
        std::filesystem::create_directories(folder.parent_path());
    }
    ensurePrivateFolder(folder);
}

void tidyPrivateRoot(const std::filesystem::path& root, bool keepStaged) {
    std::exception_ptr first;
    // Catches only filesystem_error, so one failed step does not stop the others; any other
    // exception leaves at once.
    const auto attempt = [&first](const std::function<void()>& step) {
        try {
            step();
        } catch (const std::filesystem::filesystem_error&) {
            if (!first) {
                first = std::current_exception();
            }
        }
    };
    if (!keepStaged) {
        attempt([&] { std::filesystem::remove_all(root / privatefolder::staged); });
    }
    attempt([&] { std::filesystem::remove_all(root / privatefolder::exports); });
    attempt([&] { removeAbandonedMoves(root / privatefolder::moves); });
    if (first) {
        std::rethrow_exception(first);
    }
}

} // namespace vexel
