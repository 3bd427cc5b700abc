/*
 * Screenshot tests for the main window's commands: the menus, the save and replace questions, the
 * filtered command palette and the settings dialog. ShownApp starts the application with real
 * dialogs and waits until startup has finished and the window is exposed. Each test then triggers
 * a WindowCommand action or opens a menu and waits for the dialog it brings up. It checks the
 * dialog's text, buttons and placement, saves a picture, and where it answers the dialog, checks
 * the project state afterwards.
 */
#include "presentation/views/shell/MainWindowCommands.h"

#include "app/AppHarness.h"
#include "app/screenshots/ScreenGrab.h"
#include "presentation/support/Screenshot.h"
#include "presentation/views/shell/CommandPaletteDialog.h"
#include "presentation/views/shell/PaletteList.h"
#include "presentation/views/shell/SettingsDialog.h"
#include "support/WaitForWindow.h"
#include "support/media/MovieMaker.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

using namespace vexel;
using namespace vexel::test;

namespace {

// The application with its own message boxes, its window on screen.
struct ShownApp {
    // `site`: the product's web site, for the settings' links.
    explicit ShownApp(std::optional<std::string> site = std::nullopt) {
        if (site) {
            // Only set when given, so every test but the settings one runs without this variable.
            harness.variables["VEXEL_SITE_URL"] = *site;
        }
        // Off, so the commands open real message boxes and panels that the test can find and
        // photograph.
        harness.scriptDialogs = false;
        // Not a first run: no tutorial over the window.
        harness.environment().openUserDefaults()->setValue("hasCompletedOnboarding", true);
        AppController& app = harness.make();
        app.start();
        // Startup is awaited before the exposure check, so the window is shown in its finished
        // state.
        awaitTask(app.startup()->finished());
        EXPECT_TRUE(vexel::testing::waitForWindowExposed(app.window()));
    }

    MainWindow& window() { return harness.app->window(); }

    AppHarness harness;
};

TEST(CommandsScreenshotTest, TheFileAndToolsMenusOpenFromTheMenuBar) {
    ShownApp shown;
    QMenuBar& bar = *shown.window().menuBar();
    // Menu-bar positions 0 and 2, each paired with the picture file it is saved to.
    for (const auto& [index, name] : {std::pair{0, QStringLiteral("menu-file.png")},
                                      std::pair{2, QStringLiteral("menu-tools.png")}}) {
        QAction* title = bar.actions().at(index);
        bar.setActiveAction(title);
        QMenu& menu = *title->menu();
        ASSERT_TRUE(vexel::testing::waitForWindowExposed(menu));
        // The menu drops from its title, over the window.
        EXPECT_EQ(menu.geometry().top(),
                  bar.mapToGlobal(bar.actionGeometry(title).bottomLeft()).y() + 1);
        saveScreen(shown.window(), name);
        menu.close();
        // Runs after each close, before the next title is made active.
        settle();
    }
}

TEST(CommandsScreenshotTest, NewProjectAsksBeforeUnsavedWorkIsLost) {
    ShownApp shown;
    shown.harness.edit(addTitle(1));
    shown.window().commands().action(WindowCommand::newProject).trigger();
    QMessageBox* box = waitForQuestion();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Save changes to the current project?"));
    // buttonTexts sorts, so this order is alphabetical, not the order the buttons are laid out in.
    EXPECT_EQ(buttonTexts(*box), (QStringList{"Cancel", "Don't Save", "Save"}));
    // The cast gives both sides the same pointer type, since defaultButton() returns a
    // QPushButton.
    EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()),
              buttonNamed(*box, QStringLiteral("Save")));
    saveScreen(shown.window(), QStringLiteral("dialog-save-changes.png"));

    // Escape on a box with a Cancel button answers Cancel, so the new project is abandoned and the
    // title clip and unsaved state remain.
    QTest::keyClick(box, Qt::Key_Escape);
    awaitTask(shown.window().commands().lastTask()->finished());
    EXPECT_EQ(shown.harness.graph().timelineViewModel().project().textClips().size(), 1u);
    EXPECT_TRUE(shown.harness.graph().mainViewModel().isDirty());
}

