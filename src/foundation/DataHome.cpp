/*
 * Finds the user's home and the application's per-user data folder from the environment or the
 * user database, without creating anything on disk. Also derives a short key for a folder path by
 * hashing the path with SHA-256.
 */
#include "foundation/DataHome.h"

#include <openssl/sha.h>
#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace vexel {

std::filesystem::path homeFolder() {
    // An unset, empty or relative HOME is skipped in favour of the user database entry for the
    // effective user.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    // sysconf returns -1 when it gives no size, in which case a 16384-byte buffer is used instead.
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // getpwuid_r can return 0 yet leave found null when the user has no entry, so both are
    // checked, along with an absolute pw_dir.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    throw std::runtime_error("no home folder");
}

std::filesystem::path applicationDataFolder() {
    std::filesystem::path dataHome;
    // A relative XDG_DATA_HOME is ignored, as the XDG base directories require.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        dataHome = xdg;
    } else {
        dataHome = homeFolder() / ".local" / "share";
    }
    return dataHome / "com.vexel.app";
}

std::filesystem::path instanceFolder() {
    return applicationDataFolder() / "instance";
}

std::string instanceKey(const std::filesystem::path& folder) {
    const std::string& bytes = folder.native();
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    ::SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest.data());
    constexpr char digits[] = "0123456789abcdef";
    std::string key;
    // Only the first 8 digest bytes are used, each as two hex digits, giving 16 characters. The
    // hash covers the path's exact native bytes, so two spellings of one folder give different
    // keys.
    for (std::size_t i = 0; i < 8; ++i) {
        key += digits[digest[i] >> 4];
        key += digits[digest[i] & 0xf];
    }
    return key;
}

} // namespace vexel
