/*
 * Resolves the staging folder's path through the private-folder helpers, and creates it on demand
 * before returning it.
 */
#include "data/media/StagingFolder.h"

#include "foundation/PrivateFolder.h"

namespace vexel {

std::filesystem::path stagingFolderPath() {
    return privateFolderPath(privatefolder::staged);
}

std::filesystem::path ensureStagingFolder() {
    std::filesystem::path folder = stagingFolderPath();
    ensurePrivateFolder(folder);
    return folder;
}

} // namespace vexel
