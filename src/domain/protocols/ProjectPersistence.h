#pragma once

#include "domain/entities/MediaRelocation.h"
#include "domain/entities/OpenedProject.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace vexel {

struct Project;

// Saves and loads project folders: "project.json" beside an "assets" folder
// holding copies of the media. Stateless; calls may overlap. Both block on
// the file system and throw PersistenceError.
class ProjectPersistence {
public:
    virtual ~ProjectPersistence() = default;

    // Copies media from outside the folder into "assets" and replaces
    // "project.json" whole; the project itself is not changed. Returns where
    // the copies went, for the caller to move its project onto them.
    // `sourceFolder`: the project folder the project was opened from or last
    // saved to, when it has one: its media are copied on the terms on which
    // an opened folder's media are used. A save into a folder that holds
    // another project replaces that project: the copies in its "assets" that
    // it named go, once the new "project.json" is in place, except those the
    // saved project uses and those in `stillNamed` (files the caller may
    // bring back: the document's undo and redo steps).
    virtual MediaRelocation save(const Project& project, const std::filesystem::path& folder,
                                 const std::optional<std::filesystem::path>& sourceFolder,
                                 const std::vector<std::filesystem::path>& stillNamed) const = 0;
    MediaRelocation save(const Project& project, const std::filesystem::path& folder,
                         const std::optional<std::filesystem::path>& sourceFolder) const {
        return save(project, folder, sourceFolder, {});
    }
    MediaRelocation save(const Project& project, const std::filesystem::path& folder) const {
        return save(project, folder, std::nullopt, {});
    }
    // The clips of `project` whose media files are not there to be used or
    // copied, and why, in track order, then clip order. `folder`: the project
    // folder the work came from or was saved to, when it has one; its files
    // are held to the terms on which opening it holds them, wherever it went.
    virtual std::vector<UnavailableMedia>
    unavailableMedia(const Project& project,
                     const std::optional<std::filesystem::path>& folder) const = 0;
    // The folder's project and the clips whose media it cannot use.
    virtual OpenedProject open(const std::filesystem::path& folder) const = 0;

    Project load(const std::filesystem::path& folder) const { return open(folder).project; }
};

} // namespace vexel
