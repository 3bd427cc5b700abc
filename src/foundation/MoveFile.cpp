#include "foundation/MoveFile.h"

#include "foundation/AtomicFileWriter.h"
#include "foundation/FileContents.h"
#include "foundation/FileDescriptor.h"
#include "foundation/PrivateFolder.h"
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
    if (::fchmod(out, status.st_mode & 07777) != 0 || ::fsync(out) != 0) {
        fail("cannot write the moved file", source, destination, errno);
    }
}

constexpr std::size_t kSuffixLength = 6;
constexpr int kAttempts = 16;
constexpr std::size_t kMaxRecordBytes = 8192;

// ".<name>." and six letters or digits: the hidden copy of a move to <name>.
bool isHiddenCopyName(std::string_view name) {
    if (name.size() < 2 + 1 + kSuffixLength || name.front() != '.' ||
        name[name.size() - kSuffixLength - 1] != '.') {
        return false;
    }
    const std::string_view suffix = name.substr(name.size() - kSuffixLength);
    return std::all_of(suffix.begin(), suffix.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// The record of one move's hidden copy in `records`, kept from before the
// copy exists until it is gone.
class CopyRecord {
public:
    explicit CopyRecord(const std::optional<fs::path>& records) {
        if (!records) {
            return;
        }
        try {
            ensurePrivateFolderAndParents(*records);
            file_ = *records / (Uuid::random().string() + ".path");
        } catch (const std::exception&) {
        }
    }
    ~CopyRecord() {
        if (file_) {
            std::error_code ignored;
            fs::remove(*file_, ignored);
        }
    }
    CopyRecord(const CopyRecord&) = delete;
    CopyRecord& operator=(const CopyRecord&) = delete;

    // Names the copy about to be made at `copy`.
    void name(const fs::path& copy) {
        if (!file_) {
            return;
        }
        try {
            writeFileAtomically(*file_, copy.native(), 0600);
        } catch (const std::exception&) {
            // Unrecorded, a killed move's copy stays; the move itself goes on.
            std::error_code ignored;
            fs::remove(*file_, ignored);
            file_.reset();
        }
    }

private:
    std::optional<fs::path> file_;
};

void copyThenRename(const fs::path& source, const fs::path& destination,
                    const std::optional<fs::path>& records) {
    const fs::path folder = destination.has_parent_path() ? destination.parent_path() : ".";
    const std::string prefix = "." + destination.filename().string() + ".";
    CopyRecord record(records);
    FileDescriptor out(-1);
    fs::path temporary;
    for (int attempt = 0; attempt < kAttempts && out.get() < 0; ++attempt) {
        temporary = folder / (prefix + Uuid::random().string().substr(0, kSuffixLength));
        record.name(temporary);
        out = FileDescriptor(
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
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
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(records, error)) {
        std::error_code kind;
        if (!entry.is_regular_file(kind) || entry.is_symlink(kind)) {
            continue;
        }
        fs::path copy;
        try {
            copy = readFileContents(entry.path(), kMaxRecordBytes);
        } catch (const std::exception&) {
            continue;
        }
        // A record names only a hidden copy, and only a file is removed:
        // anything else it may say is not the editor's to remove.
        struct stat info {};
        const bool ours = copy.is_absolute() && copy.native().find('\0') == std::string::npos &&
                          isHiddenCopyName(copy.filename().native()) &&
                          ::lstat(copy.c_str(), &info) == 0 && S_ISREG(info.st_mode);
        if (ours && ::unlink(copy.c_str()) != 0 && errno != ENOENT) {
            continue;
        }
        std::error_code ignored;
        fs::remove(entry.path(), ignored);
    }
}

} // namespace vexel
