#pragma once

#include <filesystem>
#include <string>

namespace vexel {

// The folder where the application keeps its own data between runs, the
// auto-save among them: "com.vexel.app" in the user's data folder
// ($XDG_DATA_HOME when it names an absolute path, else ~/.local/share). Only
// computes the path; throws std::runtime_error when there is no home folder.
std::filesystem::path applicationDataFolder();

// Where the guard of the editor over the application's data folder lives
// (its lock and socket): "instance" in that folder. Throws as
// applicationDataFolder() does.
std::filesystem::path instanceFolder();

// What tells the editors over one data folder from those over others, in
// names that must stay short (an abstract socket name, a folder in a cache
// that several data folders share): the first 16 hexadecimal digits (lower
// case) of the SHA-256 of `folder`'s path, as bytes.
std::string instanceKey(const std::filesystem::path& folder);

// The user's home folder: $HOME when it is an absolute path, else the one the
// user database gives. Throws std::runtime_error when there is none.
std::filesystem::path homeFolder();

} // namespace vexel
