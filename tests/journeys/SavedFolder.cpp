/*
 * Checks a project that was saved into its own folder: exactly one project file at the folder's
 * top, each clip's media copied into the folder's "assets" subfolder with the same bytes, and a
 * loaded project that equals the one the editor showed once those media paths are set back.
 * checkSavedFolder returns the loaded project unchanged. reopenSavedFolder writes that project to
 * a file in the journey's home and starts a child session on the folder and that file, so the
 * child editor can run its own checks.
 */
#include "journeys/SavedFolder.h"

#include "data/persistence/ProjectPersistenceService.h"
#include "journeys/ChildSession.h"
#include "journeys/Drive.h"
#include "support/FileContents.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace vexel::journeys {

Project checkSavedFolder(const std::filesystem::path& folder, const Project& shown) {
    std::vector<std::filesystem::path> projectFiles;
    // The walk is recursive, so a project file in any subfolder is found too and makes the next
    // check fail.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.path().filename() == ProjectPersistenceService::projectFileName) {
            projectFiles.push_back(entry.path());
        }
    }
    EXPECT_EQ(projectFiles, std::vector{folder / ProjectPersistenceService::projectFileName});

    const Project saved = ProjectPersistenceService().load(folder);
    // Only this copy gets its asset paths set back; `saved` is returned as loaded, with paths
    // inside the folder.
    Project relocated = saved;
    EXPECT_EQ(saved.tracks.size(), shown.tracks.size());
    // Both bounds are checked so that a size mismatch, already reported, never indexes past the
    // shorter list.
    for (std::size_t t = 0; t < saved.tracks.size() && t < shown.tracks.size(); ++t) {
        std::vector<Clip>& clips = relocated.tracks[t].clips;
        const std::vector<Clip>& shownClips = shown.tracks[t].clips;
        EXPECT_EQ(clips.size(), shownClips.size());
        for (std::size_t c = 0; c < clips.size() && c < shownClips.size(); ++c) {
            // A clip without an asset path on either side keeps its loaded value, so the final
            // equality compares it directly.
            if (clips[c].assetURL && shownClips[c].assetURL) {
                EXPECT_EQ(clips[c].assetURL->parent_path(), folder / "assets");
                EXPECT_EQ(test::readFile(*clips[c].assetURL),
                          test::readFile(*shownClips[c].assetURL));
                clips[c].assetURL = shownClips[c].assetURL;
            }
        }
    }
    EXPECT_EQ(relocated, shown);
    return saved;
}

void reopenSavedFolder(const JourneyHome& home, const char* step,
                       const std::filesystem::path& folder,
                       const std::filesystem::path& shownFile) {
    const Project saved = checkSavedFolder(folder, readProject(shownFile));
    const std::filesystem::path savedFile = home / "saved-project.json";
    writeProject(saved, savedFile);
    // The child receives the folder first and the file holding the loaded project second.
    ChildSession reopened(step, {argument(folder), argument(savedFile)}, home.environment());
    EXPECT_TRUE(reopened.succeeds()) << "the reopened editor's checks failed";
}

} // namespace vexel::journeys
