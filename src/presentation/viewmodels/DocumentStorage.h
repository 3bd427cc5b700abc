#pragma once

#include "data/media/PictureVerdicts.h"
#include "domain/entities/MediaRelocation.h"
#include "domain/entities/OpenedProject.h"
#include "domain/entities/Project.h"
#include "domain/protocols/ProjectPersistence.h"
#include "domain/protocols/ProjectRepository.h"

#include <QCoro/QCoroTask>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThreadPool;

namespace vexel {

// How the open document saves and opens project folders. The save writes the
// repository's current project (the one the edit engine works on), so what is
// saved is what the user sees, and says where it copied media to; it is told
// the folder the document came from (recovered work's too, which has none of
// its own until saved), whose media it copies only on the terms on which
// they were opened, and the files the document's undo and redo steps name,
// which a save over another project leaves where they are
// (ProjectPersistence::save). The open
// makes the loaded project the repository's before it returns it, with the
// clips whose media cannot be used. Both resume their caller on the GUI thread
// and throw what the persistence throws.
struct DocumentStorage {
    using Save = std::function<QCoro::Task<MediaRelocation>(
        std::filesystem::path folder, std::optional<std::filesystem::path> sourceFolder,
        std::vector<std::filesystem::path> stillNamed)>;
    using Load = std::function<QCoro::Task<OpenedProject>(std::filesystem::path folder)>;
    // Moves the repository's project onto the copies a save made. On the GUI
    // thread, while no edit is inside the engine.
    using Relocate = std::function<void(const MediaRelocation& relocation)>;
    // The clips of a project whose media are not there to be used, as an
    // opened folder's are checked (ProjectPersistence::unavailableMedia);
    // `folder`: the one the work came from or was saved to, if any.
    using CheckMedia = std::function<QCoro::Task<std::vector<UnavailableMedia>>(
        Project project, std::optional<std::filesystem::path> folder)>;

    Save save;
    Load load;
    Relocate relocate;
    CheckMedia checkMedia;

    // Over project folders on disk; the file work runs on `worker` (none: the
    // global thread pool), never on the GUI thread. What `pictures` finds of
    // a photo a save copies, before the save or after it (a look still at it
    // then), holds for its copy, so that a saved project's photos, reopened
    // too, are not decoded again.
    static DocumentStorage over(std::shared_ptr<const ProjectPersistence> persistence,
                                std::shared_ptr<ProjectRepository> repository,
                                QThreadPool* worker = nullptr,
                                std::shared_ptr<PictureVerdicts> pictures = nullptr);
};

} // namespace vexel
