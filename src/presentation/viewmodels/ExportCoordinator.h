#pragma once

#include "domain/entities/ExportProgress.h"
#include "domain/protocols/ExportService.h"
#include "foundation/Logger.h"
#include "presentation/viewmodels/ExportSaveRequest.h"
#include "presentation/viewmodels/runtime/Observable.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QThreadPool;

namespace vexel {

// The hand-off between a running export and the window: the export's
// progress while the movie is rendered into the export folder, then a save
// request that makes the window ask where the file goes, then the move of the
// file to the chosen place. GUI thread only, except the progress handler that
// beginExport() returns.
class ExportCoordinator : public QObject {
    Q_OBJECT

public:
    // The folder a save dialog opens in by default.
    using DirectoryProvider = std::function<std::filesystem::path()>;

    // Where a finished movie is kept once the user has chosen its place, until
    // it is there (so that no start removes it with the export folder, should
    // the move fail or be killed), and where the move records the copy it
    // makes beside that place.
    struct Keeping {
        std::filesystem::path unsavedExports;
        std::filesystem::path moveRecords;

        // The editor's private folders for them.
        static Keeping inPrivateFolders();
    };

    // `mover` runs the file moves (on a worker thread, so that a copy across
    // file systems never stalls the window); none: the global thread pool.
    // `keeping`: none keeps in the editor's private folders.
    ExportCoordinator(DirectoryProvider exportDirectoryProvider, std::shared_ptr<Logger> logger,
                      QThreadPool* mover = nullptr, std::optional<Keeping> keeping = std::nullopt,
                      QObject* parent = nullptr);

    // None while no export runs.
    const std::optional<ExportProgress>& exportProgress() const { return exportProgress_.get(); }
    void setExportProgress(std::optional<ExportProgress> progress);

    // Set while a finished export waits for its destination.
    const std::optional<ExportSaveRequest>& exportSaveRequest() const {
        return exportSaveRequest_.get();
    }
    void setExportSaveRequest(std::optional<ExportSaveRequest> request);

    const DirectoryProvider& exportDirectoryProvider() const { return exportDirectoryProvider_; }

    // An export starts: shows (preparing, 0) and returns the handler to give
    // it. The handler may be called on any thread; each report is shown on the
    // GUI thread, unless this export has ended by then, so that a report that
    // arrives late never brings back the progress of a finished export.
    ExportProgressHandler beginExport();
    // The export ended, however it ended: no progress is shown any more.
    void endExport();
    // The export that ended failed, and its chat was told so in `told`: for
    // whoever is asking the user something meanwhile, who may have to say it
    // where the user will see it.
    void reportFailure(const std::string& told) { emit exportFailed(told); }
    // Asks where the rendered file goes: a save request for it, opening in the
    // folder exportDirectoryProvider gives now. The movie is first kept aside
    // in the unsaved exports (renamed there, the same disk), which no start
    // empties: until the user has placed it or let it be, it is theirs,
    // whatever becomes of the editor meanwhile.
    void requestSave(const std::filesystem::path& renderedFile);

    // The user confirmed `destination` in the save dialog: the request is
    // cleared at once and the rendered file moved there, under the suffix of
    // its format (corrected or added: withExportSuffix), replacing a file of
    // that name; the dialog asks before a replacement of the corrected name.
    // Completes with the chat sentence that names the file as written, or
    // with nothing when no request was pending. A movie that cannot be put
    // there stays whole in the unsaved exports: the sentence says that it was
    // not saved there, why, and where it is kept, and the save is asked for
    // again.
    QCoro::Task<std::optional<std::string>> completeExportSave(std::filesystem::path destination);
    // The same for `request`, whether or not it is still the one pending: a
    // new project drops the pending request, while its movie stays kept and
    // its dialog may still be answered. Only a request still pending is
    // cleared.
    QCoro::Task<std::string> completeExportSave(ExportSaveRequest request,
                                                std::filesystem::path destination);
    // The user closed the save dialog: the request is cleared, and the
    // sentence names where the movie stays (nothing when none was pending).
    std::optional<std::string> dismissExportSave();
    // The same for `request`, whether or not it is still the one pending.
    std::string dismissExportSave(const ExportSaveRequest& request);
    // What a start tells of the movies that earlier sessions left in the
    // unsaved exports (their panels closed, their moves failed or killed):
    // how many there are and the folder, so that a render still on disk is
    // not lost with the chat that named it. Nothing when there are none;
    // hidden files there (a killed copy's leftovers) are no movies.
    std::optional<std::string> keptExportsNotice() const;

signals:
    void exportProgressChanged();
    void exportSaveRequestChanged();
    void exportFailed(const std::string& told);

private:
    Observable<std::optional<ExportProgress>> exportProgress_;
    Observable<std::optional<ExportSaveRequest>> exportSaveRequest_;
    DirectoryProvider exportDirectoryProvider_;
    std::shared_ptr<Logger> logger_;
    QThreadPool* mover_;
    Keeping keeping_;
    // Raised at every start and end of an export; a progress report counts only
    // while it is the one its export began with.
    std::uint64_t exportGeneration_ = 0;
};

} // namespace vexel
