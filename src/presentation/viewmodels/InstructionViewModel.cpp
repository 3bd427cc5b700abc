/*
 * Implements the chat bar's view model by routing the send button to one of three paths: a
 * tutorial step, a direct export, or a streamed assistant reply. Each runs as the single task held
 * in currentTask_. The coroutines are static and take a QPointer to the view model plus the
 * resetEpoch_ read when the task started. After each await they check that the object still exists
 * and the epoch still matches before touching the chat or the input. Failures are caught into an
 * exception_ptr, rethrown later to pick a chat sentence, and the typed input is put back where a
 * retry makes sense. Suggestions and the selected clip's name are read from the timeline's current
 * project.
 */
#include "presentation/viewmodels/InstructionViewModel.h"

#include "data/llm/AssistantReplyError.h"
#include "domain/entities/ChatMessage.h"
#include "domain/entities/ExportError.h"
#include "foundation/CancellationError.h"
#include "foundation/NumberText.h"
#include "foundation/UnicodeText.h"
#include "infrastructure/network/AuthenticationError.h"
#include "presentation/helpers/CommandDescriptions.h"
#include "presentation/viewmodels/AssistantNotConfiguredError.h"
#include "presentation/viewmodels/FailureText.h"
#include "presentation/viewmodels/InstructionStreamProcessor.h"

#include <QThreadPool>

#include <algorithm>
#include <utility>

