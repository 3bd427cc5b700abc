/*
 * Tests MainView's layout and wiring over real timeline, chat and preview view models: a ChatBar
 * supplies the timeline, chat view model, settings, logger, fake clock and error banner over a
 * one-clip project, and RecordingPreview records each project the preview builds. open() builds
 * the view from these and waits until it is exposed, so every test calls it first. Tests check
 * pane geometry at two window sizes and under divider drags, where the error banner sits in the
 * timeline pane, that a timeline edit starts one preview rebuild after time passes on the fake
 * clock, tutorial startup, and how preview pane actions reach the timeline.
 */
#include "presentation/views/shell/MainView.h"

#include "domain/entities/ModelFixtures.h"
#include "presentation/support/ChatBar.h"
#include "presentation/support/RecordingPreview.h"
#include "presentation/views/banner/ErrorBannerView.h"
#include "presentation/views/chat/InstructionInputView.h"
#include "presentation/views/preview/PreviewEmptyState.h"
#include "presentation/views/preview/PreviewPlayerView.h"
#include "presentation/views/timeline/TimelineContentView.h"
#include "presentation/views/timeline/TimelinePanel.h"
#include "support/RunEventsUntil.h"
#include "support/WaitForWindow.h"

#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace vexel;
using namespace vexel::test;
using namespace std::chrono_literals;
using vexel::testing::makeClip;
using vexel::testing::makeTrack;

namespace {

// A five-second video clip at 0, in the fixture's project, that tests move and select by its id.
const Clip intro = makeClip(0, 5, TrackType::video, "Intro");

// The window's content over the real timeline, chat and preview view models.
struct MainViewTest : ::testing::Test {
    ChatBar bar{Project{{makeTrack(TrackType::video, "Video 1", {intro})}, 3600}};
    RecordingPreview preview;
    TutorialState tutorial;
    std::unique_ptr<MainView> view;

    // Replaces any earlier view, so a test can reset and reopen it over the same fixture state.
    void open(QSize size) {
        view = std::make_unique<MainView>(MainView::Context{
            bar.harness.timeline, preview.preview, bar.viewModel, tutorial, bar.settings,
            bar.harness.logger, bar.harness.time, bar.harness.time->sleepAction()});
        view->resize(size);
        view->show();
        // An ASSERT inside a void helper only returns from the helper; the test itself goes on.
        ASSERT_TRUE(vexel::testing::waitForWindowExposed(view.get()));
    }

    // Drags the divider between chat and preview by `dx`.
    void dragDivider(int dx) {
        // QSplitter never shows handle 0, so handle 1 is the divider between the first two panes.
        QSplitterHandle* handle = view->topSplitter().handle(1);
        const QPoint middle = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, middle);
        QTest::mouseMove(handle, middle + QPoint(dx, 0));
        // Press, move and release at the same offset, so the splitter sees a full drag of dx.
        QTest::mouseRelease(handle, Qt::LeftButton, {}, middle + QPoint(dx, 0));
    }
};

} // namespace

TEST_F(MainViewTest, TheTopRowTakesItsShareAndTheDividerKeepsItsLimits) {
    open({800, 600});
    EXPECT_EQ(view->minimumSize(), QSize(800, 600));
    // The top row takes 370 of 600 pixels and 618 of 1000, about 0.618 of the height, and the
    // timeline gets the rest.
    EXPECT_EQ(view->topSplitter().geometry(), QRect(0, 0, 800, 370));
    EXPECT_EQ(view->timelinePane().geometry(), QRect(0, 370, 800, 230));
    const PaneLayout& panes = view->paneLayout();
    EXPECT_EQ(panes.chat, QRect(0, 0, 280, 370));
    EXPECT_EQ(panes.preview.left(), view->previewPane().x());
    // QRect::right() is left + width - 1, so 799 means the preview reaches the 800-pixel window's
    // edge.
    EXPECT_EQ(panes.preview.right(), 799);
    EXPECT_EQ(panes.timeline, QRect(0, 370, 800, 230));
    // The input bar's top is its height above the top row's 370-pixel bottom.
    EXPECT_EQ(panes.inputBarMinY, 370 - view->chatColumn().inputBarHeight());
    EXPECT_GT(view->chatColumn().inputBarHeight(), 30);

    // Resizing must emit paneLayoutChanged at least once, so listeners see the new pane
    // rectangles.
    QSignalSpy changed(view.get(), &MainView::paneLayoutChanged);
    view->resize(1200, 1000);
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(view->topSplitter().height(), 618);
    EXPECT_EQ(view->timelinePane().geometry(), QRect(0, 618, 1200, 382));
    EXPECT_EQ(view->paneLayout().chat.width(), 280); // a wider window widens the preview
    EXPECT_EQ(view->paneLayout().preview.right(), 1199);
    EXPECT_EQ(PaneLayout::topHeight(1000), 618);
    EXPECT_EQ(PaneLayout::topHeight(600), 370);

    // The divider stops at the chat's limits, and the layout follows it.
    dragDivider(-300);
    // Starting at 280, a drag of -300 would give -20 but stops at the chat's 200 minimum; the next
    // drag of 500 stops at its 400 maximum.
    EXPECT_EQ(view->chatColumn().width(), 200);
    EXPECT_EQ(view->paneLayout().chat.width(), 200);
    dragDivider(500);
    EXPECT_EQ(view->chatColumn().width(), 400);
    EXPECT_EQ(view->paneLayout().preview.left(), view->previewPane().x());
    EXPECT_EQ(view->previewPane().minimumWidth(), 300);
    // Shrinking back to 800 keeps the preview at its 300 minimum and the chat at or under 400.
    view->resize(800, 600);
    EXPECT_GE(view->previewPane().width(), 300);
    EXPECT_LE(view->chatColumn().width(), 400);
}

