#pragma once

#include "domain/protocols/MediaLoader.h"

namespace vexel {

// Probes media files with FFmpeg. The kind comes from the file extension, and
// from what the file holds where the extension says nothing (a picture
// stream: video; sound only: audio; a still picture: image). Every still
// lasts 5 s, once its header is found to describe a picture; its data is not
// decoded (MediaReadability finds whether it gives a picture).
class FFmpegMediaLoader final : public MediaLoader {
public:
    static constexpr double stillImageDuration = 5.0;

    // Throws FFmpegMediaLoaderError: fileNotFound for an empty path, an
    // address with a scheme ("https://…", "file:///…") instead of a path, or a
    // missing image; cannotLoadDuration for a video or audio file that is
    // missing, unreadable or without a positive, finite length. Anything but a
    // regular file (links followed), such as a pipe or a device, is never
    // opened: it fails the same way, with specialFile() saying what it is.
    // A file refused for its content says why in reason(): missing, empty,
    // not media, damaged, without picture or sound, or, for a still, a format
    // whose picture is not decoded here. A still broken inside its header
    // fails as cannotLoadDuration too; one broken further on loads.
    MediaAsset loadAsset(const std::filesystem::path& url) const override;
};

} // namespace vexel
