/*
 * Screenshot tests for the questions the shell asks: recovery after a crash, and saving before
 * quitting. Each starts the application with real message boxes and waits for the question to be
 * exposed. It checks the question's text, buttons, default button and placement, then saves a
 * picture. Finally it answers, then checks the project state and whether the window stays.
 */
#include "app/AppController.h"

#include "app/AppHarness.h"
#include "app/screenshots/ScreenGrab.h"
#include "support/WaitForWindow.h"

#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace vexel;
using namespace vexel::test;

namespace {

TEST(ShellScreenshotTest, TheRecoveryQuestionOverTheWindow) {
    AppHarness harness;
    // A first session adds a title and lets the debounce pass before crashing, leaving unsaved
    // work for the next start to find.
    harness.launch();
    harness.edit(addTitle(1));
    harness.passDebounce();
    harness.crash();

    // Real dialogs only for the second start, so the recovery question appears on screen.
    harness.scriptDialogs = false;
    AppController& app = harness.make();
    app.start();
    // Startup is not awaited here; it is awaited only after the question is answered.
    ASSERT_TRUE(vexel::testing::waitForWindowExposed(app.window()));
    QMessageBox* box = waitForQuestion();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Recover unsaved changes?"));
    EXPECT_EQ(box->informativeText(),
              QStringLiteral("A previous session was not saved. Would you like to recover your "
                             "work?"));
    EXPECT_EQ(buttonTexts(*box), (QStringList{"Discard", "Recover"}));
    EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()),
              buttonNamed(*box, QStringLiteral("Recover")));
    EXPECT_TRUE(app.window().frameGeometry().contains(box->frameGeometry().center()));
    saveScreen(app.window(), QStringLiteral("shell-recovery-question.png"));

    buttonNamed(*box, QStringLiteral("Recover"))->click();
    awaitTask(app.startup()->finished());
    // The recovered edit comes back as unsaved changes.
    EXPECT_TRUE(harness.graph().mainViewModel().isDirty());
}

TEST(ShellScreenshotTest, TheQuitQuestionOverTheWindow) {
    AppHarness harness;
    harness.scriptDialogs = false;
    AppController& app = harness.make();
    app.start();
    awaitTask(app.startup()->finished());
    ASSERT_TRUE(vexel::testing::waitForWindowExposed(app.window()));
    harness.edit(addTitle(1));

    // With an unsaved edit the close is refused while the question is asked.
    EXPECT_FALSE(app.window().close());
    QMessageBox* box = waitForQuestion();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Save changes before quitting?"));
    EXPECT_EQ(box->informativeText(),
              QStringLiteral("Your unsaved changes will be lost if you don't save them."));
    EXPECT_EQ(buttonTexts(*box), (QStringList{"Cancel", "Don't Save", "Save"}));
    EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()),
              buttonNamed(*box, QStringLiteral("Save")));
    saveScreen(app.window(), QStringLiteral("shell-quit-question.png"));

    // Escape answers Cancel, so the decision ends with quitting refused and the window still
    // shown.
    QTest::keyClick(box, Qt::Key_Escape);
    awaitTask(app.quitController().decision()->finished());
    EXPECT_FALSE(app.quitController().isQuitAllowed());
    EXPECT_TRUE(app.window().isVisible());
}

} // namespace
