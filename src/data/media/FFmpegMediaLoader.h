#pragma once

#include "data/media/PictureVerdicts.h"
#include "domain/protocols/MediaLoader.h"

#include <memory>

namespace vexel {

// Probes media files with FFmpeg. The kind comes from the file extension, and
// from what the file holds where the extension says nothing (a picture
// stream: video; sound only: audio; a still picture: image). Every still
// lasts 5 s, once its picture is found to decode (a JPEG at an eighth of its
// size); a JPEG whose data is cut short decodes, grey below its end.
class FFmpegMediaLoader final : public MediaLoader {
public:
    static constexpr double stillImageDuration = 5.0;

    // `pictures`: what the preview and the export find of photos, shared so
    // that a photo found to decode at import is not decoded again by them.
    explicit FFmpegMediaLoader(std::shared_ptr<PictureVerdicts> pictures = nullptr)
        : pictures_(std::move(pictures)) {}

    // Throws FFmpegMediaLoaderError: fileNotFound for an empty path, an
    // address with a scheme ("https://…", "file:///…") instead of a path, or a
    // missing image; cannotLoadDuration for a video or audio file that is
    // missing, unreadable or without a positive, finite length. Anything but a
    // regular file (links followed), such as a pipe or a device, is never
    // opened: it fails the same way, with specialFile() saying what it is.
    // A file refused for its content says why in reason(): missing, empty,
    // not media, damaged, without picture or sound, or, for a still, a format
    // whose picture is not decoded here. A still whose picture does not
    // decode fails as cannotLoadDuration too.
    MediaAsset loadAsset(const std::filesystem::path& url) const override;

private:
    std::shared_ptr<PictureVerdicts> pictures_;
};

} // namespace vexel
