#pragma once

#include "foundation/Uuid.h"

#include <QObject>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vexel {

class InstructionViewModel;

// What the chat of a running export was told while the user was asked
// something else (that the export failed, where its movie went): the user
// never read it there, and that chat may go with the project, or the editor
// quit, before they could. Recorded so that it can be said where they will
// see it. GUI thread only.
class ExportEndRecord {
public:
    ExportEndRecord() = default;
    // What it listens with refers to it where it is.
    ExportEndRecord(const ExportEndRecord&) = delete;
    ExportEndRecord& operator=(const ExportEndRecord&) = delete;

    // Records what `instructions` tells its chat, and its export's failure,
    // from now on until stop() or the end of the record.
    void listen(InstructionViewModel& instructions);
    void stop() { listening_.reset(); }
    // Adds what `other` recorded after what this one did.
    void append(const ExportEndRecord& other);

    // The export's failure as its chat was told; none when none was heard.
    const std::optional<std::string>& failure() const { return failure_; }
    // Tells the chat of `instructions` again what was recorded when the chat
    // it was said in has been emptied since (another project took its
    // place); nothing when it is still there.
    void tellAgainIfGone(InstructionViewModel& instructions) const;

private:
    // What the chat was told, by message, in order.
    std::vector<std::pair<Uuid, std::string>> told_;
    std::optional<std::string> failure_;
    // Its connections go with it.
    std::unique_ptr<QObject> listening_;
};

} // namespace vexel
