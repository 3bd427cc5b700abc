#pragma once

#include <filesystem>
#include <functional>
#include <optional>

namespace vexel {

// The record, in a folder of the application's own, of something a piece of
// work makes beside the user's files under a hidden name and renames or
// removes once done (a project folder built aside, the copy of a movie moved
// across file systems). It is written before the leftover exists and dropped
// once it is gone, so that no kill leaves a leftover unrecorded and a later
// start finds what killed work left (removeRecorded).
class LeftoverRecord {
public:
    // Records in the folder `records` (made private when absent); none: records
    // nothing.
    explicit LeftoverRecord(const std::optional<std::filesystem::path>& records);
    // Drops the record.
    ~LeftoverRecord() { forget(); }
    LeftoverRecord(const LeftoverRecord&) = delete;
    LeftoverRecord& operator=(const LeftoverRecord&) = delete;

    // Records that `leftover` is about to be made, in place of what was
    // recorded before. A record that cannot be written is dropped: the
    // leftover then goes unrecorded, and the work goes on.
    void name(const std::filesystem::path& leftover);
    // The leftover is gone, or in its place for good: the record goes.
    void forget() noexcept;

    // Hands `remove` the leftover named by each record in `records` and drops
    // the records of those it says are done with: removed, gone already, or
    // not the work's to remove. A record that cannot be read stays; one that
    // names no absolute path goes, and nothing is removed for it. Does what
    // it can and reports nothing.
    static void removeRecorded(const std::filesystem::path& records,
                               const std::function<bool(const std::filesystem::path&)>& remove);

private:
    std::optional<std::filesystem::path> file_;
};

} // namespace vexel
