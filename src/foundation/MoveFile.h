#pragma once

#include <filesystem>
#include <optional>

namespace vexel {

// Moves the file `source` to `destination`, replacing a file already there;
// the moved file keeps the source's permissions. Within one file system this
// is one rename. Across file systems (the temporary folder is often a memory
// file system of its own) the data is copied into a hidden file beside the
// destination (".<name>.XXXXXX"), flushed, renamed over the destination, and
// only then is the source removed: at no moment is neither a whole old nor a
// whole new file at the destination, and the source stays where it was when
// anything fails. The hidden file is recorded in the folder `records`, when
// one is given, before it is made and until it is gone, so that
// removeAbandonedMoves can remove what a killed move left (a record that
// cannot be written leaves the copy unrecorded, nothing more). Throws
// std::filesystem::filesystem_error.
void moveFileReplacing(const std::filesystem::path& source,
                       const std::filesystem::path& destination,
                       const std::optional<std::filesystem::path>& records = std::nullopt);

// Removes the hidden copies of the moves recorded in `records`, which must
// have ended (in a killed process: nothing else leaves a record), with their
// records. Does what it can and reports nothing.
void removeAbandonedMoves(const std::filesystem::path& records);

} // namespace vexel
