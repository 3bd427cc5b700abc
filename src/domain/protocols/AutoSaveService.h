#pragma once

#include "domain/entities/Project.h"

#include <filesystem>
#include <optional>

namespace vexel {

// Unsaved work as the auto-save keeps it: the project, and the project folder
// it was opened from or last saved to, when it had one.
struct AutoSavedWork {
    Project project;
    std::optional<std::filesystem::path> folder;

    friend bool operator==(const AutoSavedWork&, const AutoSavedWork&) = default;
};

// Keeps one copy of unsaved work that survives a crash, to be offered for
// recovery at the next launch. Calls block on the file system; the service
// holds no state, so callers serialise their own saves.
class AutoSaveService {
public:
    virtual ~AutoSaveService() = default;

    // Replaces the auto-save whole; on failure the earlier one stays.
    virtual void save(const AutoSavedWork& work) const = 0;
    void save(const Project& project) const { save(AutoSavedWork{project, std::nullopt}); }
    // The saved work; a missing file is the system's file-not-found error. An
    // auto-save that names no folder (one written before folders were kept)
    // is work without one.
    virtual AutoSavedWork loadWork() const = 0;
    Project load() const { return loadWork().project; }
    // Removes the auto-save; nothing to remove is no error.
    virtual void remove() const = 0;
    // Whether an auto-save awaits recovery.
    virtual bool exists() const = 0;
};

} // namespace vexel
