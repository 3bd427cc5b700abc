/*
 * Captures a file's device, inode, size and nanosecond modification time from stat, so that two
 * stamps compared as a whole tell whether the file may have changed.
 */
#include "foundation/FileStamp.h"

#include <sys/stat.h>

#include <ctime>

namespace vexel {

namespace {

std::int64_t nanoseconds(const timespec& time) {
    // For example, 2 seconds and 500 nanoseconds give 2000000500.
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

FileStamp FileStamp::of(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::int64_t>(info.st_size), nanoseconds(info.st_mtim)};
}

std::optional<FileStamp> FileStamp::ofFile(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return of(info);
}

} // namespace vexel
