#pragma once

#include "foundation/FileStamp.h"

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>

namespace vexel {

// What earlier looks found of still pictures: whether each file gave a
// picture, as the file stood then. A look after every edit thus decodes only
// the photos changed since, not every photo of the project again; and two
// looks that want the same photo at once (the preview's and an export's)
// share one decode. Thread-safe.
class PictureVerdicts {
public:
    // Beyond this many files every verdict is forgotten, and looks begin anew.
    static constexpr std::size_t capacity = 4096;

    // Whether the file gave a picture when it last bore `stamp`; none when it
    // was not looked at as it stands.
    std::optional<bool> decoded(const std::filesystem::path& file, const FileStamp& stamp) const;
    void remember(const std::filesystem::path& file, const FileStamp& stamp, bool decoded);

    // Whether the file, bearing `stamp`, gives a picture: the verdict kept,
    // else the one a decode of it under way on another thread comes to, else
    // the file decoded here (blocking: a photo of many megapixels takes a
    // second or more). None only when `stop` is requested while another
    // thread's decode is awaited; a decode begun here is always finished and
    // kept.
    std::optional<bool> decodes(const std::filesystem::path& file, const FileStamp& stamp,
                                std::stop_token stop = {});

    // `copy` is a copy of `original` just made (a save put it in a project
    // folder): the verdict on the original as it stands now holds for the
    // copy as it stands now, so that the copy is not decoded again. Nothing
    // is carried when either file cannot be looked at, the original has
    // changed since its verdict, or the two differ in size.
    void carry(const std::filesystem::path& original, const std::filesystem::path& copy);

    // How many files decodes() has decoded.
    std::size_t decodeCount() const;

private:
    struct Verdict {
        FileStamp stamp;
        bool decoded = false;
    };

    void rememberLocked(const std::filesystem::path& file, const FileStamp& stamp, bool decoded);

    mutable std::mutex mutex_;
    std::condition_variable_any decodeEnded_;
    std::map<std::filesystem::path, Verdict> verdicts_;
    // The files being decoded now, as they stood when the decode began.
    std::map<std::filesystem::path, FileStamp> decoding_;
    std::size_t decodeCount_ = 0;
};

} // namespace vexel
