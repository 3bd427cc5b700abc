#include "data/persistence/FileURL.h"

#include "foundation/HexDigits.h"

namespace vexel::fileurl {

namespace {

constexpr std::string_view kScheme = "file://";

bool keptAsIs(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
           byte == '~' || byte == '/';
}

} // namespace

std::string of(const std::filesystem::path& path) {
    std::string url(kScheme);
    for (const char c : path.native()) {
        const auto byte = static_cast<unsigned char>(c);
        if (keptAsIs(byte)) {
            url += c;
        } else {
            url += '%';
            // High four bits first: a space, byte 0x20, becomes "%20".
            url += hex::kDigits[byte >> 4];
            url += hex::kDigits[byte & 0x0F];
        }
    }
    return url;
}

std::optional<std::filesystem::path> pathOf(std::string_view url) {
    if (!url.starts_with(kScheme)) {
        return std::nullopt;
    }
    const std::string_view encoded = url.substr(kScheme.size());
    if (!encoded.starts_with('/')) {
        return std::nullopt;
    }
    std::string path;
    path.reserve(encoded.size());
    for (std::size_t at = 0; at < encoded.size(); ++at) {
        if (encoded[at] != '%') {
            path += encoded[at];
            continue;
        }
        // The bounds test keeps both reads inside the text, so a "%4" at the very end gives -1 and
        // the URL is refused.
        const int high = at + 2 < encoded.size() ? hex::valueOf(encoded[at + 1]) : -1;
        const int low = high >= 0 ? hex::valueOf(encoded[at + 2]) : -1;
        if (low < 0) {
            return std::nullopt;
        }
        // For example, "%2F" gives 2 * 16 + 15 = 47, which is "/".
        path += static_cast<char>(high * 16 + low);
        at += 2;
    }
    // The system would read a path holding a NUL as a shorter one.
    if (path.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return std::filesystem::path(std::move(path));
}

} // namespace vexel::fileurl
