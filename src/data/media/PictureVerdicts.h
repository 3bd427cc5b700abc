#pragma once

#include "foundation/FileStamp.h"

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

namespace vexel {

// What earlier looks found of still pictures: whether each file gave a
// picture, as the file stood then. A look after every edit thus decodes only
// the photos changed since, not every photo of the project again; and two
// looks that want the same photo at once (the preview's and an export's)
// share one decode. Copies a save made are known as their originals are,
// whenever that becomes known. Thread-safe.
class PictureVerdicts {
public:
    // Beyond this many files every verdict is forgotten, and looks begin anew.
    static constexpr std::size_t capacity = 4096;

    // Whether the file gave a picture when it last bore `stamp`; none when it
    // was not looked at as it stands.
    std::optional<bool> decoded(const std::filesystem::path& file, const FileStamp& stamp) const;
    void remember(const std::filesystem::path& file, const FileStamp& stamp, bool decoded);

    // Whether the file, bearing `stamp`, gives a picture: the verdict kept,
    // else the one a decode under way on another thread comes to (of the
    // file, or of a file it is a carried copy of or that is a carried copy of
    // it, as they stood when carried), else the file decoded here (blocking:
    // a photo of many megapixels takes a second or more). None only when
    // `stop` is requested while another thread's decode is awaited; a decode
    // begun here is always finished and kept.
    std::optional<bool> decodes(const std::filesystem::path& file, const FileStamp& stamp,
                                std::stop_token stop = {});

    // `copy` is a copy of `original` just made (a save put it in a project
    // folder): the verdict on the original as it stands now holds for the
    // copy as it stands now, so that the copy is not decoded again; and when
    // the original has none yet (a look is still at it, or was stopped before
    // it), whichever of the two is decoded first as they stand now answers
    // for both. Nothing is carried when either file cannot be looked at, the
    // original has changed since its verdict or since the copy was written,
    // or the two differ in size.
    void carry(const std::filesystem::path& original, const std::filesystem::path& copy);

    // How many files decodes() has decoded.
    std::size_t decodeCount() const;

    // Called on the decoding thread as each decode begins, before the file
    // is read: a test holds the decodes there to act while a look is under
    // way.
    void setWhileDecoding(std::function<void(const std::filesystem::path&)> hook);

private:
    struct Verdict {
        FileStamp stamp;
        bool decoded = false;
    };
    // A copy carried before anything was known of its original.
    struct Carried {
        FileStamp copyStamp;
        std::filesystem::path original;
        FileStamp originalStamp;
    };
    using StampedFile = std::pair<std::filesystem::path, FileStamp>;

    // Keeps the verdict for the file and for every file carried to or from
    // it as it stands.
    void rememberLocked(const std::filesystem::path& file, const FileStamp& stamp, bool decoded);
    void keepLocked(const std::filesystem::path& file, const FileStamp& stamp, bool decoded);
    // The file, then the files known to hold its bytes: copies carried from
    // it and what it was carried from, and theirs in turn, each as it stood.
    std::vector<StampedFile> samePictureLocked(const std::filesystem::path& file,
                                               const FileStamp& stamp) const;
    // Whether a decode under way will answer for the file: its own (of any
    // stamp: one decode of a file at a time), or one of the same picture.
    bool awaitedLocked(const std::vector<StampedFile>& same) const;
    void tieLocked(const std::filesystem::path& copy, Carried carried);
    void untieLocked(std::map<std::filesystem::path, Carried>::iterator tie);

    mutable std::mutex mutex_;
    std::condition_variable_any decodeEnded_;
    std::map<std::filesystem::path, Verdict> verdicts_;
    // The files being decoded now, as they stood when the decode began.
    std::map<std::filesystem::path, FileStamp> decoding_;
    // By copy; and the copies by original, to find them from it.
    std::map<std::filesystem::path, Carried> carried_;
    std::multimap<std::filesystem::path, std::filesystem::path> copiesOf_;
    std::function<void(const std::filesystem::path&)> whileDecoding_;
    std::size_t decodeCount_ = 0;
};

} // namespace vexel