TEST_F(MainViewTest, TheBannerHeadsTheTimelineAndEditsReachThePreview) {
    open({1200, 800});
    auto* banner = view->timelinePane().findChild<ErrorBannerView*>();
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isHidden());
    bar.harness.banner.pushError(
        AppError::make(ErrorCategory::validation, "Failed to move clip", bar.harness.time->now()));
    // The banner shows only after queued events run.
    settle();
    EXPECT_TRUE(banner->isVisible());
    // A row of the timeline, under its header.
    auto* panel = dynamic_cast<TimelinePanel*>(&view->timelinePane());
    ASSERT_NE(panel, nullptr);
    // The banner sits between the timeline's action row and its content.
    EXPECT_GE(banner->y(), panel->actionRow()->geometry().bottom());
    EXPECT_LT(banner->y(), panel->content()->y());

    // Counts rebuilds started in the preview, one per loadingTaskChanged signal.
    QSignalSpy loads(&preview.preview, &PreviewViewModel::loadingTaskChanged);
    awaitTask(bar.harness.timeline.moveClip(intro.id, 2));
    settle();
    // The rebuild waits on the fake clock; 200 ms is enough for exactly one to start.
    bar.harness.time->advance(200ms);
    ASSERT_EQ(loads.count(), 1);
    awaitTask(preview.preview.loadingTask()->finished());
    // The preview's last built project matches the timeline's project after the move.
    EXPECT_EQ(preview.builtProjects().back(), bar.harness.timeline.project());

    // Closing the window drops a rebuild that still waits.
    awaitTask(bar.harness.timeline.moveClip(intro.id, 3));
    settle();
    view->close();
    settle();
    bar.harness.time->advance(1s);
    // After the close, a full second on the fake clock starts no second rebuild.
    EXPECT_EQ(loads.count(), 1);
}

TEST_F(MainViewTest, AFirstRunOffersTheTutorialAndAFinishedOneDoesNot) {
    open({1200, 800});
    // A first open starts the tutorial at its welcome step.
    EXPECT_EQ(tutorial.currentStep(), TutorialStep::welcome);
    view->tutorialHooks().skip();
    // Destroys the view so the next open builds a new one over the same tutorial state and
    // settings.
    view.reset();

    open({1200, 800});
    EXPECT_EQ(tutorial.currentStep(), std::nullopt);
    // A newly built view starts with an empty waveform cache.
    EXPECT_EQ(view->waveformCache().count(), 0u);
}

TEST_F(MainViewTest, ThePreviewPaneReportsItsEditsToTheTimeline) {
    open({1200, 800});
    auto* pane = dynamic_cast<PreviewPlayerView*>(&view->previewPane());
    ASSERT_NE(pane, nullptr);
    // Nothing plays yet: the invitation to drop media.
    EXPECT_TRUE(pane->emptyState().isVisible());
    // The pane's actions are set by MainView; a missing one would stop the test here.
    ASSERT_TRUE(pane->actions().onSelectText);
    pane->actions().onSelectText(intro.id);
    EXPECT_EQ(bar.harness.timeline.selectedClipId(), intro.id);
    pane->actions().onSelectText(std::nullopt);
    EXPECT_EQ(bar.harness.timeline.selectedClipId(), std::nullopt);
    // A refused move shows its fixed text in the window's banner.
    pane->actions().onRepositionText(intro.id, 0.5, 0.5);
    // The refused move reaches the banner asynchronously, so events are pumped until an error
    // appears.
    ASSERT_TRUE(vexel::testing::runEventsUntil(
        [&] { return bar.harness.banner.currentError().has_value(); }));
    EXPECT_EQ(bar.harness.banner.currentError()->message, "Failed to reposition text");
}
