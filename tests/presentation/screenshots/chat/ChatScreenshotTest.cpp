// The chat column at its named states, drawn on a real X server.

#include "presentation/views/chat/InstructionInputView.h"

#include "data/media/FileStager.h"
#include "domain/entities/ModelFixtures.h"
#include "presentation/support/ChatBar.h"
#include "presentation/support/Screenshot.h"
#include "presentation/views/chat/ChatBubble.h"
#include "presentation/views/chat/ChatHistoryView.h"
#include "presentation/views/chat/SendButton.h"
#include "support/AnthropicEvents.h"
#include "support/WaitForWindow.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace vexel;
using namespace vexel::test;
using namespace vexel::test::anthropic;
using vexel::testing::makeClip;
using vexel::testing::makeTrack;

namespace {

// The clip is made once, so the project's track and the selection in Conversation use the same id.
const Clip intro = makeClip(0, 5, TrackType::video, "Intro");

struct ChatScreenshotTest : ::testing::Test {
    ChatBar bar{Project{{makeTrack(TrackType::video, "Video 1", {intro})}, 3600}};
    IconRegistry icons{bar.harness.logger};
    // Members are built in declaration order, so `bar` and `icons` exist before the view that
    // takes them.
    InstructionInputView view{bar.viewModel, icons};

    // Each test starts with the view shown at 320 x 640. EXPECT is used because gtest's ASSERT
    // cannot be used in a constructor.
    ChatScreenshotTest() {
        view.resize(320, 640);
        view.show();
        EXPECT_TRUE(vexel::testing::waitForWindowExposed(view));
    }

    // Appends straight to the history, so no request reaches the loopback server.
    void user(const std::string& text) {
        bar.viewModel.chatHistory().appendMessage(
            ChatMessage::make(ChatMessage::Role::user, {ChatMessage::Text{text}}));
    }
    void assistant(const std::string& text) {
        bar.viewModel.chatHistory().appendAssistantMessage(text);
    }
    // Settles twice, with deferred deletions run in between.
    void settleView() {
        settle();
        // Bubbles replaced in place go on the next loop turn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
    }
};

} // namespace

TEST_F(ChatScreenshotTest, Conversation) {
    user("Trim the intro to 5 seconds");
    assistant("Trimmed Intro to 5 seconds.");
    user("Add a fade in and make the title yellow");
    assistant("Added a 0.5 s fade-in to Intro.\nChanged the title's colour to yellow.");
    // Adds an error entry between the assistant's replies, so one bubble of each kind appears in
    // the picture.
    bar.viewModel.chatHistory().appendErrorMessage(
        "Request limit reached. Please try again shortly.", "Split the intro");
    // The path has no spaces, so the bubble must lay out one long unbroken word.
    assistant("Exported video to /home/user/Movies/summer-holiday-in-the-mountains-final-cut.mp4");
    bar.harness.timeline.selectClip(intro.id);
    bar.viewModel.setInstructionText("Split the intro at 2 seconds");
    settleView();
    const QImage shot = saveScreenshot(view, "chat-conversation.png");
    // Six bubbles: two user messages, three assistant messages and the error.
    EXPECT_EQ(view.historyView()->bubbles().size(), 6u);
    // The user's bubble is drawn in the accent colour near the right edge.
    ChatBubble* first = view.historyView()->bubbles().front();
    // The point is 6 pixels inside the first bubble's right edge, at half its height, mapped into
    // the view's coordinates.
    const QPoint inside = first->mapTo(&view, QPoint(first->width() - 6, first->height() / 2));
    // The point is scaled by the image's device pixel ratio because the screenshot is stored in
    // device pixels.
    EXPECT_EQ(shot.pixelColor(inside * shot.devicePixelRatio()), QColor(0x00, 0x61, 0xFF));
}

TEST_F(ChatScreenshotTest, BusyWhileExporting) {
    user("Export the video");
    // The scripted stream sends the start and the text "Exporting", then holds at gate "done", so
    // the request stays in flight while the picture is taken.
    bar.server.enqueue(ScriptedResponse::eventStream()
                           .write(messageStart() + textStart(0) + textDelta(0, "Exporting"))
                           .waitForGate("done"));
    bar.viewModel.setInstructionText("Export the video as a movie");
    bar.viewModel.startSubmit();
    // Waits, woken by events, until a third bubble shows after the submit.
    bar.runUntil([&] { return view.historyView()->bubbles().size() == 3; });
    bar.viewModel.exportCoordinator().setExportProgress(
        ExportProgress{ExportProgress::Phase::transferring, 0.4});
    settleView();
    saveScreenshot(view, "chat-busy-export.png");
    EXPECT_TRUE(view.busyCluster()->isVisible());
    // Cancels first, then opens the gate so the held response can end. waitUntilIdle then waits
    // for the task, so nothing keeps running after the test.
    bar.viewModel.cancel();
    bar.server.openGate("done");
    bar.waitUntilIdle();
}

TEST_F(ChatScreenshotTest, TutorialPulse) {
    TutorialState state;
    TutorialOrchestrator orchestrator(state, bar.viewModel.chatHistory(), bar.harness.timeline,
                                      std::make_shared<FileStager>(), ResourceBundle({}),
                                      bar.harness.logger);
    bar.viewModel.setTutorialOrchestrator(&orchestrator);
    state.setCurrentStep(TutorialStep::splitChat);
    // Types the step's own prefill text, as the tutorial expects for this step.
    bar.viewModel.setInstructionText(*orchestrator.config(TutorialStep::splitChat).prefillText);
    settleView();
    saveScreenshot(view, "chat-tutorial-pulse.png");
    EXPECT_TRUE(view.sendButton()->isHighlighted());
    EXPECT_TRUE(view.historyView()->isShowingSuggestions());
}
