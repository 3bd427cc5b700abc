#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// A local path as a "file://" URL, the form a stored file names a folder in:
// every byte but letters, digits, "-", ".", "_", "~" and "/" is
// percent-encoded, so that any path, whatever bytes its names hold, is valid
// JSON text and reads back byte for byte.
namespace vexel::fileurl {

// `path` must be absolute.
std::string of(const std::filesystem::path& path);

// The absolute path `url` names; none for text that is not such a URL (no
// "file://" before a "/", a malformed escape) or whose path holds a NUL.
std::optional<std::filesystem::path> pathOf(std::string_view url);

} // namespace vexel::fileurl
