/*
 * Carries an export from its render to the place the user picks. beginExport raises a generation
 * counter and returns a handler whose reports are queued to the GUI thread and dropped once
 * endExport or a later beginExport has raised it again. requestSave moves the render aside into
 * the unsaved-exports folder and publishes a save request for it. completeExportSave clears that
 * request, runs the move on the mover pool, and on failure asks again for the movie where it then
 * lies. dismissExportSave and keptExportsNotice turn what lies in that folder into chat sentences.
 */
#include "presentation/viewmodels/ExportCoordinator.h"

#include "domain/entities/ExportFormat.h"
#include "foundation/AtomicFileWriter.h"
#include "foundation/MoveFile.h"
#include "foundation/PrivateFolder.h"
#include "foundation/UnicodeText.h"
#include "presentation/helpers/ExportFileName.h"
#include "presentation/helpers/FileNameText.h"
#include "presentation/viewmodels/DocumentMessages.h"
#include "presentation/viewmodels/runtime/BackgroundWork.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <cctype>
#include <exception>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace vexel {

namespace {

// Suffix 0 is the plain name and 1 to 999 are numbered names; when all of them are taken, the file
// stays where it was.
constexpr int kMaxKeptNames = 1000;

// Moves the rendered file `source` into `folder` under its own name, or with
// "-1", "-2", … before the suffix while that is taken; where it lies then
// (still `source` when it cannot be moved).
std::filesystem::path keepAside(const std::filesystem::path& source,
                                const std::filesystem::path& folder) {
    std::error_code error;
    // A file already in the folder is returned as is, so keeping aside a movie that requestSave
    // already kept does nothing. A source that is missing, or whose existence cannot be checked,
    // is returned unchanged.
    if (source.parent_path() == folder || !std::filesystem::exists(source, error)) {
        return source;
    }
    // Any failure here, including creating the folder or any exception that is not a name clash,
    // falls back to leaving the file at `source`.
    try {
        ensurePrivateFolder(folder);
        const std::string stem = source.stem().string();
        const std::string extension = source.extension().string();
        for (int suffix = 0; suffix < kMaxKeptNames; ++suffix) {
            // For example, with "clip.mp4" and "clip-1.mp4" already in the folder, the tries are
            // clip.mp4, clip-1.mp4 and then clip-2.mp4, which is returned.
            const std::filesystem::path kept =
                folder / (suffix == 0 ? source.filename().string()
                                      : stem + "-" + std::to_string(suffix) + extension);
            try {
                renameWithoutReplacing(source, kept);
                return kept;
            } catch (const std::filesystem::filesystem_error& error) {
                // Only a name clash moves on to the next suffix; any other file system error ends
                // the search at once.
                if (error.code() != std::errc::file_exists) {
                    break;
                }
            }
        }
    } catch (const std::exception&) {
    }
    return source;
}

// Why a movie could not be moved to the place chosen, as the user reads it.
std::string moveFailureText(const std::exception_ptr& failure) {
    try {
        // Rethrown so that each exception type can get its own wording.
        std::rethrow_exception(failure);
    } catch (const std::filesystem::filesystem_error& error) {
        // A vanished folder gets its own wording; every other error code is put into words by
        // causeText.
        if (error.code() == std::errc::no_such_file_or_directory) {
            return "its folder no longer exists";
        }
        return documentmessages::causeText(error.code());
    } catch (...) {
        return "it could not be moved there";
    }
}

std::string shownPath(const std::filesystem::path& path) {
    // Paths shown in the chat may hold bytes that are not valid UTF-8; those are replaced so that
    // the sentence stays valid text.
    return unicode::replacingInvalidUtf8(path.string());
}

// Whether `file` of the unsaved exports is a movie kept there: a plain file
// with an export's suffix, in any case, whose name does not hide it.
bool isKeptMovie(const std::filesystem::directory_entry& file) {
    std::error_code error;
    const std::string name = file.path().filename().string();
    // symlink_status keeps a link to a movie from counting, and a status that cannot be read is
    // not a regular file, so that entry is skipped.
    if (name.starts_with('.') ||
        file.symlink_status(error).type() != std::filesystem::file_type::regular) {
        return false;
    }
    std::string suffix = file.path().extension().string();
    // Lowercased so that "CLIP.MOV" counts as "mov"; substr(1) drops the dot before the suffix is
    // matched against the export formats.
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return !suffix.empty() && exportFormatFromRaw(std::string_view(suffix).substr(1));
}

// Handed from the worker back to the coroutine; the failure is kept as an exception so that
// moveFailureText can rethrow it on the GUI thread.
struct MoveOutcome {
    // Where the movie lies once the move ended.
    std::filesystem::path movie;
    std::exception_ptr failure;
};

} // namespace

