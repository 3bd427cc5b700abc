#pragma once

#include "foundation/FolderHandle.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vexel {

class MediaReaders;

// The copies in "assets" that a project folder's "project.json" names, read
// before a save replaces that project with another, so that once the other is
// in place the folder holds its media and not the replaced project's beside
// them. Only the replaced project's own copies ever go: files it did not name
// (the user's, or copies no project file names), files elsewhere in the
// folder, links and anything that is no regular file stay.
class ReplacedProjectMedia {
public:
    // The entries of `assets` (the folder's "assets") that the folder's
    // project file names; none when it cannot be read as a project of the
    // current version. `folder` is the path `package` was opened by.
    static ReplacedProjectMedia of(const FolderHandle& package,
                                   const std::filesystem::path& folder);

    // Removes each of those entries that is none of the `kept` files (as
    // files, whatever path names them: a link, or the folder reached by
    // another path, names the same file); through `readers`, when given, so
    // that one a reader holds goes once it is done with it. `package` is the
    // folder that holds `assets`. Does what it can and reports nothing: the
    // save it follows has succeeded.
    void removeAllBut(const FolderHandle& package, const FolderHandle& assets,
                      const std::vector<std::filesystem::path>& kept,
                      MediaReaders* readers = nullptr) const;

    const std::vector<std::string>& names() const { return names_; }
    // Whether the folder's project file was read as a project of the current
    // version.
    bool readable() const { return readable_; }

private:
    std::vector<std::string> names_;
    bool readable_ = false;
};

} // namespace vexel
