/*
 * Builds a DocumentStorage as four function objects over a persistence and a repository. Save,
 * load and the media check package their file work into lambdas that runInBackground runs on a
 * thread pool, while relocate runs at once on the caller's thread. Every lambda holds the shared
 * pointers by value, so the persistence and repository stay alive for as long as any task or copy
 * of the storage refers to them.
 */
#include "presentation/viewmodels/DocumentStorage.h"

#include "presentation/viewmodels/runtime/BackgroundWork.h"

#include <QThreadPool>

#include <utility>

namespace vexel {

DocumentStorage DocumentStorage::over(std::shared_ptr<const ProjectPersistence> persistence,
                                      std::shared_ptr<ProjectRepository> repository,
                                      QThreadPool* worker,
                                      std::shared_ptr<PictureVerdicts> pictures) {
    // A null worker falls back to Qt's global pool.
    QThreadPool* pool = worker != nullptr ? worker : QThreadPool::globalInstance();
    DocumentStorage storage;
    storage.save = [persistence, repository, pool,
                    pictures](std::filesystem::path folder,
                              std::optional<std::filesystem::path> sourceFolder,
                              std::vector<std::filesystem::path> stillNamed) {
        // The folder and path lists are moved into the work, so it owns them once the calling
        // frame moves on.
        auto work = [persistence, repository, pictures, folder = std::move(folder),
                     sourceFolder = std::move(sourceFolder), stillNamed = std::move(stillNamed)] {
            // The repository is read inside the work, so the save writes the project as it stands
            // when the pool runs it.
            MediaRelocation relocation =
                persistence->save(repository->load(), folder, sourceFolder, stillNamed);
            if (pictures) {
                // Each original-and-copy pair the save made passes what the picture verdicts hold
                // for the original on to its copy.
                for (const auto& [original, copy] : relocation.copies) {
                    pictures->carry(original, copy);
                }
            }
            return relocation;
        };
        return runInBackground(pool, std::move(work));
    };
    storage.load = [persistence, repository, pool](std::filesystem::path folder) {
        auto work = [persistence, repository, folder = std::move(folder)] {
            OpenedProject opened = persistence->open(folder);
            // The opened project is stored in the repository on the pool thread, before the task
            // hands it back.
            repository->save(opened.project);
            return opened;
        };
        return runInBackground(pool, std::move(work));
    };
    storage.checkMedia = [persistence, pool](Project project,
                                             std::optional<std::filesystem::path> folder) {
        auto work = [persistence, project = std::move(project), folder = std::move(folder)] {
            return persistence->unavailableMedia(project, folder);
        };
        return runInBackground(pool, std::move(work));
    };
    storage.relocate = [repository](const MediaRelocation& relocation) {
        // Reads, applies and stores in one synchronous step, unlike the other three members.
        repository->save(relocation.applied(repository->load()));
    };
    return storage;
}

} // namespace vexel