TEST(CommandsScreenshotTest, SavingOverAProjectAsksToReplaceIt) {
    ShownApp shown;
    const std::filesystem::path folder = shown.harness.root / "Holiday.vexel";
    shown.harness.edit(addTitle(1));
    // Saving first makes the folder exist and the project clean under that name, so accepting the
    // proposed name below collides with it.
    awaitTask(shown.harness.graph().mainViewModel().saveTo(folder));
    shown.window().commands().action(WindowCommand::saveProjectAs).trigger();
    QFileDialog* panel = waitForFilePanel(QStringLiteral("Save Project As"));
    ASSERT_NE(panel, nullptr);
    auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("Holiday.vexel"));
    QTest::keyClick(name, Qt::Key_Return);
    QMessageBox* box = waitForQuestion();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(
        box->text(),
        QStringLiteral("\u201cHoliday.vexel\u201d already exists. Do you want to replace it?"));
    EXPECT_EQ(buttonTexts(*box), (QStringList{"Cancel", "Replace"}));
    // The question is centred over the window, not elsewhere on the screen.
    EXPECT_TRUE(shown.window().frameGeometry().contains(box->frameGeometry().center()));
    saveScreen(shown.window(), QStringLiteral("dialog-replace-project.png"));

    QTest::keyClick(box, Qt::Key_Escape);
    awaitTask(shown.window().commands().lastTask()->finished());
    // Refusing to replace leaves the earlier save intact, so the project is still clean.
    EXPECT_FALSE(shown.harness.graph().mainViewModel().isDirty());
}

TEST(CommandsScreenshotTest, ThePaletteFilteredOverTheWindow) {
    ShownApp shown;
    for (const char* name : {"Tom & Jerry.mp4", "beach.mp4"}) {
        const std::filesystem::path file = shown.harness.root / name;
        vexel::testing::TestMovie movie;
        movie.frameCount = 15;
        vexel::testing::writeTestMovie(file, movie);
        TimelineViewModel& timeline = shown.harness.graph().timelineViewModel();
        // The clip count so far is the start time, so the two movies start at 0 and 1.
        const double start = double(timeline.project().videoClips().size());
        awaitTask(timeline.addClip(file, TrackType::video, start, name));
    }
    shown.harness.edit(addTitle(0));
    shown.window().commands().action(WindowCommand::toggleCommandPalette).trigger();
    CommandPaletteDialog* palette = shown.window().commands().palette();
    ASSERT_NE(palette, nullptr);
    ASSERT_TRUE(vexel::testing::waitForWindowExposed(*palette));
    QTest::keyClicks(&palette->searchField(), "tom");
    // The count after typing "tom" into the search field.
    EXPECT_EQ(palette->list().shownCount(), 14);
    // Over the window, in its middle.
    EXPECT_TRUE(shown.window().frameGeometry().contains(palette->frameGeometry().center()));
    saveScreen(shown.window(), QStringLiteral("palette-filtered.png"));
    QTest::keyClick(&palette->searchField(), Qt::Key_Escape);
}

TEST(CommandsScreenshotTest, TheSettingsWindow) {
    // A site is passed so the settings have a value for their links.
    ShownApp shown("https://vexel.example");
    shown.window().commands().action(WindowCommand::settings).trigger();
    SettingsDialog* settings = shown.window().commands().settingsDialog();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(vexel::testing::waitForWindowExposed(*settings));
    EXPECT_GE(settings->width(), 450);
    EXPECT_GE(settings->height(), 350);
    // Grabs only the dialog itself, not the window area as saveScreen does.
    saveScreenshot(*settings, QStringLiteral("settings.png"));
}

} // namespace
