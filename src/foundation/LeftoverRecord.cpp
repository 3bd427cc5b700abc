/*
 * Keeps one file per piece of work in a records folder, holding the path of what that work may
 * leave behind. The file's name is a fresh random identifier, so works that run at once never
 * share a record. removeRecorded later reads what a killed process left and hands each path to the
 * caller's removal.
 */
#include "foundation/LeftoverRecord.h"

#include "foundation/AtomicFileWriter.h"
#include "foundation/FileContents.h"
#include "foundation/PrivateFolder.h"
#include "foundation/Uuid.h"

#include <exception>
#include <string>
#include <system_error>

namespace vexel {

namespace {

constexpr std::size_t kMaxRecordBytes = 8192;

} // namespace

LeftoverRecord::LeftoverRecord(const std::optional<std::filesystem::path>& records) {
    if (!records) {
        return;
    }
    // Any failure to make the folder or the name leaves file_ empty, so name and forget then do
    // nothing.
    try {
        ensurePrivateFolderAndParents(*records);
        file_ = *records / (Uuid::random().string() + ".path");
    } catch (const std::exception&) {
    }
}

void LeftoverRecord::name(const std::filesystem::path& leftover) {
    if (!file_) {
        return;
    }
    try {
        writeFileAtomically(*file_, leftover.native(), 0600);
    } catch (const std::exception&) {
        // A failed write drops the earlier record as well, since that record no longer names the
        // current leftover.
        forget();
    }
}

void LeftoverRecord::forget() noexcept {
    if (file_) {
        std::error_code ignored;
        std::filesystem::remove(*file_, ignored);
        file_.reset();
    }
}

void LeftoverRecord::removeRecorded(
    const std::filesystem::path& records,
    const std::function<bool(const std::filesystem::path&)>& remove) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(records, error)) {
        std::error_code kind;
        // is_regular_file follows links, so the is_symlink test is what turns away a link to a
        // file.
        if (!entry.is_regular_file(kind) || entry.is_symlink(kind)) {
            continue;
        }
        std::filesystem::path leftover;
        try {
            leftover = readFileContents(entry.path(), kMaxRecordBytes);
        } catch (const std::exception&) {
            continue;
        }
        // A record that names no absolute path names nothing of the work's.
        const bool named =
            leftover.is_absolute() && leftover.native().find('\0') == std::string::npos;
        if (!named || remove(leftover)) {
            std::error_code ignored;
            std::filesystem::remove(entry.path(), ignored);
        }
    }
}

} // namespace vexel
