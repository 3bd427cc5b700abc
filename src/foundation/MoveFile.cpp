/*
 * Moves a file by one rename, and across file systems by copying into a hidden sibling that is
 * then renamed over the destination. It also removes such copies left by killed moves.
 * copyThenRename records each hidden name through LeftoverRecord before creating it, then copies
 * with copyInto and renames. The record is dropped when it goes out of scope, whether the copy
 * became the destination or was unlinked after a failure. removeAbandonedMoves removes only
 * regular files whose names have the hidden-copy form.
 */
#include "foundation/MoveFile.h"

#include "foundation/FileDescriptor.h"
#include "foundation/LeftoverRecord.h"
#include "foundation/Uuid.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vexel {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const char* what, const fs::path& source, const fs::path& destination,
                       int error) {
    throw fs::filesystem_error(what, source, destination,
                               std::error_code(error, std::generic_category()));
}

// A short write advances by the bytes written and writes the rest, and an interrupted call is
// retried. Any other error returns false with errno still set, for the caller's fail.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Copies source's bytes and mode into `temporary` (open as `out`), flushed to disk.
void copyInto(const fs::path& source, const fs::path& destination, int out) {
    const FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) {
        fail("cannot open the file to move", source, destination, errno);
    }
    struct stat status {};
    if (::fstat(in.get(), &status) != 0) {
        fail("cannot read the file to move", source, destination, errno);
    }
    if (!S_ISREG(status.st_mode)) {
        fail("cannot move what is not a file", source, destination, EINVAL);
    }
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("cannot read the file to move", source, destination, errno);
        }
        if (got == 0) {
            break;
        }
        if (!writeAll(out, buffer.data(), static_cast<std::size_t>(got))) {
            fail("cannot write the moved file", source, destination, errno);
        }
    }
    // Only the permission bits are carried over. The fsync puts the data on disk before the rename
    // shows it under the destination's name.
    if (::fchmod(out, status.st_mode & 07777) != 0 || ::fsync(out) != 0) {
        fail("cannot write the moved file", source, destination, errno);
    }
}

constexpr std::size_t kSuffixLength = 6;
constexpr int kAttempts = 16;

// ".<name>." and six letters or digits: the hidden copy of a move to <name>.
bool isHiddenCopyName(std::string_view name) {
    // Needs at least nine bytes: the leading dot, one name byte, a dot and the six-character
    // suffix. For ".clip.mov.A1B2C3", the byte seven from the end is the dot and "A1B2C3" is all
    // letters and digits.
    if (name.size() < 2 + 1 + kSuffixLength || name.front() != '.' ||
        name[name.size() - kSuffixLength - 1] != '.') {
        return false;
    }
    const std::string_view suffix = name.substr(name.size() - kSuffixLength);
    return std::all_of(suffix.begin(), suffix.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

void copyThenRename(const fs::path& source, const fs::path& destination,
                    const std::optional<fs::path>& records) {
    const fs::path folder = destination.has_parent_path() ? destination.parent_path() : ".";
    const std::string prefix = "." + destination.filename().string() + ".";
    LeftoverRecord record(records);
    FileDescriptor out(-1);
    fs::path temporary;
    for (int attempt = 0; attempt < kAttempts && out.get() < 0; ++attempt) {
        // The first six characters of an identifier's text come before its first dash, so they are
        // hexadecimal digits that isHiddenCopyName accepts.
        temporary = folder / (prefix + Uuid::random().string().substr(0, kSuffixLength));
        // The name is recorded before open creates the file, so a kill between the two leaves a
        // record of nothing rather than a file with no record.
        record.name(temporary);
        out = FileDescriptor(
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        // A name already taken is retried with a new suffix, up to kAttempts times; any other
        // error ends the move at once.
        if (out.get() < 0 && errno != EEXIST) {
            fail("cannot create a file beside the destination", source, destination, errno);
        }
    }
    if (out.get() < 0) {
        fail("cannot create a file beside the destination", source, destination, EEXIST);
    }
    try {
        copyInto(source, destination, out.get());
        if (out.close() != 0) {
            fail("cannot write the moved file", source, destination, errno);
        }
        // The rename replaces the destination in one step, so it holds either the old file or the
        // whole new one.
        if (::rename(temporary.c_str(), destination.c_str()) != 0) {
            fail("cannot replace the destination", source, destination, errno);
        }
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    // The new name is made durable; a folder that cannot be synced still holds it.
    const FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.get() >= 0) {
        ::fsync(folderFd.get());
    }
}

} // namespace

void moveFileReplacing(const fs::path& source, const fs::path& destination,
                       const std::optional<fs::path>& records) {
    if (::rename(source.c_str(), destination.c_str()) == 0) {
        return;
    }
    if (errno != EXDEV) {
        fail("cannot move the file", source, destination, errno);
    }
    copyThenRename(source, destination, records);
    // The destination holds the whole file now; a source that cannot be removed
    // is left behind in its folder rather than reported as a failed move.
    ::unlink(source.c_str());
}

void removeAbandonedMoves(const fs::path& records) {
    LeftoverRecord::removeRecorded(records, [](const fs::path& copy) {
        // A record names only a hidden copy, and only a file is removed:
        // anything else it may say is not the editor's to remove.
        struct stat info {};
        const bool ours = isHiddenCopyName(copy.filename().native()) &&
                          ::lstat(copy.c_str(), &info) == 0 && S_ISREG(info.st_mode);
        // True drops the record: it names nothing of ours, the copy was unlinked, or the copy was
        // gone already. Any other unlink failure keeps the record for a later start.
        return !ours || ::unlink(copy.c_str()) == 0 || errno == ENOENT;
    });
}

} // namespace vexel