ExportCoordinator::Keeping ExportCoordinator::Keeping::inPrivateFolders() {
    return Keeping{privateFolderPath(privatefolder::unsavedExports),
                   privateFolderPath(privatefolder::moves)};
}

// Each observable emits its change signal when it is set; without a pool the moves run on the
// global pool, and without `keeping` they use the private folders.
ExportCoordinator::ExportCoordinator(DirectoryProvider exportDirectoryProvider,
                                     std::shared_ptr<Logger> logger, QThreadPool* mover,
                                     std::optional<Keeping> keeping, QObject* parent)
    : QObject(parent)
    , exportProgress_(std::nullopt, [this] { emit exportProgressChanged(); })
    , exportSaveRequest_(std::nullopt, [this] { emit exportSaveRequestChanged(); })
    , exportDirectoryProvider_(std::move(exportDirectoryProvider))
    , logger_(std::move(logger))
    , mover_(mover ? mover : QThreadPool::globalInstance())
    , keeping_(keeping ? std::move(*keeping) : Keeping::inPrivateFolders()) {}

void ExportCoordinator::setExportProgress(std::optional<ExportProgress> progress) {
    exportProgress_.set(progress);
}

void ExportCoordinator::setExportSaveRequest(std::optional<ExportSaveRequest> request) {
    exportSaveRequest_.set(std::move(request));
}

ExportProgressHandler ExportCoordinator::beginExport() {
    // Pre-incremented, so the first export gets generation 1; the handler captures this value.
    const std::uint64_t generation = ++exportGeneration_;
    setExportProgress(ExportProgress{ExportProgress::Phase::preparing, 0});
    // The report travels through the application object, which outlives every
    // view model, and finds this coordinator (or its absence) on the GUI thread.
    return [self = QPointer(this), generation](const ExportProgress& progress) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, progress] {
                // The QPointer drops reports once the coordinator is destroyed. For example, an
                // export begun at generation 3 is ended, which raises the counter to 4, so a
                // report queued earlier finds 4 and not 3 and is dropped.
                if (self && self->exportGeneration_ == generation) {
                    self->setExportProgress(progress);
                }
            },
            Qt::QueuedConnection);
    };
}

void ExportCoordinator::endExport() {
    // Raising the counter makes every report still queued from this export stale.
    ++exportGeneration_;
    setExportProgress(std::nullopt);
}

void ExportCoordinator::requestSave(const std::filesystem::path& renderedFile) {
    // The movie is kept aside first, so the request names where it now lies, or the render itself
    // when it could not be moved.
    const std::filesystem::path movie = keepAside(renderedFile, keeping_.unsavedExports);
    setExportSaveRequest(
        ExportSaveRequest{movie, displayFileName(movie), exportDirectoryProvider_()});
}

QCoro::Task<std::optional<std::string>>
ExportCoordinator::completeExportSave(std::filesystem::path destination) {
    // The request is copied, because the overload below clears the pending one.
    std::optional<ExportSaveRequest> request = exportSaveRequest();
    if (!request) {
        co_return std::nullopt;
    }
    QCoro::Task<std::string> completing =
        completeExportSave(std::move(*request), std::move(destination));
    co_return co_await completing;
}

