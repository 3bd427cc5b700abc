/*
 * Runs replies through the instruction command processor on a ConversationHarness that holds one
 * video clip. Each test then checks the stored project, undo and redo, chat messages and their
 * retry text, log lines, the fake export service and the export coordinator. `process` wraps the
 * commands and the assistant's words in an LLMResponse and awaits the task to its end. The
 * instruction carries spaces around it, so its retry text can be checked verbatim. The fixture's
 * callbacks count tutorials shown and record report summaries, and they can make bug reports fail.
 */
#include "presentation/viewmodels/InstructionCommandProcessor.h"

#include "domain/entities/EditError.h"
#include "domain/entities/ExportError.h"
#include "domain/entities/ModelFixtures.h"
#include "foundation/CancellationError.h"
#include "presentation/support/ConversationHarness.h"
#include "presentation/support/EventLoop.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace vexel;
using namespace vexel::test;
using vexel::testing::makeClip;
using vexel::testing::makeTrack;

namespace {

// A 2-second title. Tests pass different start times so that two titles do not coincide.
EditCommand addText(double at) {
    EditCommand::AddText add;
    add.text = "Title";
    add.at = at;
    add.duration = 2;
    return add;
}

BugReport bugReport() {
    return BugReport{Uuid::random(),
                     "Crash on export",
                     "Export twice",
                     BugReport::BugCategory::crash,
                     "…",
                     std::nullopt,
                     {}};
}

struct InstructionCommandProcessorTest : ::testing::Test {
    Clip clip = makeClip(0, 5);
    // The one clip gives edits a project to act on. Tests compare the stored project as a string
    // before and after.
    ConversationHarness harness{Project{{makeTrack(TrackType::video, "Video 1", {clip})}, 3600}};
    int tutorials = 0;
    std::vector<std::string> sent;

    // The bug report callback records the summary before it throws, so a failed report still shows
    // in `sent`. Feature requests never fail.
    InstructionCommandProcessor::Callbacks callbacks(bool reportsFail = false) {
        InstructionCommandProcessor::Callbacks result;
        result.onShowTutorial = [this] { ++tutorials; };
        result.onSubmitBugReport = [this, reportsFail](BugReport report) -> QCoro::Task<void> {
            sent.push_back(report.summary);
            if (reportsFail) {
                throw std::runtime_error("offline");
            }
            co_return;
        };
        result.onSubmitFeatureRequest = [this](FeatureRequest request) -> QCoro::Task<void> {
            sent.push_back(request.summary);
            co_return;
        };
        return result;
    }

    // Empty callbacks and a token that never stops are the defaults, for tests that use neither.
    void process(std::vector<EditCommand> commands, bool showSummary, std::string message = {},
                 InstructionCommandProcessor::Callbacks with = {}, std::stop_token stop = {}) {
        LLMResponse response{std::move(commands), std::move(message), {}};
        awaitTask(harness.commandProcessor().processCommands(std::move(response), "  do it  ", {},
                                                             showSummary, std::move(with), stop));
    }
};

} // namespace

// Undo in the same reply takes back the whole batch: the stored project is unchanged, nothing is
// left to undo, and one redo brings the title back.
TEST_F(InstructionCommandProcessorTest, EditsAreOneBatchAndUndoInTheSameReplyRevertsIt) {
    const std::string before = harness.storedProject();
    process({addText(1), EditCommand::Undo{}}, false);
    EXPECT_EQ(harness.storedProject(), before);
    EXPECT_FALSE(harness.timeline.canUndo());
    ASSERT_TRUE(harness.timeline.canRedo());
    EXPECT_TRUE(harness.chatTexts().empty()); // streamed text said it all

    harness.timeline.redo();
    EXPECT_EQ(harness.repository->load().textClips().size(), 1u);
}

// Of the two exports, only the first format reaches the service. The save request points at the
// fake service's output path. With the summary asked for and no edits, the chat says "No changes
// made."
TEST_F(InstructionCommandProcessorTest, ExportsOnceInTheFirstFormatAndOffersTheFile) {
    process({EditCommand::Export{ExportFormat::mp4}, EditCommand::Export{ExportFormat::mov}}, true);
    EXPECT_EQ(harness.exportService->formats, std::vector<ExportFormat>{ExportFormat::mp4});
    // The service's progress report came and went; none shows after the end.
    settle();
    EXPECT_EQ(harness.exportCoordinator.exportProgress(), std::nullopt);
    ASSERT_TRUE(harness.exportCoordinator.exportSaveRequest());
    EXPECT_EQ(*harness.exportCoordinator.exportSaveRequest(),
              (ExportSaveRequest{"/tmp/export/out.mp4", "out.mp4", "/home/user/Movies"}));
    EXPECT_EQ(harness.chatTexts(), std::vector<std::string>{"No changes made."});
}

TEST_F(InstructionCommandProcessorTest, MetaCommandsRunInOrderAndAFailedReportDoesNotStopTheRest) {
    FeatureRequest feature{Uuid::random(), "Dark mode", "Night editing", "…", {}};
    process({EditCommand::ShowTutorial{}, EditCommand::ReportBug{bugReport()},
             EditCommand::ShowTutorial{}, EditCommand::RequestFeature{feature}},
            true, "", callbacks(/*reportsFail=*/true));
    // Two ShowTutorial commands in one reply give one tutorial. The failed bug report is followed
    // by the feature request, whose notice comes after the failure's.
    EXPECT_EQ(tutorials, 1);
    EXPECT_EQ(sent, (std::vector<std::string>{"Crash on export", "Dark mode"}));
    EXPECT_EQ(
        harness.chatTexts(),
        (std::vector<std::string>{"No changes made.", "Failed to save report. Please try again.",
                                  "Report saved. Thank you for your feedback!"}));
    EXPECT_EQ(harness.logger->messages(),
              std::vector<std::string>{"[Support] Failed to save support report"});
    EXPECT_TRUE(harness.chat.errorMessageIds().empty()); // report notices are not retryable

    // The assistant's own words stand in for the command summary.
    process({addText(1)}, true, "Added a title.", callbacks());
    EXPECT_EQ(harness.chatTexts().back(), "Added a title.");
}

