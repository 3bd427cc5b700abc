#pragma once

#include "foundation/FileStamp.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

namespace vexel {

// What earlier looks found of still pictures: whether each file gave a
// picture, as the file stood then. A look after every edit thus decodes only
// the photos changed since, not every photo of the project again. Thread-safe.
class PictureVerdicts {
public:
    // Beyond this many files every verdict is forgotten, and looks begin anew.
    static constexpr std::size_t capacity = 4096;

    // Whether the file gave a picture when it last bore `stamp`; none when it
    // was not looked at as it stands.
    std::optional<bool> decoded(const std::filesystem::path& file, const FileStamp& stamp) const;
    void remember(const std::filesystem::path& file, const FileStamp& stamp, bool decoded);

private:
    struct Verdict {
        FileStamp stamp;
        bool decoded = false;
    };

    mutable std::mutex mutex_;
    std::map<std::filesystem::path, Verdict> verdicts_;
};

} // namespace vexel
