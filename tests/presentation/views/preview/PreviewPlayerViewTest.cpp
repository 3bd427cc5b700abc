/*
 * Tests the preview pane by loading projects through a preview harness and checking which child
 * widgets show, where the transport capsule sits, what its buttons seek to, and where keyboard
 * focus lands after clicks. The fixture writes a 300-frame movie into the harness folder and
 * builds one PreviewPlayerView over the harness's preview view model, an editing harness's
 * timeline, tutorial state and icons. Members are built in declaration order: clip_ needs
 * harness.folder, and view is built last because it holds references to the members before it.
 * Tests change what shows only through harness.load and tutorial.setCurrentStep, and check the
 * view after each.
 */
#include "presentation/views/preview/PreviewPlayerView.h"

#include "data/composition/TestProjects.h"
#include "presentation/support/ConversationHarness.h"
#include "presentation/support/PreviewHarness.h"
#include "presentation/views/kit/TactileButton.h"
#include "presentation/views/preview/PreviewEmptyState.h"
#include "presentation/views/preview/PreviewOverlayWidget.h"
#include "presentation/views/preview/TransportBar.h"
#include "presentation/views/preview/VideoSurface.h"
#include "support/WaitForWindow.h"
#include "support/media/MovieMaker.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace vexel;
using vexel::testing::clipOf;
using vexel::testing::projectOf;
using vexel::testing::trackOf;

namespace {

class PreviewPlayerViewTest : public ::testing::Test {
protected:
    PreviewPlayerViewTest() {
        // Runs in the constructor body, after every member including view is built, so the movie
        // exists before any test loads a project that points at it.
        vexel::testing::writeTestMovie(clip_, {.frameCount = 300, .maxKeyFrameInterval = 30});
    }

    // One video clip of the whole 10 s file.
    Project tenSeconds() const {
        // The clip spans 0 to 10, which is the end the seek cases expect from "Seek to end".
        return projectOf({trackOf(TrackType::video, {clipOf(TrackType::video, 0, 10, clip_)})});
    }

    // Finds a capsule button by accessible name, which changes with state ("Play" becomes
    // "Pause"). On no match it records a non-fatal failure and returns nullptr, so a caller that
    // dereferences the result must first be sure the name exists, as the Pause check does with
    // ASSERT_NE.
    TactileButton* button(const QString& name) const {
        for (auto* candidate : view.transportBar().findChildren<TactileButton*>()) {
            if (candidate->accessibleName() == name) {
                return candidate;
            }
        }
        ADD_FAILURE() << "no button " << name.toStdString();
        return nullptr;
    }

    test::PreviewHarness harness;
    std::filesystem::path clip_ = harness.folder / "clip.mp4";
    // The editing timeline starts empty with 3600; the seek cases show that "Seek to end" stops at
    // the loaded content's 10, not at this value.
    test::ConversationHarness editing{Project({}, 3600)};
    TutorialState tutorial;
    IconRegistry icons{harness.logger};
    PreviewPlayerView view{harness.preview, editing.timeline, tutorial, icons};
};

// Collects the text of every label under the widget in findChildren order, skipping labels with no
// text.
std::vector<QString> labelTexts(const QWidget& widget) {
    std::vector<QString> texts;
    for (const QLabel* label : widget.findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            texts.push_back(label->text());
        }
    }
    return texts;
}

} // namespace

TEST_F(PreviewPlayerViewTest, ShowsAnInvitationWithoutContentAndTheCapsuleOnlyOutsideTheTutorial) {
    view.resize(800, 450);
    view.show();
    // Nothing to play: the invitation, without a capsule, tutorial or not.
    EXPECT_TRUE(view.emptyState().isVisible());
    EXPECT_FALSE(view.surface().isVisible());
    EXPECT_FALSE(view.transportBar().isVisible());
    EXPECT_EQ(labelTexts(view.emptyState()),
              (std::vector<QString>{"Drop media files to preview",
                                    "Drag video, audio, or image files here to get started"}));

    harness.load(tenSeconds());
    EXPECT_FALSE(view.emptyState().isVisible());
    EXPECT_TRUE(view.surface().isVisible());
    EXPECT_TRUE(view.overlay().isVisible());
    // The overlay sits exactly on top of the video surface.
    EXPECT_EQ(view.overlay().geometry(), view.surface().geometry());
    ASSERT_TRUE(view.transportBar().isVisible());
    const QRect bar = view.transportBar().geometry();
    // QRect::bottom() is top + height - 1, so bottom() + 1 is the capsule's lower edge, which sits
    // capsuleInset above the view's 450-pixel bottom.
    EXPECT_EQ(bar.left(), PreviewPlayerView::capsuleInset);
    EXPECT_EQ(bar.bottom() + 1, 450 - PreviewPlayerView::capsuleInset);

    // Any tutorial step hides the capsule but leaves the picture showing; clearing the step brings
    // the capsule back.
    tutorial.setCurrentStep(TutorialStep::welcome);
    EXPECT_FALSE(view.transportBar().isVisible());
    EXPECT_TRUE(view.surface().isVisible());
    tutorial.setCurrentStep(std::nullopt);
    EXPECT_TRUE(view.transportBar().isVisible());

    // A project with nothing to play empties the preview again.
    harness.load(projectOf({}));
    EXPECT_TRUE(view.emptyState().isVisible());
    EXPECT_FALSE(view.transportBar().isVisible());
}

