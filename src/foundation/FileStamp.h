#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

struct stat;

namespace vexel {

// A file as the system describes it: while the stamp stays the same, the
// file is taken to hold the same bytes, for anything kept of them (a probe, a
// decode's verdict).
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;

    static FileStamp of(const struct stat& info);
    // The file's stamp as it stands now; none when it cannot be looked at
    // (errno then says why).
    static std::optional<FileStamp> ofFile(const std::filesystem::path& file);

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

} // namespace vexel