QCoro::Task<std::string> ExportCoordinator::completeExportSave(ExportSaveRequest request,
                                                               std::filesystem::path destination) {
    // A newer request from another export stays pending; only this very one is cleared.
    if (exportSaveRequest() == request) {
        setExportSaveRequest(std::nullopt);
    }
    // The panel takes any name; the file's suffix must still say what it
    // holds, or other programs misread an MP4 named .mov.
    std::string extension = request.sourceURL.extension().string();
    // The suffix without its dot, such as "mov" from "clip.mov", goes to withExportSuffix; a
    // render without a suffix leaves the destination as it was chosen.
    if (!extension.empty()) {
        destination = withExportSuffix(destination, extension.substr(1));
    }
    // The lambda captures copies of everything it uses, so the worker touches no member of this
    // coordinator, which may be gone by the time it runs.
    auto move = [source = request.sourceURL, destination, keeping = keeping_] {
        // Out of the export folder before anything can fail or be killed: a
        // start removes that folder, and this movie the user meant to keep.
        MoveOutcome outcome{keepAside(source, keeping.unsavedExports), nullptr};
        try {
            moveFileReplacing(outcome.movie, destination, keeping.moveRecords);
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        return outcome;
    };
    // Copied before the co_await, because this object may be destroyed while the move runs; `self`
    // tells afterwards whether it still exists.
    const std::shared_ptr<Logger> logger = logger_;
    const std::filesystem::path unsavedExports = keeping_.unsavedExports;
    const QPointer<ExportCoordinator> self(this);
    const MoveOutcome outcome = co_await runInBackground(mover_, std::move(move));
    if (!outcome.failure) {
        co_return "Exported video to " + displayFileName(destination);
    }
    logger->error("[Export] Failed to move file to chosen destination");
    // The movie is whole where it lies: the user may still put it elsewhere.
    if (self) {
        // The movie already lies in the unsaved exports, so keepAside leaves it where it is and
        // the new request offers the same file again.
        self->requestSave(outcome.movie);
    }
    // The sentence adds "kept " only when the movie reached the unsaved exports; otherwise it
    // gives the path of the render itself.
    const bool kept = outcome.movie.parent_path() == unsavedExports;
    co_return "The video was not saved to \u201c" + displayFileName(destination) +
        "\u201d: " + moveFailureText(outcome.failure) + ". It is " + (kept ? "kept " : "") + "at " +
        shownPath(outcome.movie) + "; choose another place for it.";
}

std::optional<std::string> ExportCoordinator::dismissExportSave() {
    if (const std::optional<ExportSaveRequest> request = exportSaveRequest()) {
        return dismissExportSave(*request);
    }
    return std::nullopt;
}

std::string ExportCoordinator::dismissExportSave(const ExportSaveRequest& request) {
    if (exportSaveRequest() == request) {
        setExportSaveRequest(std::nullopt);
    }
    // A movie kept aside is named by its full path, so the user can find it; otherwise the
    // sentence repeats the suggested name.
    if (request.sourceURL.parent_path() == keeping_.unsavedExports) {
        return "The video is kept at " + shownPath(request.sourceURL) + ".";
    }
    return "Exported video to " + request.suggestedName;
}

std::optional<std::string> ExportCoordinator::keptExportsNotice() const {
    std::size_t movies = 0;
    std::error_code error;
    // A missing or unreadable folder sets the error at once, so nothing is counted and no notice
    // is given; an error while iterating stops the count at what was found so far.
    for (std::filesystem::directory_iterator file(keeping_.unsavedExports, error), end;
         !error && file != end; file.increment(error)) {
        movies += isKeptMovie(*file) ? 1 : 0;
    }
    if (movies == 0) {
        return std::nullopt;
    }
    const std::string folder = shownPath(keeping_.unsavedExports);
    // One movie and several movies get separate wording, with the count written out for several.
    if (movies == 1) {
        return "An exported video that was not saved is kept in " + folder +
               ". Move it where you want it, or remove it.";
    }
    return std::to_string(movies) + " exported videos that were not saved are kept in " + folder +
           ". Move them where you want them, or remove them.";
}

} // namespace vexel
