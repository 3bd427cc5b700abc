/*
 * Lets a running editor hold its private root with a shared FolderLock and leave a note in it. It
 * also lets a starting editor find the sibling roots whose lock it can take at once, so it tidies
 * only roots that no editor holds.
 */
#include "foundation/PrivateRootClaim.h"

#include "foundation/AtomicFileWriter.h"
#include "foundation/FileContents.h"
#include "foundation/PrivateFolder.h"

#include <algorithm>
#include <exception>
#include <string>
#include <system_error>

namespace vexel {

namespace {

constexpr const char* noteName = "editor";
constexpr std::size_t kMaxNoteBytes = 8192;
constexpr std::size_t kKeyLength = 16;

// Named as privateRoot() names a root: a key of 16 hexadecimal digits.
bool isRootName(const std::string& name) {
    // Only 16 lower-case hexadecimal digits pass: "0123456789abcdef" is a root name, and the same
    // key in upper case is not.
    return name.size() == kKeyLength && std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

} // namespace

std::optional<PrivateRootClaim> PrivateRootClaim::claim(const std::filesystem::path& root,
                                                        std::string_view note) {
    try {
        ensurePrivateFolder(root);
        // The constructor waits while a tidier holds the root. A root that cannot be locked throws
        // into the outer catch and gives none.
        PrivateRootClaim held(FolderLock(root, FolderLock::Sharing::shared));
        try {
            writeFileAtomically(root / noteName, note, 0600);
        } catch (const std::exception&) {
            // Without a note a later start keeps the staged media.
        }
        return held;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void PrivateRootClaim::tidyUnclaimed(const std::filesystem::path& own, const Tidy& tidy) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(own.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        std::error_code kind;
        if (!isRootName(name) || entry.path() == own || entry.is_symlink(kind) ||
            !entry.is_directory(kind)) {
            continue;
        }
        // `held` lives until the end of this pass, so the note is read and `tidy` runs while the
        // root stays locked.
        const std::optional<FolderLock> held = FolderLock::tryLock(entry.path());
        if (!held) {
            continue;
        }
        std::optional<std::string> note;
        try {
            note = readFileContents(entry.path() / noteName, kMaxNoteBytes);
        } catch (const std::exception&) {
        }
        tidy(entry.path(), note);
    }
}

} // namespace vexel
