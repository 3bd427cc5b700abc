/*
 * Records each message appended to an instruction view model's chat, by id and text, and the text
 * of its export's failure, through connections owned by a private QObject, so resetting that
 * object ends the listening. append() joins two records in order. tellAgainIfGone() appends the
 * recorded texts again as assistant messages, but only when none of their ids is left in the chat.
 */
#include "presentation/views/shell/ExportEndRecord.h"

#include "presentation/viewmodels/InstructionViewModel.h"

#include <algorithm>

namespace vexel {

void ExportEndRecord::listen(InstructionViewModel& instructions) {
    // Replacing the object drops the connections of any earlier listen(), so a second call does
    // not record each message twice.
    listening_ = std::make_unique<QObject>();
    ChatHistoryManager& chat = instructions.chatHistory();
    QObject::connect(&chat, &ChatHistoryManager::messageAppended, listening_.get(),
                     [this, &chat](const Uuid& id) {
                         const std::vector<ChatMessage>& messages = chat.messages();
                         const auto said = std::find_if(
                             messages.begin(), messages.end(),
                             [&id](const ChatMessage& message) { return message.id == id; });
                         // The appended message is found by its id; one not found, or with empty
                         // text, is not recorded.
                         if (said != messages.end() && !said->content().empty()) {
                             told_.emplace_back(id, said->content());
                         }
                     });
    // A later failure replaces an earlier one, so only the last is kept.
    QObject::connect(&instructions.exportCoordinator(), &ExportCoordinator::exportFailed,
                     listening_.get(), [this](const std::string& told) { failure_ = told; });
}

void ExportEndRecord::append(const ExportEndRecord& other) {
    told_.insert(told_.end(), other.told_.begin(), other.told_.end());
    // The other record's failure wins only when it heard one; otherwise this record's own stays.
    if (other.failure_) {
        failure_ = other.failure_;
    }
}

void ExportEndRecord::tellAgainIfGone(InstructionViewModel& instructions) const {
    ChatHistoryManager& chat = instructions.chatHistory();
    const std::vector<ChatMessage>& messages = chat.messages();
    // A single recorded message still in the chat means it was not emptied; with nothing recorded
    // this is false and the loop below appends nothing.
    const bool stillThere = std::any_of(told_.begin(), told_.end(), [&](const auto& said) {
        return std::any_of(messages.begin(), messages.end(),
                           [&](const ChatMessage& message) { return message.id == said.first; });
    });
    if (stillThere) {
        return;
    }
    for (const auto& said : told_) {
        chat.appendAssistantMessage(said.second);
    }
}

} // namespace vexel
