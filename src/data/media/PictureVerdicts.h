#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

struct stat;

namespace vexel {

// What earlier looks found of still pictures: whether each file gave a
// picture, as the file stood then. A look after every edit thus decodes only
// the photos changed since, not every photo of the project again. Thread-safe.
class PictureVerdicts {
public:
    // Beyond this many files every verdict is forgotten, and looks begin anew.
    static constexpr std::size_t capacity = 4096;

    // The file as the system describes it: the same stamp, the same bytes.
    struct Stamp {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modifiedNanoseconds = 0;
        std::int64_t changedNanoseconds = 0;

        // What the system says of the file.
        static Stamp of(const struct stat& info);

        friend bool operator==(const Stamp&, const Stamp&) = default;
    };

    // Whether the file gave a picture when it last bore `stamp`; none when it
    // was not looked at as it stands.
    std::optional<bool> decoded(const std::filesystem::path& file, const Stamp& stamp) const;
    void remember(const std::filesystem::path& file, const Stamp& stamp, bool decoded);

private:
    struct Verdict {
        Stamp stamp;
        bool decoded = false;
    };

    mutable std::mutex mutex_;
    std::map<std::filesystem::path, Verdict> verdicts_;
};

} // namespace vexel