namespace vexel {

namespace {

// Copies the clips of every track, in track order, into one vector. findClip returns a pointer
// into this copy, so the vector must outlive that pointer.
std::vector<Clip> allClips(const Project& project) {
    std::vector<Clip> clips;
    for (const Track& track : project.tracks) {
        clips.insert(clips.end(), track.clips.begin(), track.clips.end());
    }
    return clips;
}

// Gives nullptr when there is no id or no clip of `clips` has it. Otherwise it gives a pointer
// into `clips`, valid only while that vector lives.
const Clip* findClip(const std::vector<Clip>& clips, const std::optional<Uuid>& id) {
    if (!id) {
        return nullptr;
    }
    const auto clip = std::find_if(clips.begin(), clips.end(),
                                   [&](const Clip& candidate) { return candidate.id == *id; });
    return clip == clips.end() ? nullptr : &*clip;
}

} // namespace

// Members start in their declared order, so logger_ and worker_ are set before exportCoordinator_
// and currentTask_ read them. The `logger` parameter has been moved by then, which is why they get
// the member. Each Observable emits its change signal through the lambda given here.
InstructionViewModel::InstructionViewModel(
    std::shared_ptr<InterpretInstructionExecutable> interpretUseCase,
    TimelineViewModel& timelineViewModel,
    ExportCoordinator::DirectoryProvider exportDirectoryProvider, QSettings& userDefaults,
    std::shared_ptr<Logger> logger, std::shared_ptr<const Clock> clock, QThreadPool* worker,
    QObject* parent)
    : QObject(parent)
    , instructionText_("", [this] { emit instructionTextChanged(); })
    , shouldFocusInput_(false, [this] { emit shouldFocusInputChanged(); })
    , tutorialOrchestrator_(nullptr, [this] { emit tutorialOrchestratorChanged(); })
    , logger_(std::move(logger))
    , worker_(worker ? worker : QThreadPool::globalInstance())
    , chatHistory_(std::move(clock))
    , exportCoordinator_(std::move(exportDirectoryProvider), logger_, worker_)
    , interpretUseCase_(WrappedInterpretUseCase::wrapping(std::move(interpretUseCase)))
    , timelineViewModel_(&timelineViewModel)
    , userDefaults_(userDefaults)
    , currentTask_(logger_, [this] { emit currentTaskChanged(); }) {}

void InstructionViewModel::setInstructionText(std::string text) {
    instructionText_.set(std::move(text));
}

void InstructionViewModel::setShouldFocusInput(bool focus) {
    shouldFocusInput_.set(focus);
}

void InstructionViewModel::setTutorialOrchestrator(TutorialOrchestrator* orchestrator) {
    tutorialOrchestrator_.set(orchestrator);
}

// The predicate turns false once the view model is destroyed or prepareForNewProject has raised
// resetEpoch_. Both the stream and the command processor get it, so neither writes into a
// conversation that has been replaced.
std::function<bool()> InstructionViewModel::stillCurrent(std::uint64_t epoch) {
    return [self = QPointer(this), epoch] { return self && self->resetEpoch_ == epoch; };
}

InstructionCommandProcessor::Callbacks InstructionViewModel::callbacks() {
    // The handlers are read when a command needs them, so that a handler wired
    // after the instruction started is the one used.
    QPointer<InstructionViewModel> self(this);
    return {
        [self] {
            if (self && self->onShowTutorial_) {
                self->onShowTutorial_();
            }
        },
        [self](BugReport report) { return submitBugReport(self, std::move(report)); },
        [self](FeatureRequest request) { return submitFeatureRequest(self, std::move(request)); },
        [self](const std::vector<UnavailableMedia>& clips) {
            if (self && self->onExportMediaUnavailable_) {
                self->onExportMediaUnavailable_(clips);
            }
        }};
}

QCoro::Task<void> InstructionViewModel::submitBugReport(QPointer<InstructionViewModel> self,
                                                        BugReport report) {
    if (!self || !self->onSubmitBugReport_) {
        co_return;
    }
    // The handler is copied before the await. Replacing onSubmitBugReport_, or destroying the view
    // model, while the report is being sent then does not destroy the std::function that is
    // running.
    SubmitBugReport handler = self->onSubmitBugReport_;
    co_await handler(std::move(report));
}

QCoro::Task<void> InstructionViewModel::submitFeatureRequest(QPointer<InstructionViewModel> self,
                                                             FeatureRequest request) {
    if (!self || !self->onSubmitFeatureRequest_) {
        co_return;
    }
    // Copied for the same reason as the bug report handler: the awaited function must not live in
    // a member that can change or die meanwhile.
    SubmitFeatureRequest handler = self->onSubmitFeatureRequest_;
    co_await handler(std::move(request));
}

void InstructionViewModel::startSubmit() {
    // One task at a time: a send while anything runs, export included, is dropped.
    if (currentTask()) {
        return;
    }
    QPointer<InstructionViewModel> self(this);
    const std::uint64_t epoch = resetEpoch_;
    if (TutorialOrchestrator* orchestrator = tutorialOrchestrator()) {
        const std::optional<TutorialStep> step = orchestrator->tutorialState().currentStep();
        // In the tutorial's export step the input is not interpreted at all. The trimmed text goes
        // into the chat as the user's message and a MOV export starts. The slot was checked empty
        // at the top, so startDirectExport will not turn this away as busy.
        if (step == TutorialStep::exportVideo) {
            const std::string trimmed = unicode::trimmingWhitespace(instructionText());
            if (trimmed.empty()) {
                return;
            }
            chatHistory_.appendMessage(
                ChatMessage::make(ChatMessage::Role::user, {ChatMessage::Text{trimmed}}));
            setInstructionText("");
            startDirectExport(ExportFormat::mov);
            return;
        }
        if (step) {
            const TutorialStepConfig config = orchestrator->config(*step);
            // A tutorial step takes the input only when its config can answer on its own.
            // Otherwise the send falls through to the assistant, like one made outside the
            // tutorial.
            if (config.commandBuilder || config.hardcodedResponse) {
                // Captured as typed, untrimmed, and the input is cleared before the task starts. A
                // failed step puts this exact text back.
                std::string typed = instructionText();
                setInstructionText("");
                // The orchestrator is held as a QPointer so the coroutine can tell it was
                // destroyed. runTutorialStep then treats this as a cancellation.
                currentTask_.start([self, orchestrator = QPointer(orchestrator),
                                    typed = std::move(typed),
                                    epoch](Generation generation, std::stop_token stop) {
                    return runTutorialStep(self, orchestrator, typed, generation, epoch,
                                           std::move(stop));
                });
                return;
            }
        }
    }
    // Unlike the tutorial path, nothing is captured here: streamSubmit reads the input itself when
    // it begins.
    currentTask_.start([self, epoch](Generation generation, std::stop_token stop) {
        return streamSubmit(self, generation, epoch, std::move(stop));
    });
}

QCoro::Task<void> InstructionViewModel::streamSubmit(QPointer<InstructionViewModel> self,
                                                     Generation generation, std::uint64_t epoch,
                                                     std::stop_token stop) {
    // If the object is gone or a new project started before the coroutine ran, nothing is sent and
    // nothing is written.
    if (!self || self->resetEpoch_ != epoch) {
        co_return;
    }
    // The input as typed is what a retry sends again; the chat and the
    // assistant get it trimmed of spaces and tabs (line breaks stay).
    const std::string typed = self->instructionText();
    const std::string trimmed = unicode::trimmingWhitespace(typed);
    // Input of only whitespace sends nothing. The coroutine skips straight to freeing the slot.
    if (!trimmed.empty()) {
        ChatHistoryManager& chat = self->chatHistory_;
        // The history is copied before the user's message is appended. The assistant thus gets the
        // earlier turns as context and `trimmed` as the new one, not the new one twice.
        std::vector<ChatMessage> priorHistory = chat.messages();
        chat.appendMessage(
            ChatMessage::make(ChatMessage::Role::user, {ChatMessage::Text{trimmed}}));
        self->setInstructionText("");
        // The selection is read at send time, so commands that refer to "this clip" use the clip
        // selected when the user pressed send.
        const std::optional<Uuid> selectedClipId = self->timelineViewModel().selectedClipId();

        const std::function<bool()> current = self->stillCurrent(epoch);
        InstructionStreamProcessor stream(chat, self->interpretUseCase_.streamExecute,
                                          self->logger_, self->worker_, current);
        InstructionCommandProcessor commands(self->timelineViewModel(), chat,
                                             self->exportCoordinator_, self->logger_, current);
        // Each batch of commands the stream produces is applied with the untrimmed text, which an
        // error message can offer for retry. It gets the callbacks and the task's stop token.
        InstructionStreamProcessor::OnCommands onCommands =
            [commands, typed, callbacks = self->callbacks(), stop](LLMResponse response,
                                                                   bool showSummary) {
                return commands.processCommands(std::move(response), typed, {}, showSummary,
                                                callbacks, stop);
            };
        // The exception is kept rather than handled inside the catch. It is reported only after
        // checking that the view model survived the await and the conversation is still the same
        // one.
        std::exception_ptr failure;
        try {
            QCoro::Task<void> run = stream.streamSubmit(
                trimmed, std::move(priorHistory), selectedClipId, std::move(onCommands), stop);
            co_await run;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure && self && self->resetEpoch_ == epoch) {
            self->reportStreamFailure(failure, typed, stop);
        }
    }
    // Frees the slot under the generation this task was started with, and only if the view model
    // still exists.
    if (self) {
        self->currentTask_.clear(generation);
    }
}

void InstructionViewModel::reportStreamFailure(const std::exception_ptr& error,
                                               const std::string& typed,
                                               const std::stop_token& stop) {
    try {
        // Rethrown only to dispatch on its type. The catch order sets which sentence a failure
        // gets: transport, authentication, a refused reply, a missing configuration, then anything
        // else.
        std::rethrow_exception(error);
    } catch (const APIClientError& apiError) {
        setInstructionText(typed);
        chatHistory_.appendErrorMessage(userMessage(apiError), typed);
    } catch (const AuthenticationError& authError) {
        setInstructionText(typed);
        chatHistory_.appendErrorMessage(authenticationMessage(authError), typed);
    } catch (const AssistantReplyError& replyError) {
        setInstructionText(typed);
        // A refused reply is logged with its technical text, while the chat gets the error's own
        // user-facing sentence.
        logger_->error(std::string("[Instruction] Reply refused: ") + replyError.what());
        chatHistory_.appendErrorMessage(replyError.userMessage(), typed);
    } catch (const AssistantNotConfiguredError&) {
        setInstructionText(typed);
        chatHistory_.appendErrorMessage(AssistantNotConfiguredError::userMessage, typed);
    } catch (...) {
        // A stop request or a cancellation error is no failure. The chat says "Cancelled.", the
        // input stays empty and no retry is offered.
        if (stop.stop_requested() || isCancellation(error)) {
            chatHistory_.appendAssistantMessage("Cancelled.");
            return;
        }
        setInstructionText(typed);
        // An unknown failure is logged with its type and description and shown as a generic,
        // retryable message.
        logger_->error("[Instruction] Stream failed: " + typeAndDescription(error));
        chatHistory_.appendErrorMessage("Failed to interpret instruction. Please try rephrasing.",
                                        typed);
    }
}

QCoro::Task<void> InstructionViewModel::runTutorialStep(QPointer<InstructionViewModel> self,
                                                        QPointer<TutorialOrchestrator> orchestrator,
                                                        std::string typed, Generation generation,
                                                        std::uint64_t epoch, std::stop_token stop) {
    std::exception_ptr failure;
    try {
        // A destroyed orchestrator counts as a cancellation, so the step ends without any chat
        // message.
        if (!orchestrator) {
            throw CancellationError();
        }
        QCoro::Task<void> step = orchestrator->executeTutorialStep(typed, stop);
        co_await step;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (self->resetEpoch_ == epoch) {
        // On success the input is prefilled with the next step's prefillText. It is emptied when
        // the tutorial has no current step or that step has no prefill.
        if (!failure) {
            std::optional<std::string> prefill;
            if (orchestrator) {
                if (const std::optional<TutorialStep> next =
                        orchestrator->tutorialState().currentStep()) {
                    prefill = orchestrator->config(*next).prefillText;
                }
            }
            self->setInstructionText(prefill.value_or(""));
        } else if (!isCancellation(failure)) {
            self->chatHistory_.appendAssistantMessage("Tutorial step failed. Please try again.");
            self->setInstructionText(typed);
        }
    }
    self->currentTask_.clear(generation);
}

void InstructionViewModel::cancel() {
    currentTask_.cancel();
}

void InstructionViewModel::startDirectExport(ExportFormat format) {
    if (currentTask()) {
        // A second export would be dropped without a word: the user would
        // wait for a file that never comes.
        if (exportCoordinator_.exportProgress() || exportGeneration_ == taskGeneration()) {
            chatHistory_.appendAssistantMessage(exportRunningNotice);
        }
        return;
    }
    const std::uint64_t epoch = resetEpoch_;
    currentTask_.start(
        [self = QPointer(this), format, epoch](Generation generation, std::stop_token stop) {
            return directExport(self, format, generation, epoch, std::move(stop));
        });
    // Read after start(), which raises the generation, so the recorded value is this export's own.
    exportGeneration_ = taskGeneration();
}

QCoro::Task<void> InstructionViewModel::directExport(QPointer<InstructionViewModel> self,
                                                     ExportFormat format, Generation generation,
                                                     std::uint64_t epoch, std::stop_token stop) {
    if (!self || self->resetEpoch_ != epoch) {
        co_return;
    }
    // The export is marked as begun before the engine is asked. The returned handler is what feeds
    // progress back to the coordinator.
    ExportProgressHandler onProgress = self->exportCoordinator_.beginExport();
    std::optional<ExportResult> result;
    std::exception_ptr failure;
    try {
        QCoro::Task<ExportResult> exporting =
            self->timelineViewModel().commandExecutor().exportProject(format, std::move(onProgress),
                                                                      stop);
        result = co_await exporting;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    // After a new project the export belongs to no conversation: its file
    // stays in the export folder, which is cleaned at the next start.
    if (self->resetEpoch_ == epoch) {
        // The coordinator's export state is ended before the outcome is reported. A failure or a
        // save request thus never appears next to a running progress.
        self->exportCoordinator_.endExport();
        if (failure) {
            self->reportExportFailure(failure, stop);
        } else {
            // `result` is set whenever `failure` is empty, because the awaited export either
            // returned a value or threw.
            self->exportCoordinator_.requestSave(result->outputURL);
        }
    }
    self->currentTask_.clear(generation);
}

void InstructionViewModel::reportExportFailure(const std::exception_ptr& error,
                                               const std::stop_token& stop) {
    // A cancelled export only says so in the chat. It does not reach the coordinator's failure
    // report or the media handler.
    if (stop.stop_requested() || isCancellation(error)) {
        chatHistory_.appendAssistantMessage("Export cancelled.");
        return;
    }
    logger_->error("[Export] Direct export failed");
    std::string message = "Export failed. Please try again.";
    std::vector<UnavailableMedia> unreadable;
    try {
        std::rethrow_exception(error);
    } catch (const ExportError& exportError) {
        // The generic exportFailed kind keeps the plain message. Other kinds are worded by the
        // command processor, so an export started by the assistant and one started here read
        // alike.
        if (exportError.kind() != ExportError::Kind::exportFailed) {
            message = InstructionCommandProcessor::failureMessage(error);
        }
        // Only an ExportError carries unreadable clips. Any other exception leaves the list empty,
        // so the media handler is not called.
        unreadable = exportError.unavailableMedia();
    } catch (...) {
    }
    chatHistory_.appendAssistantMessage(message);
    exportCoordinator_.reportFailure(message);
    if (!unreadable.empty() && onExportMediaUnavailable_) {
        onExportMediaUnavailable_(unreadable);
    }
}

void InstructionViewModel::cancelExportSave() {
    // The chat changes only when the coordinator returns a sentence for the dismissal.
    if (const std::optional<std::string> told = exportCoordinator_.dismissExportSave()) {
        chatHistory_.appendAssistantMessage(*told);
    }
}

void InstructionViewModel::cancelExportSave(const ExportSaveRequest& request) {
    // Unlike the overload without a request, this one always appends the coordinator's sentence.
    chatHistory_.appendAssistantMessage(exportCoordinator_.dismissExportSave(request));
}

void InstructionViewModel::prepareForNewProject() {
    // Cancelling comes before raising the epoch. The cancelled task, once it resumes, finds the
    // epoch changed and writes neither "Cancelled." nor its old input into the new conversation.
    cancel();
    ++resetEpoch_;
    setInstructionText("");
    chatHistory_.setMessages({});
    chatHistory_.setErrorMessageIds({});
    chatHistory_.setRetryableInstructions({});
    // The export hand-off is emptied too, so a save request from the old project is not offered in
    // the new one.
    exportCoordinator_.endExport();
    exportCoordinator_.setExportSaveRequest(std::nullopt);
}

std::optional<std::string> InstructionViewModel::selectedClipInfo() const {
    // The clip vector is kept as a local because findClip's pointer points into it.
    const std::vector<Clip> clips = allClips(timelineViewModel().project());
    if (const Clip* clip = findClip(clips, timelineViewModel().selectedClipId())) {
        return clip->assetName;
    }
    return std::nullopt;
}

std::vector<std::string> InstructionViewModel::contextualSuggestions() const {
    const Project& project = timelineViewModel().project();
    const std::vector<Clip> clips = allClips(project);
    // An empty project gets getting-started hints whatever is selected.
    if (clips.empty()) {
        return {"Add a video file to get started", "Drag and drop media files onto the timeline",
                "Add a text overlay"};
    }
    const Clip* clip = findClip(clips, timelineViewModel().selectedClipId());
    // Reached when nothing is selected or the selected id matches no clip of the project.
    if (!clip) {
        return {"Add a fade transition between clips", "Trim the first clip to 5 seconds",
                "Add background music"};
    }
    // Suggestions follow the selected clip's track type, and the video and image ones name the
    // clip's asset.
    switch (clip->trackType) {
    case TrackType::video:
        return {"Trim " + clip->assetName + " to 5 seconds", "Add a fade transition",
                "Adjust brightness or contrast"};
    case TrackType::image:
        return {"Change duration of " + clip->assetName, "Add a fade transition",
                "Adjust brightness"};
    case TrackType::text:
        return {"Change the font size", "Move text to the top", "Change text color to yellow"};
    case TrackType::audio:
        return audioSuggestions(*clip, project.tracks);
    }
    // Reached only for a track type outside the cases above.
    return {};
}

std::vector<std::string>
InstructionViewModel::audioSuggestions(const Clip& clip, const std::vector<Track>& tracks) const {
    std::vector<std::string> suggestions{"Adjust volume of " + clip.assetName,
                                         "Trim " + clip.assetName + " to match video"};
    // The clip's own track is found by id, then the first audio track that is not it. Example:
    // tracks Video, Music (audio, holding the clip), Voice (audio) give "Move clip to Voice". If
    // the clip is in no track, or there is no other audio track, the third suggestion is "Add a
    // fade-in effect".
    const auto home = std::find_if(tracks.begin(), tracks.end(), [&](const Track& track) {
        return std::any_of(track.clips.begin(), track.clips.end(),
                           [&](const Clip& candidate) { return candidate.id == clip.id; });
    });
    const auto other = home == tracks.end()
                           ? tracks.end()
                           : std::find_if(tracks.begin(), tracks.end(), [&](const Track& track) {
                                 return track.type == TrackType::audio && track.id != home->id;
                             });
    suggestions.push_back(other != tracks.end() ? "Move clip to " + other->name
                                                : "Add a fade-in effect");
    return suggestions;
}

std::string InstructionViewModel::authenticationMessage(const AuthenticationError& error) {
    if (error.kind() == AuthenticationError::Kind::configuredTokenRefused) {
        // The token comes from the environment: restarting alone brings the
        // same token back.
        return "The assistant backend refused the access token. Check VEXEL_ACCESS_TOKEN, then "
               "start Vexel again.";
    }
    // Other refusals depend on whether only a new session can help: if so, the user is told to
    // restart; otherwise, to try again later.
    return error.needsNewSession() ? "Your session has expired. Please restart the app."
                                   : "A connection error occurred. Please try again later.";
}

std::string InstructionViewModel::userMessage(const APIClientError& error) {
    switch (error.kind()) {
    case APIClientError::Kind::invalidURL:
        return "An unexpected error occurred. Please try again.";
    case APIClientError::Kind::forbidden:
        return "Authentication error. Please restart the app.";
    case APIClientError::Kind::rateLimited:
        return "Request limit reached. Please try again shortly.";
    case APIClientError::Kind::serverError:
        return "A server error occurred. Please try again later.";
    case APIClientError::Kind::invalidResponse:
        // A 400 with an unexpected body is taken as a request that grew too large, such as a long
        // conversation, so the user is told how to shrink it.
        if (error.statusCode() == 400) {
            return "The request may be too large. Try simplifying your instruction or starting a "
                   "new conversation.";
        }
        // Any other status is shown with its number, so 502 reads "(HTTP 502)".
        return "Server returned an unexpected response (HTTP " + formatInteger(error.statusCode()) +
               "). Please try again.";
    case APIClientError::Kind::networkError:
        // Timeouts are told apart from other network errors only by the words "timed out" in the
        // error's detail.
        if (error.detail().find("timed out") != std::string::npos) {
            return "Request timed out. Please try again.";
        }
        return "A network error occurred: please check your connection and try again.";
    case APIClientError::Kind::unauthorized:
        return "Session expired. Please restart the app.";
    case APIClientError::Kind::networkDisconnected:
        return "Please check your internet connection.";
    }
    // Reached only for a kind outside the cases above.
    return "An unexpected error occurred. Please try again.";
}

std::string InstructionViewModel::buildCommandSummary(const std::vector<EditCommand>& commands) {
    // The namespace qualification is needed: unqualified lookup inside this member would find the
    // static member itself and recurse.
    return vexel::buildCommandSummary(commands);
}

} // namespace vexel