TEST_F(PreviewPlayerViewTest, TheCapsuleSeeksWithinTheContentAndFollowsThePlayState) {
    view.resize(800, 450);
    view.show();
    // Before any content loads the buttons are disabled.
    EXPECT_FALSE(button("Seek to start")->isEnabled());
    harness.load(tenSeconds());
    for (const char* name : {"Seek to start", "Skip back 10 seconds", "Play",
                             "Skip forward 10 seconds", "Seek to end"}) {
        EXPECT_TRUE(button(name)->isEnabled()) << name;
    }
    PreviewViewModel& preview = harness.preview;

    struct Case {
        const char* button;
        double from;
        double to;
        const char* shown;
    };
    // Skip back from 4 stops at 0 instead of -6, while skip forward from 4 goes to 14 and shows
    // "0:14", past the content's 10-second end.
    const Case cases[] = {
        {"Skip back 10 seconds", 4, 0, "0:00"},
        {"Skip forward 10 seconds", 4, 14, "0:14"},
        // The end of what plays, not of the longest project there could be.
        {"Seek to end", 4, 10, "0:10"},
        {"Seek to start", 7.5, 0, "0:00"},
    };
    for (const Case& c : cases) {
        preview.seek(c.from);
        QTest::mouseClick(button(c.button), Qt::LeftButton);
        // Both the view model's time and the capsule's m:ss text are checked after each click.
        EXPECT_DOUBLE_EQ(preview.currentTime(), c.to) << c.button;
        EXPECT_EQ(view.transportBar().timeText(), c.shown) << c.button;
    }

    // The button says what a click does, as the player's state says.
    QTest::mouseClick(button("Play"), Qt::LeftButton);
    // Playback starts asynchronously, so events are pumped until the view model reports playing
    // before the button's name is checked.
    ASSERT_TRUE(vexel::testing::runEventsUntil([&] { return preview.isPlaying(); }));
    ASSERT_NE(button("Pause"), nullptr);
    QTest::mouseClick(button("Pause"), Qt::LeftButton);
    EXPECT_FALSE(preview.isPlaying());
    EXPECT_NE(button("Play"), nullptr);
}

TEST_F(PreviewPlayerViewTest, AClickOnThePictureTakesTheKeyboardAndOneOnTheCapsuleLeavesIt) {
    // A window with a line edit above the pane, so focus can start outside the preview.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    layout->addWidget(field);
    auto* pane =
        new PreviewPlayerView(harness.preview, editing.timeline, tutorial, icons, {}, &window);
    layout->addWidget(pane);
    window.resize(800, 600);
    window.show();
    window.activateWindow();
    // Focus only moves inside an active window, so the test waits for activation before giving the
    // field focus.
    ASSERT_TRUE(vexel::testing::waitForWindowActive(&window));
    harness.load(tenSeconds());
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());

    // The picture takes the keys from a field, so that the project's keys
    // reach the project; the capsule's buttons leave them where they are.
    QTest::mouseClick(&pane->surface(), Qt::LeftButton, {}, pane->surface().rect().center());
    EXPECT_FALSE(field->hasFocus());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // Focus may land on any widget inside the pane, not only on the surface itself.
    EXPECT_TRUE(pane->isAncestorOf(QApplication::focusWidget()));
    field->setFocus();
    auto buttons = pane->transportBar().findChildren<TactileButton*>();
    ASSERT_FALSE(buttons.isEmpty());
    // The last button found under the capsule; the time check below shows it seeks to the end.
    QTest::mouseClick(buttons.back(), Qt::LeftButton);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_DOUBLE_EQ(harness.preview.currentTime(), 10) << "the last button seeks to the end";
}
