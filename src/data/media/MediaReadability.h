#pragma once

#include "data/media/PictureVerdicts.h"
#include "domain/entities/Project.h"
#include "domain/entities/UnavailableMedia.h"
#include "foundation/Uuid.h"

#include <filesystem>
#include <optional>
#include <stop_token>
#include <vector>

namespace vexel {

// Whether the media files of a project's clips can still be read, as they
// stand on disk now: a file deleted, its disk unmounted, or its permissions
// changed since it was imported leaves the clip in the project with nothing
// to play; a photo changed since, or read from a failing disk, may give no
// picture. Only clips that name a file count (text clips and clips whose
// media was refused at open name none). Nothing is opened but regular files,
// and those without blocking; each file is looked at once.
struct MediaReadability {
    // The clips whose files can be read.
    std::vector<Uuid> readable;
    // The clips whose files cannot, with why, in track and clip order.
    std::vector<UnavailableMedia> unreadable;

    // Blocking (it looks at the disk, and decodes the photos of image
    // clips that `known` holds no verdict on as they stand, several at once,
    // one on each core); stops early, with what it has, once `stop` is
    // requested. A photo's decode that has begun is finished and kept in
    // `known` all the same, for the next look.
    static MediaReadability of(const Project& project, std::stop_token stop = {},
                               PictureVerdicts* known = nullptr);
    // Why the file cannot be read as media; nothing when it can.
    static std::optional<UnavailableMedia::Reason> check(const std::filesystem::path& file);
    // The same for a still picture, which must also decode (as
    // imageio::ImageSource::decodes() finds it) unless `known` says it did
    // as the file stands. A stop requested while another look decodes the
    // photo ends the wait: the photo then counts as readable.
    static std::optional<UnavailableMedia::Reason> checkPicture(const std::filesystem::path& file,
                                                                PictureVerdicts* known = nullptr,
                                                                std::stop_token stop = {});
};

} // namespace vexel
