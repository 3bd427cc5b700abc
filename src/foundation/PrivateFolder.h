#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

// Per-user folders for files the application keeps to itself (staged imports,
// export results). They live on disk in the user's cache folder: imports and
// exports can be large, and an unsaved session recovered after a crash or a
// new login still points at its staged media. The system's temporary folder is
// shared by every user, so a plain fixed name there could be taken first by
// someone else, or be a link planted to redirect our writes.
namespace vexel {

// The private folders by name, each in the private root (privateRoot()).
namespace privatefolder {
// Staged imports and carrier movies.
inline constexpr std::string_view staged = "com.vexel.staged";
// Exports being rendered, and rendered ones waiting for the user's place.
inline constexpr std::string_view exports = "com.vexel.exports";
// Finished movies that could not be put where the user asked: the user has
// been told they are here, so no clean-up ever removes them.
inline constexpr std::string_view unsavedExports = "Unsaved exports";
// The records of the moves of finished movies to the user's places
// (MoveFile.h).
inline constexpr std::string_view moves = "com.vexel.moves";
} // namespace privatefolder

// The folder that holds the private folders of the editor over the
// application's data folder: "vexel/<instanceKey(instanceFolder())>" in the
// user's cache folder ($XDG_CACHE_HOME when it names an absolute path, else
// ~/.cache). Editors over other data folders may share the cache folder,
// never this one. None without a home folder. Does not touch the disk.
std::optional<std::filesystem::path> privateRoot();

// Where the private folder `name` lives: in privateRoot(); without one, the
// temporary folder with the user id in the name ("<tmp>/<name>-<uid>").
// Does not touch the disk.
std::filesystem::path privateFolderPath(std::string_view name);

// Makes sure `folder` is this user's own folder that no one else may enter:
// creates it with mode 0700 when absent (and its missing parents, 0700 too)
// and tightens the mode of an own folder. Throws
// std::filesystem::filesystem_error when something else is there: a link, a
// file, or a folder of another user.
void ensurePrivateFolder(const std::filesystem::path& folder);

// The same, after creating the missing folders above `folder` as any folder is.
void ensurePrivateFolderAndParents(const std::filesystem::path& folder);

// Removes what an editor that has ended left in the private root `root`: its
// staged media unless `keepStaged` (an auto-save that awaits recovery points
// at them), its exports, and the partial copies that its killed moves left
// beside the places they moved to. The unsaved exports stay. Tries each and
// then throws the first std::filesystem::filesystem_error it met.
void tidyPrivateRoot(const std::filesystem::path& root, bool keepStaged);

} // namespace vexel
