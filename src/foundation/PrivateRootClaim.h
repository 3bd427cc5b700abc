#pragma once

#include "foundation/FolderLock.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vexel {

// A running editor's hold on its private root (PrivateFolder.h) for its life.
// Editors over other data folders share the cache folder, and each start
// tidies what ended editors left there: only in roots that no running editor
// holds, which it holds itself meanwhile, without waiting.
class PrivateRootClaim {
public:
    // Holds `root`, made private when absent, waiting while a start tidies
    // it, and leaves `note` in it for the start that tidies it once this
    // editor has ended (the editor's auto-save file: while that waits for
    // recovery, the staged media must stay). None when the root cannot be made
    // or locked: the editor then runs without the hold.
    static std::optional<PrivateRootClaim> claim(const std::filesystem::path& root,
                                                 std::string_view note);

    // Calls `tidy(root, note)` for each private root beside `own` that no
    // running editor holds, with the note its last editor left (none when
    // there is none that can be read), holding the root meanwhile so that no
    // editor starts over it. Roots that cannot be locked are left alone.
    using Tidy = std::function<void(const std::filesystem::path& root,
                                    const std::optional<std::string>& note)>;
    static void tidyUnclaimed(const std::filesystem::path& own, const Tidy& tidy);

private:
    explicit PrivateRootClaim(FolderLock lock)
        : lock_(std::move(lock)) {}

    FolderLock lock_;
};

} // namespace vexel
