#pragma once

#include "foundation/Uuid.h"

#include <string>

namespace vexel {

// A clip of an opened project whose media file cannot be used, and why. The
// clip stays in the project; the composition leaves it out.
struct UnavailableMedia {
    enum class Reason {
        missing,        // nothing at the path (or a link to nothing)
        notRegularFile, // a folder, pipe, socket or device: never opened
        unreadable,     // there, but the editor may not read it
        outsideFolder,  // reached through a link (or "..") out of the project folder:
                        // the clip keeps no media, so nothing reads or copies it
        undecodable,    // there and readable, but no picture of the clip's can be
                        // decoded from it (damaged, cut, or not what it was)
        tooShort,       // there and media, but it ends before the clip's part of it
                        // (shortened since the clip was made)
        // There and readable, but no sound of an audio clip's can be decoded
        // from it (a text, or a movie without sound, in its place). A video
        // clip's file may well have none: it is a silent video.
        undecodableSound,
    };

    Uuid clipId;
    // The clip's display name.
    std::string clipName;
    Reason reason = Reason::missing;

    friend bool operator==(const UnavailableMedia&, const UnavailableMedia&) = default;
};

} // namespace vexel