// The move of an unknown clip fails the batch. The title added before it is not kept, and the
// undo, report and export after it do not run.
TEST_F(InstructionCommandProcessorTest, AFailedBatchChangesNothingAndOffersARetry) {
    process({addText(1)}, false);
    const std::string before = harness.storedProject();
    const Uuid missing = Uuid::random();

    process({addText(3), EditCommand::Move{missing, 1, std::nullopt}, EditCommand::Undo{},
             EditCommand::ReportBug{bugReport()}, EditCommand::Export{ExportFormat::mov}},
            true, "", callbacks());
    EXPECT_EQ(harness.storedProject(), before);
    // What can be undone is still the first call's title.
    EXPECT_TRUE(harness.timeline.canUndo()); // the undo of the same reply did not run
    EXPECT_FALSE(harness.timeline.canRedo());
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(harness.exportService->formats.empty());
    ASSERT_EQ(harness.chat.messages().size(), 1u);
    const ChatMessage& notice = harness.chat.messages()[0];
    EXPECT_EQ(notice.content(), EditError::clipNotFound(missing).userMessage());
    EXPECT_TRUE(harness.chat.errorMessageIds().contains(notice.id));
    EXPECT_EQ(harness.chat.retryableInstructions().at(notice.id), "  do it  ");
    ASSERT_EQ(harness.logger->messages().size(), 1u);
    // Format of the log line: prefix, error type, an em dash, then the error's text.
    EXPECT_EQ(harness.logger->messages()[0],
              "[Instruction] Command execution failed: vexel::EditError — " +
                  std::string(EditError::clipNotFound(missing).what()));
}

TEST_F(InstructionCommandProcessorTest, ExportFailuresAreWordedAndACancelledExportIsNoError) {
    struct Case {
        std::exception_ptr failure;
        std::string message;
    };
    // Writer failures are worded by their error code. No space on the device gets the same text as
    // no code at all. An error that is not an ExportError gets the general edit failure text.
    const std::vector<Case> cases{
        {std::make_exception_ptr(ExportError::readerFailed(3)),
         "Failed to read the video. The file may be corrupted or use an unsupported codec."},
        {std::make_exception_ptr(ExportError::writerFailed("disk full")),
         "Export failed. Check disk space and try a different format."},
        {std::make_exception_ptr(ExportError::writerFailed(
             "full", std::make_error_code(std::errc::no_space_on_device))),
         "Export failed. Check disk space and try a different format."},
        {std::make_exception_ptr(
             ExportError::writerFailed("big", std::make_error_code(std::errc::file_too_large))),
         "Export failed: the file is too large for that disk."},
        {std::make_exception_ptr(ExportError::writerFailed(
             "gone", std::make_error_code(std::errc::no_such_file_or_directory))),
         "Export failed: the folder the video was being written to was removed."},
        {std::make_exception_ptr(ExportError::exportFailed("?")),
         "Export failed. Please try again."},
        {std::make_exception_ptr(std::runtime_error("codec")),
         "Failed to apply changes. Please try a different approach."},
    };
    // The tutorial after each export never runs, so a failed export ends the rest of the reply.
    // Each failure is retryable with the instruction as given.
    for (const Case& c : cases) {
        harness.exportService->failure = c.failure;
        process({EditCommand::Export{ExportFormat::mov}, EditCommand::ShowTutorial{}}, false, "",
                callbacks());
        EXPECT_EQ(harness.chatTexts().back(), c.message);
        EXPECT_EQ(harness.chat.retryableInstructions().at(harness.chat.messages().back().id),
                  "  do it  ");
        EXPECT_EQ(harness.exportCoordinator.exportProgress(), std::nullopt);
        EXPECT_FALSE(harness.exportCoordinator.exportSaveRequest());
    }
    EXPECT_EQ(tutorials, 0);
    // One log line for each failure case.
    EXPECT_EQ(harness.logger->countStartingWith("[Instruction] Command execution failed: "),
              cases.size());

    // Stopped while exporting: a plain notice, nothing logged.
    std::stop_source stop;
    harness.exportService->failure = nullptr;
    // The export is stopped while it runs: the token is set and a CancellationError is thrown.
    // This gives a plain "Cancelled.", no error mark, no new log line and no progress left
    // showing.
    harness.exportService->duringExport = [&] {
        stop.request_stop();
        throw CancellationError();
    };
    process({EditCommand::Export{ExportFormat::mp4}}, false, "", callbacks(), stop.get_token());
    EXPECT_EQ(harness.chatTexts().back(), "Cancelled.");
    EXPECT_FALSE(harness.chat.errorMessageIds().contains(harness.chat.messages().back().id));
    EXPECT_EQ(harness.logger->messages().size(), cases.size());
    EXPECT_EQ(harness.exportCoordinator.exportProgress(), std::nullopt);
}
