// The window's file panels as the user meets them: Qt's own panel, answered by
// typing a name and Return, and the application's own message boxes.

#include "app/AppHarness.h"
#include "app/screenshots/ScreenGrab.h"
#include "data/persistence/ProjectPersistenceService.h"
#include "platform/media/Asset.h"
#include "presentation/support/Keyboard.h"
#include "presentation/views/banner/ErrorBannerView.h"
#include "presentation/views/shell/MainView.h"
#include "presentation/views/shell/MainWindowCommands.h"
#include "presentation/views/shell/SettingsDialog.h"
#include "presentation/views/timeline/TimelineActionBar.h"
#include "presentation/views/timeline/TimelinePanel.h"
#include "support/ClipPlayback.h"
#include "support/FileContents.h"
#include "support/ForeignSampleKinds.h"
#include "support/ForeignSamples.h"
#include "support/RunEventsUntil.h"
#include "support/media/MovieMaker.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

using namespace vexel;
using namespace vexel::test;
using vexel::testing::runEventsUntil;
using vexel::testing::ScopedEnvironment;

namespace {

// The application with its own panels and message boxes, its window shown,
// over a home folder of the test's own.
struct RealPanels {
    RealPanels() {
        std::filesystem::create_directories(root / "home");
        harness.launchWithOwnDialogs();
    }

    MainWindowCommands& commands() { return harness.app->window().commands(); }
    MainViewModel& document() { return harness.graph().mainViewModel(); }

    // Chooses the command as its menu item does; what it started goes on.
    void trigger(WindowCommand command) {
        commands().action(command).trigger();
        settle();
    }

    // Exports go to a folder of their own, and clip.mp4 is long enough to
    // be still rendering while the user answers what is up.
    std::filesystem::path exportsBesideALongClip() {
        const std::filesystem::path exports = root / "Exports";
        std::filesystem::create_directories(exports);
        harness.graph().userDefaults().setValue("exportDirectory",
                                                QFile::decodeName(exports.c_str()));
        vexel::testing::TestMovie movie;
        movie.frameCount = 450;
        vexel::testing::writeTestMovie(root / "clip.mp4", movie);
        return exports;
    }

    // Waits for what the last command started, answered to the end.
    void finish() {
        ASSERT_TRUE(commands().lastTask());
        awaitTask(commands().lastTask()->finished());
        settle();
    }

    vexel::testing::TemporaryFolder root;
    ScopedEnvironment home{"HOME", (root / "home").string()};
    ScopedEnvironment config{"XDG_CONFIG_HOME", (root / "config").string()};
    AppHarness harness;
};

QLineEdit& nameField(QFileDialog& panel) {
    auto* name = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    EXPECT_NE(name, nullptr);
    return *name;
}

// Enters `name` (none: keeps the proposed one) and presses Return.
void answer(QFileDialog& panel, const std::optional<std::filesystem::path>& name = {}) {
    QLineEdit& field = nameField(panel);
    field.setFocus();
    if (name) {
        // At once: typed key by key, the completer's list would take the Return.
        field.setText(QFile::decodeName(name->c_str()));
    }
    QTest::keyClick(&field, Qt::Key_Return);
    settle();
}

void click(QMessageBox& box, const QString& button) {
    QAbstractButton* found = buttonNamed(box, button);
    ASSERT_NE(found, nullptr) << button.toStdString();
    QTest::mouseClick(found, Qt::LeftButton);
    settle();
}

// Every "project.json" at or below `folder`, outside its "assets".
std::vector<std::filesystem::path> projectFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.path().filename() == ProjectPersistenceService::projectFileName) {
            found.push_back(entry.path());
        }
    }
    return found;
}

std::filesystem::path folderShown(const QFileDialog& panel) {
    return std::filesystem::path(QFile::encodeName(panel.directory().absolutePath()).toStdString());
}

TEST(FilePanelsTest, SaveAsOverAProjectAsksToReplaceItAndNeverNestsOne) {
    RealPanels shown;
    const std::filesystem::path projects = shown.root / "Projects";
    const std::filesystem::path holiday = projects / "Holiday.vexel";
    std::filesystem::create_directories(projects);
    shown.harness.edit(addTitle(0));

    // A new name: the folder is made and holds the project.
    shown.trigger(WindowCommand::saveProjectAs);
    QFileDialog* panel = waitForFilePanel(QStringLiteral("Save Project As"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(nameField(*panel).text(), QStringLiteral("Untitled.vexel"));
    // Never saved: at home, not in the folder the program runs in.
    EXPECT_EQ(folderShown(*panel), shown.root / "home");
    answer(*panel, holiday);
    shown.finish();
    EXPECT_EQ(projectFiles(projects), std::vector{holiday / "project.json"});
    EXPECT_EQ(shown.document().currentProjectURL(), holiday);
    EXPECT_FALSE(shown.document().isDirty());

    // Its own name again, as proposed: Qt's panel would open the folder;
    // here it asks, and Cancel writes nothing.
    shown.harness.edit(addTitle(3));
    const std::string before = readFile(holiday / "project.json");
    shown.trigger(WindowCommand::saveProjectAs);
    panel = waitForFilePanel(QStringLiteral("Save Project As"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(nameField(*panel).text(), QStringLiteral("Holiday.vexel"));
    EXPECT_EQ(folderShown(*panel), projects);
    answer(*panel);
    QMessageBox* question = waitForQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(
        question->text(),
        QStringLiteral("\u201cHoliday.vexel\u201d already exists. Do you want to replace it?"));
    EXPECT_EQ(buttonTexts(*question), (QStringList{"Cancel", "Replace"}));
    // Return alone never replaces.
    EXPECT_EQ(static_cast<QAbstractButton*>(question->defaultButton()),
              buttonNamed(*question, QStringLiteral("Cancel")));
    click(*question, QStringLiteral("Cancel"));
    shown.finish();
    EXPECT_EQ(readFile(holiday / "project.json"), before);
    EXPECT_TRUE(shown.document().isDirty());

    // Replace: saved over, at the folder's top and nowhere inside it.
    shown.trigger(WindowCommand::saveProjectAs);
    panel = waitForFilePanel(QStringLiteral("Save Project As"));
    ASSERT_NE(panel, nullptr);
    answer(*panel);
    question = waitForQuestion();
    ASSERT_NE(question, nullptr);
    click(*question, QStringLiteral("Replace"));
    shown.finish();
    EXPECT_EQ(projectFiles(projects), std::vector{holiday / "project.json"});
    EXPECT_EQ(ProjectPersistenceService().load(holiday).textClips().size(), 2u);
    EXPECT_FALSE(shown.document().isDirty());

    // Save after Save As writes the same folder, with no panel and no question.
    shown.harness.edit(addTitle(6));
    shown.trigger(WindowCommand::saveProject);
    shown.finish();
    EXPECT_EQ(projectFiles(projects), std::vector{holiday / "project.json"});
    EXPECT_EQ(ProjectPersistenceService().load(holiday).textClips().size(), 3u);
    EXPECT_FALSE(shown.document().isDirty());
    EXPECT_TRUE(shown.harness.errors().empty());
}

// Names as the user types them into the panel's field: "a.webm" "b.flac".
QString quotedNames(const std::vector<std::filesystem::path>& files) {
    QStringList names;
    for (const std::filesystem::path& file : files) {
        names.push_back(u'"' + QFile::decodeName(file.filename().c_str()) + u'"');
    }
    return names.join(u' ');
}

// Opens Add Files, which opens at home, and chooses `files` there by name.
// (A folder typed first leaves the row it passed selected, and Qt's panel
// then drops that file from the names typed after.)
void addThroughPanel(RealPanels& shown, const std::vector<std::filesystem::path>& files) {
    shown.trigger(WindowCommand::openFilePicker);
    QFileDialog* panel = waitForFilePanel(QStringLiteral("Add Files"));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(folderShown(*panel), files.front().parent_path());
    answer(*panel, quotedNames(files).toStdString());
    shown.finish();
}

TEST(FilePanelsTest, AddFilesTakesWhatTheDropTakesAndNamesEveryFileItCannotUse) {
    using vexel::testing::BrokenSample;
    RealPanels shown;
    const std::filesystem::path media = shown.root / "home";
    const auto& usable = vexel::testing::foreignSampleKinds();
    std::vector<std::filesystem::path> files;
    std::vector<std::pair<std::string, TrackType>> expected;
    for (const auto& [sample, type] : usable) {
        files.push_back(writeSample(media, sample));
        expected.emplace_back(vexel::testing::sampleName(sample), type);
    }
    addThroughPanel(shown, files);

    const Project project = shown.harness.graph().timelineViewModel().project();
    std::vector<std::pair<std::string, TrackType>> added;
    for (const Track& track : project.tracks) {
        for (const Clip& clip : track.clips) {
            EXPECT_EQ(clip.trackType, track.type) << clip.assetName;
            // Each sample holds a second; a still takes the editor's length.
            if (clip.trackType != TrackType::image) {
                EXPECT_NEAR(clip.timeRange.duration, 1.0, 0.05) << clip.assetName;
            } else {
                EXPECT_GT(clip.timeRange.duration, 0) << clip.assetName;
            }
            EXPECT_TRUE(clip.trackType == TrackType::audio
                            ? vexel::testing::soundsAloud(project, clip)
                            : vexel::testing::showsItsPicture(project, clip))
                << clip.assetName << " does not play";
            added.emplace_back(clip.assetName, clip.trackType);
        }
    }
    std::sort(added.begin(), added.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(added, expected);
    EXPECT_TRUE(shown.harness.graph().errorBannerViewModel().errorHistory().empty());

    // Each refused file named on the banner, in the order chosen, with why.
    addThroughPanel(shown, {writeSample(media, BrokenSample::truncatedMp4),
                            writeSample(media, BrokenSample::empty),
                            writeSample(media, BrokenSample::textAsMp4),
                            writeSample(media, BrokenSample::jpegCutInHeader),
                            writeSample(media, BrokenSample::jpegNoise)});
    const std::vector<std::string> reports = {
        "Failed to add broken.mp4: the file is damaged or unreadable",
        "Failed to add empty.mp4: the file is empty",
        "Failed to add notes.mp4: it is not a media file",
        "Failed to add cut.jpg: the file is damaged or unreadable",
        "Failed to add noise.jpg: the file is damaged or unreadable"};
    std::vector<std::string> shownReports;
    for (const AppError& error : shown.harness.graph().errorBannerViewModel().errorHistory()) {
        shownReports.push_back(error.message);
    }
    EXPECT_EQ(shownReports, reports);
    ErrorBannerView* banner = shown.harness.app->window().findChild<ErrorBannerView*>();
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->messageText().toStdString(), reports.back());
    EXPECT_EQ(shown.harness.graph().timelineViewModel().project(), project);
}

// The timeline's export menu item for `title` ("Export as .mp4").
QAction* exportItem(RealPanels& shown, const QString& title) {
    auto& timeline =
        dynamic_cast<TimelinePanel&>(shown.harness.app->window().mainView()->timelinePane());
    for (QAction* item : timeline.actionBar()->exportMenu()->actions()) {
        if (item->text() == title) {
            return item;
        }
    }
    ADD_FAILURE() << "no menu item " << title.toStdString();
    return nullptr;
}

TEST(FilePanelsTest, AnExportIsWrittenUnderItsFormatsSuffixAndASecondOneAskedMeanwhileIsTold) {
    RealPanels shown;
    const std::filesystem::path exports = shown.root / "Exports";
    std::filesystem::create_directories(exports);
    shown.harness.graph().userDefaults().setValue("exportDirectory",
                                                  QFile::decodeName(exports.c_str()));
    vexel::testing::TestMovie movie;
    movie.frameCount = 15;
    vexel::testing::writeTestMovie(shown.root / "clip.mp4", movie);
    awaitTask(shown.harness.graph().timelineViewModel().addClip(shown.root / "clip.mp4",
                                                                TrackType::video, 0.0, "clip.mp4"));
    settle();
    InstructionViewModel& instructions = shown.harness.graph().instructionViewModel();
    const auto lastWords = [&] { return instructions.chatHistory().messages().back().content(); };

    // An MP4, asked for twice in a row, then named .mov in the panel.
    QAction* mp4 = exportItem(shown, QStringLiteral("Export as .mp4"));
    ASSERT_NE(mp4, nullptr);
    mp4->trigger();
    mp4->trigger();
    ASSERT_FALSE(instructions.chatHistory().messages().empty());
    EXPECT_EQ(lastWords(), InstructionViewModel::exportRunningNotice);
    QFileDialog* panel = waitForFilePanel(QStringLiteral("Save Exported Video"));
    ASSERT_NE(panel, nullptr);
    answer(*panel, exports / "projB.mov");
    ExportCoordinator& coordinator = instructions.exportCoordinator();
    ASSERT_TRUE(vexel::testing::runEventsUntil(
        [&] { return lastWords() != InstructionViewModel::exportRunningNotice; }));
    EXPECT_EQ(lastWords(), "Exported video to projB.mp4");
    EXPECT_FALSE(std::filesystem::exists(exports / "projB.mov"));
    ASSERT_TRUE(std::filesystem::exists(exports / "projB.mp4"));
    EXPECT_EQ(
        media::Asset::load(exports / "projB.mp4").firstTrack(media::MediaType::video)->codecName,
        "h264");
    EXPECT_FALSE(coordinator.exportSaveRequest());
    ASSERT_TRUE(vexel::testing::runEventsUntil([&] { return !instructions.currentTask(); }));

    // A name without a suffix gets the format's; a name typed .mov whose
    // corrected name exists asks first, and Cancel keeps that file.
    const std::string earlier = readFile(exports / "projB.mp4");
    for (const auto& [format, typed, written, asks] :
         {std::tuple(QStringLiteral("Export as .mov"), "projC", "projC.mov", false),
          std::tuple(QStringLiteral("Export as .mp4"), "projB.mov", "projB.mp4", true)}) {
        SCOPED_TRACE(typed);
        exportItem(shown, format)->trigger();
        panel = waitForFilePanel(QStringLiteral("Save Exported Video"));
        ASSERT_NE(panel, nullptr);
        // Qt's panel asks in a modal loop of its own: the question is
        // answered from inside it, once it shows.
        QString asked;
        QTimer answering;
        QObject::connect(&answering, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* question = qobject_cast<QMessageBox*>(widget);
                if (question != nullptr && question->isVisible()) {
                    asked = question->text();
                    question->reject();
                    answering.stop();
                }
            }
        });
        answering.start(10);
        answer(*panel, exports / typed);
        answering.stop();
        if (asks) {
            EXPECT_NE(asked.indexOf(QString::fromUtf8(written)), -1) << asked.toStdString();
            QTest::keyClick(panel, Qt::Key_Escape);
            ASSERT_TRUE(
                vexel::testing::runEventsUntil([&] { return !coordinator.exportSaveRequest(); }));
            EXPECT_EQ(readFile(exports / written), earlier);
        } else {
            EXPECT_TRUE(asked.isEmpty()) << asked.toStdString();
            ASSERT_TRUE(vexel::testing::runEventsUntil(
                [&] { return lastWords() == "Exported video to " + std::string(written); }));
            EXPECT_TRUE(std::filesystem::exists(exports / written));
            EXPECT_FALSE(std::filesystem::exists(exports / typed));
        }
        ASSERT_TRUE(vexel::testing::runEventsUntil([&] { return !instructions.currentTask(); }));
    }
}

TEST(FilePanelsTest, AFolderThatIsNoProjectOrLiesInOneIsRefusedAndLeftAlone) {
    RealPanels shown;
    const std::filesystem::path projects = shown.root / "Projects";
    const std::filesystem::path holiday = projects / "Holiday.vexel";
    const std::filesystem::path stuff = projects / "Stuff";
    std::filesystem::create_directories(stuff);
    std::ofstream(stuff / "notes.txt") << "mine";
    std::filesystem::create_directories(projects / "Empty");
    shown.harness.edit(addTitle(0));
    awaitTask(shown.document().saveTo(holiday));
    shown.harness.edit(addTitle(3));

    const struct {
        std::filesystem::path chosen;
        QString refusal;
    } refused[] = {
        {stuff, QStringLiteral("\u201cStuff\u201d already exists and is not a project.")},
        {stuff / "notes.txt",
         QStringLiteral("\u201cnotes.txt\u201d already exists and is not a project.")},
        {holiday / "Inner.vexel",
         QStringLiteral(
             "\u201cInner.vexel\u201d is inside the project \u201cHoliday.vexel\u201d.")},
        {holiday / "assets",
         QStringLiteral("\u201cassets\u201d is inside the project \u201cHoliday.vexel\u201d.")},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.chosen.string());
        shown.trigger(WindowCommand::saveProjectAs);
        QFileDialog* panel = waitForFilePanel(QStringLiteral("Save Project As"));
        ASSERT_NE(panel, nullptr);
        answer(*panel, c.chosen);
        QMessageBox* message = waitForQuestion();
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->text(), c.refusal);
        EXPECT_EQ(buttonTexts(*message), QStringList{"OK"});
        click(*message, QStringLiteral("OK"));
        // The panel again, where the refused name was, to choose another.
        panel = waitForFilePanel(QStringLiteral("Save Project As"));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(folderShown(*panel), c.chosen.parent_path());
        QTest::keyClick(&nameField(*panel), Qt::Key_Escape);
        shown.finish();
        EXPECT_EQ(projectFiles(projects), std::vector{holiday / "project.json"});
        EXPECT_EQ(shown.document().currentProjectURL(), holiday);
        EXPECT_TRUE(shown.document().isDirty());
    }
    EXPECT_EQ(readFile(stuff / "notes.txt"), "mine");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(stuff),
                            std::filesystem::directory_iterator()),
              1);

    // An empty folder takes the project as a new name would.
    shown.trigger(WindowCommand::saveProjectAs);
    QFileDialog* panel = waitForFilePanel(QStringLiteral("Save Project As"));
    ASSERT_NE(panel, nullptr);
    answer(*panel, projects / "Empty");
    shown.finish();
    EXPECT_EQ(shown.document().currentProjectURL(), projects / "Empty");
    EXPECT_TRUE(std::filesystem::is_regular_file(projects / "Empty" / "project.json"));
    EXPECT_FALSE(shown.document().isDirty());
}

TEST(FilePanelsTest, ExportPanelsOpenInAFolderThatExists) {
    RealPanels shown;
    const std::filesystem::path home = shown.root / "home";
    const std::filesystem::path videos = home / "Videos";
    const std::filesystem::path chosen = shown.root / "Exports";
    const std::filesystem::path gone = shown.root / "Gone";
    std::filesystem::create_directories(chosen);
    QSettings& settings = shown.harness.graph().userDefaults();
    const auto pathText = [](const std::filesystem::path& path) {
        return QFile::decodeName(path.c_str());
    };

    // The settings' Choose...: the export folder, else the videos folder,
    // else home; never the folder the program runs in.
    shown.trigger(WindowCommand::settings);
    SettingsDialog* dialog = shown.commands().settingsDialog();
    ASSERT_NE(dialog, nullptr);
    QAbstractButton* choose = nullptr;
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->text() == QStringLiteral("Choose...")) {
            choose = button;
        }
    }
    ASSERT_NE(choose, nullptr);
    const struct {
        std::optional<std::filesystem::path> stored;
        bool videosExist;
        std::filesystem::path opened;
    } cases[] = {
        {chosen, false, chosen},      {gone, false, home},
        {std::nullopt, false, home},  {gone, true, videos},
        {std::nullopt, true, videos}, {std::filesystem::path("relative"), true, videos},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("none").string() + (c.videosExist ? ", videos" : ""));
        if (c.stored) {
            settings.setValue("exportDirectory", pathText(*c.stored));
        } else {
            settings.remove("exportDirectory");
        }
        if (c.videosExist) {
            std::filesystem::create_directories(videos);
        } else {
            std::filesystem::remove_all(videos);
        }
        QTest::mouseClick(choose, Qt::LeftButton);
        QFileDialog* panel = waitForFilePanel(QStringLiteral("Choose Export Directory"));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(folderShown(*panel), c.opened);
        QTest::keyClick(panel, Qt::Key_Escape);
        settle();
    }
    dialog->close();

    // A finished export offers its file in the videos folder when the export
    // folder has gone.
    settings.setValue("exportDirectory", pathText(gone));
    vexel::testing::TestMovie movie;
    movie.frameCount = 15;
    vexel::testing::writeTestMovie(shown.root / "clip.mp4", movie);
    TimelineViewModel& timeline = shown.harness.graph().timelineViewModel();
    awaitTask(timeline.addClip(shown.root / "clip.mp4", TrackType::video, 0.0, "clip.mp4"));
    settle();
    shown.trigger(WindowCommand::exportProject);
    QFileDialog* panel = waitForFilePanel(QStringLiteral("Save Exported Video"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(folderShown(*panel), videos);
    QTest::keyClick(panel, Qt::Key_Escape);
    ExportCoordinator& coordinator =
        shown.harness.graph().instructionViewModel().exportCoordinator();
    EXPECT_TRUE(runEventsUntil([&] { return !coordinator.exportSaveRequest(); }));
    settle();
    EXPECT_FALSE(std::filesystem::exists(gone));
}

// A finished export's panel comes by itself, whatever the user is doing: it
// waits until the panel, question or window they have up is done with, and
// then comes alone, so that no answer meant for one goes to the other.
TEST(FilePanelsTest, AnExportThatEndsWhileSomethingIsUpWaitsItsTurn) {
    RealPanels shown;
    MainWindow& window = shown.harness.app->window();
    const std::filesystem::path exports = shown.exportsBesideALongClip();
    TimelineViewModel& timeline = shown.harness.graph().timelineViewModel();
    awaitTask(timeline.addClip(shown.root / "clip.mp4", TrackType::video, 0.0, "clip.mp4"));
    shown.harness.edit(addTitle(0));
    InstructionViewModel& instructions = shown.harness.graph().instructionViewModel();
    ExportCoordinator& coordinator = instructions.exportCoordinator();
    const auto lastWords = [&] { return instructions.chatHistory().messages().back().content(); };
    const auto rendering = [&] {
        return coordinator.exportProgress() &&
               coordinator.exportProgress()->phase == ExportProgress::Phase::transferring;
    };
    const auto finished = [&] { return coordinator.exportSaveRequest().has_value(); };
    DialogsAtOnce dialogs;

    // Save Project As is up when the movie is done: the name typed there
    // names the project, and the movie's panel comes after, alone.
    window.activateWindow();
    ASSERT_TRUE(vexel::testing::waitForWindowActive(&window));
    press(window, Qt::CTRL | Qt::SHIFT | Qt::Key_E);
    ASSERT_TRUE(runEventsUntil(rendering));
    press(window, Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    QFileDialog* panel = waitForFilePanel(QStringLiteral("Save Project As"));
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(coordinator.exportProgress()) << "the export ended before the panel";
    ASSERT_TRUE(runEventsUntil(finished)) << "the export did not finish";
    settle();
    EXPECT_EQ(shownDialogs(), std::vector<std::string>{"Save Project As"});
    const std::filesystem::path project = shown.root / "New.vexel";
    answer(*panel, project);
    QFileDialog* moviePanel = waitForFilePanel(QStringLiteral("Save Exported Video"));
    ASSERT_NE(moviePanel, nullptr);
    EXPECT_EQ(shownDialogs(), std::vector<std::string>{"Save Exported Video"});
    ASSERT_TRUE(runEventsUntil([&] { return !shown.document().isDirty(); }));
    EXPECT_EQ(shown.document().currentProjectURL(), project);
    EXPECT_EQ(projectFiles(project), std::vector{project / "project.json"});
    EXPECT_EQ(nameField(*moviePanel).text().toStdString(),
              coordinator.exportSaveRequest()->suggestedName);
    answer(*moviePanel, exports / "Movie.mov");
    ASSERT_TRUE(runEventsUntil([&] { return lastWords() == "Exported video to Movie.mov"; }))
        << lastWords();
    EXPECT_FALSE(std::filesystem::exists(shown.root / "New.vexel.mov"));
    EXPECT_NEAR(media::Asset::load(exports / "Movie.mov").duration.seconds(), 15.0, 0.1);

    // The settings window is open: the panel waits until it is closed.
    shown.commands().showSettings();
    ASSERT_NE(shown.commands().settingsDialog(), nullptr);
    instructions.startDirectExport(ExportFormat::mov);
    ASSERT_TRUE(runEventsUntil(finished)) << "the export did not finish";
    settle();
    EXPECT_EQ(shownDialogs(), std::vector<std::string>());
    saveScreen(window, QStringLiteral("export-finished-behind-settings.png"));
    shown.commands().settingsDialog()->close();
    moviePanel = waitForFilePanel(QStringLiteral("Save Exported Video"));
    ASSERT_NE(moviePanel, nullptr);
    QTest::keyClick(&nameField(*moviePanel), Qt::Key_Escape);
    ASSERT_TRUE(runEventsUntil([&] { return !coordinator.exportSaveRequest(); }));
    EXPECT_EQ(lastWords().rfind("The video is kept at ", 0), 0u) << lastWords();
    EXPECT_EQ(dialogs.most().size(), 1u) << ::testing::PrintToString(dialogs.most());
    std::filesystem::remove_all(shown.harness.unsavedExports());
}

// Whatever replaces the project an export is made of (New, Open, a folder
// handed over by a later start, a tutorial restart) asks first, as quitting
// does, and the export is never dropped unsaid. An export that ends while
// the user is asked takes the question with it: its movie's panel comes
// alone, and then the command goes on as it does with no export.
TEST(FilePanelsTest, ReplacingTheProjectDuringAnExportAsksFirstAndStopsItOnlyWhenTold) {
    enum class Command { open, newProject, handedFolder, tutorial };
    // What becomes of the export while the question is up.
    enum class Then {
        keepExporting,
        stopIt,
        // It finishes by itself; its panel is answered, or closed.
        finishesAndIsPlaced,
        finishesAndIsLeft,
        // It ends with no movie to place.
        stoppedFromTheChat,
        fails,
    };
    const struct {
        const char* what;
        Command command;
        const char* question;
        const char* stop;
        Then then;
        // Nothing unsaved: the project goes as soon as the export has ended.
        bool saved = false;
    } cases[] = {
        {"Open, keep exporting", Command::open,
         "An export is running. Stop it and open another project?", "Stop and Open",
         Then::keepExporting},
        {"New, keep exporting", Command::newProject,
         "An export is running. Stop it and create a new project?", "Stop and Create",
         Then::keepExporting},
        {"a folder handed over, keep exporting", Command::handedFolder,
         "An export is running. Stop it and open \u201cOther.vexel\u201d?", "Stop and Open",
         Then::keepExporting},
        {"New, stopped", Command::newProject,
         "An export is running. Stop it and create a new project?", "Stop and Create",
         Then::stopIt},
        {"Open, stopped", Command::open, "An export is running. Stop it and open another project?",
         "Stop and Open", Then::stopIt},
        {"the tutorial restarted, stopped", Command::tutorial,
         "An export is running. Stop it and restart the tutorial?", "Stop and Restart",
         Then::stopIt},
        {"New, the export finishing meanwhile", Command::newProject,
         "An export is running. Stop it and create a new project?", "Stop and Create",
         Then::finishesAndIsPlaced},
        {"Open, the export finishing meanwhile, its panel closed", Command::open,
         "An export is running. Stop it and open another project?", "Stop and Open",
         Then::finishesAndIsLeft},
        {"a folder handed over, the export finishing meanwhile", Command::handedFolder,
         "An export is running. Stop it and open \u201cOther.vexel\u201d?", "Stop and Open",
         Then::finishesAndIsPlaced},
        {"the tutorial restarted, the export stopped from the chat", Command::tutorial,
         "An export is running. Stop it and restart the tutorial?", "Stop and Restart",
         Then::stoppedFromTheChat},
        {"New, the export failing meanwhile", Command::newProject,
         "An export is running. Stop it and create a new project?", "Stop and Create", Then::fails},
        {"Open, the export failing meanwhile", Command::open,
         "An export is running. Stop it and open another project?", "Stop and Open", Then::fails},
        {"New on saved work, the export failing meanwhile", Command::newProject,
         "An export is running. Stop it and create a new project?", "Stop and Create", Then::fails,
         true},
    };
    RealPanels shown;
    MainWindow& window = shown.harness.app->window();
    const std::filesystem::path exports = shown.exportsBesideALongClip();
    const std::filesystem::path other = shown.root / "Other.vexel";
    Project otherProject = Project::makeNew();
    otherProject.tracks.push_back(Track{Uuid::random(), TrackType::audio, "Other", {}, false});
    ProjectPersistenceService().save(otherProject, other);
    TimelineViewModel& timeline = shown.harness.graph().timelineViewModel();
    InstructionViewModel& instructions = shown.harness.graph().instructionViewModel();
    ExportCoordinator& coordinator = instructions.exportCoordinator();
    ErrorBannerViewModel& banner = shown.harness.graph().errorBannerViewModel();
    const auto lastWords = [&] { return instructions.chatHistory().messages().back().content(); };
    const auto noFilesIn = [](const std::filesystem::path& folder) {
        return !std::filesystem::exists(folder) || std::filesystem::is_empty(folder);
    };
    const auto rendering = [&] {
        return coordinator.exportProgress() &&
               coordinator.exportProgress()->phase == ExportProgress::Phase::transferring;
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DialogsAtOnce dialogs;
        if (timeline.project().videoClips().empty()) {
            awaitTask(timeline.addClip(shown.root / "clip.mp4", TrackType::video, 0.0, "clip.mp4"));
        }
        const std::filesystem::path late = shown.root / "late.mp4";
        if (c.then == Then::fails) {
            // Read only once the export reaches it, which the test then removes.
            vexel::testing::writeTestMovie(late, {.frameCount = 30});
            awaitTask(timeline.addClip(late, TrackType::video, 15.0, "late.mp4"));
        }
        shown.harness.edit(addTitle(3.0 * double(timeline.project().textClips().size())));
        if (c.saved) {
            awaitTask(shown.document().saveTo(shown.root / "Saved.vexel"));
        }
        const Project before = timeline.project();
        ASSERT_EQ(shown.document().isDirty(), !c.saved);
        // The keys go to the window, as the user's do once the last panel closed.
        window.activateWindow();
        ASSERT_TRUE(vexel::testing::waitForWindowActive(&window));
        press(window, Qt::CTRL | Qt::SHIFT | Qt::Key_E);
        ASSERT_TRUE(runEventsUntil(rendering));

        std::optional<TaskHandle> command;
        switch (c.command) {
        case Command::open:
            press(window, Qt::CTRL | Qt::Key_O);
            break;
        case Command::newProject:
            press(window, Qt::CTRL | Qt::Key_N);
            break;
        case Command::handedFolder: {
            // As the editor opens the folder that a later start hands it: an
            // export's panel answered meanwhile waits for it.
            auto coming =
                std::make_shared<HoldCount::Hold>(shown.commands().expectProjectFromOutside());
            command = TaskHandle::start(
                [&, coming](std::stop_token) {
                    return shown.commands().openProjectFolderWithConfirmation(other);
                },
                shown.harness.logger);
            break;
        }
        case Command::tutorial:
            // As the settings window's Restart Tutorial asks.
            shown.harness.graph().tutorialNotifier().post();
            break;
        }
        QMessageBox* question = waitForQuestion();
        ASSERT_NE(question, nullptr);
        // Asked before the unsaved work is, since stopping comes first.
        ASSERT_EQ(question->text().toStdString(), c.question);
        EXPECT_EQ(buttonTexts(*question), (QStringList{"Keep Exporting", c.stop}));
        EXPECT_EQ(question->informativeText().toStdString(),
                  "The video being exported will not be saved.");
        ASSERT_TRUE(coordinator.exportProgress()) << "the export ended before the question";
        if (!command) {
            // Before an export's panel starts a task of its own.
            command = shown.commands().lastTask();
        }
        ASSERT_TRUE(command);
        const QPointer<QMessageBox> asked(question);
        const auto questionGone = [&] { return asked.isNull() || !asked->isVisible(); };

        if (c.then == Then::keepExporting) {
            // Return keeps exporting: the usual answer is the safe one.
            QTest::keyClick(question, Qt::Key_Return);
            settle();
            QFileDialog* panel = waitForFilePanel(QStringLiteral("Save Exported Video"));
            ASSERT_NE(panel, nullptr) << "the export did not finish";
            const std::filesystem::path placed = exports / (std::string(c.what) + ".mov");
            answer(*panel, placed);
            ASSERT_TRUE(runEventsUntil([&] { return !instructions.currentTask(); }));
            ASSERT_TRUE(runEventsUntil([&] {
                return lastWords() == "Exported video to " + placed.filename().string();
            })) << lastWords();
            EXPECT_NEAR(media::Asset::load(placed).duration.seconds(), 15.0, 0.1);
            // The command was not carried out: the same project, unsaved, and
            // nothing else asked.
            awaitTask(command->finished());
            settle();
            EXPECT_EQ(timeline.project(), before);
            EXPECT_TRUE(shown.document().isDirty());
            EXPECT_FALSE(shown.document().currentProjectURL());
            EXPECT_EQ(shownDialogs(), std::vector<std::string>());
            if (c.command == Command::handedFolder) {
                // The folder came from outside: the user is told why it did not open.
                ASSERT_TRUE(banner.currentError());
                EXPECT_EQ(banner.currentError()->message,
                          "The folder \u201cOther.vexel\u201d was not opened");
                EXPECT_EQ(banner.currentError()->detail,
                          "The export goes on. Open it with Open Project... once the video "
                          "is saved.");
            }
            EXPECT_EQ(dialogs.most().size(), 1u) << ::testing::PrintToString(dialogs.most());
            continue;
        }

        std::optional<std::filesystem::path> placed;
        // What the chat said behind the question of an export that ended by
        // itself, which the project that comes says again.
        std::vector<std::string> toldBehind;
        switch (c.then) {
        case Then::stopIt:
            click(*question, QString::fromLatin1(c.stop));
            break;
        case Then::finishesAndIsPlaced:
        case Then::finishesAndIsLeft: {
            // The user has not answered yet when the movie is done: what the
            // question says is no longer so, and the movie's panel takes its
            // place, alone.
            QFileDialog* panel = waitForFilePanel(QStringLiteral("Save Exported Video"));
            ASSERT_NE(panel, nullptr) << "the export did not finish";
            EXPECT_TRUE(questionGone());
            EXPECT_EQ(shownDialogs(), std::vector<std::string>{"Save Exported Video"});
            EXPECT_FALSE(coordinator.exportProgress());
            if (c.command == Command::newProject) {
                saveScreen(window, QStringLiteral("export-ended-its-panel-alone.png"));
            }
            if (c.then == Then::finishesAndIsPlaced) {
                placed = exports / (std::string(c.what) + ".mov");
                answer(*panel, *placed);
                if (c.command != Command::handedFolder) {
                    toldBehind.push_back("Exported video to " + placed->filename().string());
                }
            } else {
                QTest::keyClick(&nameField(*panel), Qt::Key_Escape);
                settle();
            }
            break;
        }
        case Then::stoppedFromTheChat:
            // As the chat's stop does, the question up: no movie to place.
            instructions.cancel();
            ASSERT_TRUE(runEventsUntil(questionGone));
            break;
        case Then::fails:
            std::filesystem::remove(late);
            if (c.saved) {
                // The project's own copy is what it reads once saved.
                ASSERT_TRUE(
                    std::filesystem::remove(shown.root / "Saved.vexel" / "assets" / "late.mp4"));
            }
            ASSERT_TRUE(runEventsUntil(questionGone)) << "the export did not fail";
            EXPECT_EQ(lastWords().rfind("Export failed", 0), 0u) << lastWords();
            toldBehind.push_back(lastWords());
            break;
        case Then::keepExporting:
            break;
        }
        if (c.saved) {
            // Nothing else to ask: the new project comes, and its chat says
            // how the export ended, which the question hid.
            awaitTask(command->finished());
            settle();
            EXPECT_TRUE(timeline.project().videoClips().empty());
            EXPECT_FALSE(shown.document().currentProjectURL());
            EXPECT_EQ(shownDialogs(), std::vector<std::string>());
            ASSERT_FALSE(instructions.chatHistory().messages().empty());
            EXPECT_EQ(lastWords(), toldBehind.front());
            saveScreen(window, QStringLiteral("export-failed-behind-new-told-after.png"));
            continue;
        }
        // Then the unsaved work, alone, once the export has ended: an
        // unfinished movie is gone and the chat says so.
        QMessageBox* unsaved = nullptr;
        ASSERT_TRUE(runEventsUntil([&] {
            unsaved = waitForQuestion();
            return unsaved != nullptr &&
                   unsaved->text() == QStringLiteral("Save changes to the current project?");
        }));
        EXPECT_EQ(shownDialogs(), std::vector<std::string>{"Save changes to the current project?"});
        // A movie placed once the folder from outside has opened waits for it
        // aside; one let be is kept there.
        const bool placedLater = placed && c.command == Command::handedFolder;
        const bool movieKept = placedLater || c.then == Then::finishesAndIsLeft;
        EXPECT_FALSE(coordinator.exportProgress());
        EXPECT_EQ(coordinator.exportSaveRequest().has_value(), placedLater);
        EXPECT_FALSE(instructions.currentTask());
        if (c.then == Then::stopIt || c.then == Then::stoppedFromTheChat) {
            EXPECT_EQ(lastWords(), "Export cancelled.");
        }
        if (c.then == Then::finishesAndIsLeft) {
            EXPECT_EQ(lastWords().rfind("The video is kept at ", 0), 0u) << lastWords();
            toldBehind.push_back(lastWords());
        }
        if (placed && !placedLater) {
            // Placed before the project goes, and told in its chat.
            EXPECT_EQ(lastWords(), "Exported video to " + placed->filename().string());
            EXPECT_NEAR(media::Asset::load(*placed).duration.seconds(), 15.0, 0.1);
        }
        EXPECT_TRUE(noFilesIn(shown.harness.exportFolder()));
        EXPECT_EQ(noFilesIn(shown.harness.unsavedExports()), !movieKept);
        EXPECT_EQ(timeline.project(), before);
        click(*unsaved, QStringLiteral("Don't Save"));
        if (c.command == Command::open) {
            QFileDialog* panel = waitForFilePanel(QStringLiteral("Open Project"));
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(shownDialogs(), std::vector<std::string>{"Open Project"});
            answer(*panel, other);
        }
        awaitTask(command->finished());
        settle();
        if (c.command == Command::open || c.command == Command::handedFolder) {
            EXPECT_EQ(shown.document().currentProjectURL(), other);
            EXPECT_EQ(timeline.project(), otherProject);
        } else {
            EXPECT_TRUE(timeline.project().videoClips().empty());
            EXPECT_FALSE(shown.document().currentProjectURL());
            EXPECT_EQ(shown.harness.graph().tutorialState().currentStep().has_value(),
                      c.command == Command::tutorial);
        }
        if (placedLater) {
            // Placed once the folder has opened, and told in its chat.
            ASSERT_TRUE(runEventsUntil([&] {
                return !instructions.chatHistory().messages().empty() &&
                       lastWords() == "Exported video to " + placed->filename().string();
            }));
            EXPECT_NEAR(media::Asset::load(*placed).duration.seconds(), 15.0, 0.1);
        }
        if (!toldBehind.empty()) {
            // The project that came says what became of the export, which
            // the chat it replaced said while the user was asked.
            std::vector<std::string> told;
            for (const ChatMessage& message : instructions.chatHistory().messages()) {
                told.push_back(message.content());
            }
            EXPECT_EQ(told, toldBehind);
        }
        EXPECT_FALSE(shown.document().isDirty());
        EXPECT_EQ(shownDialogs(), std::vector<std::string>());
        EXPECT_EQ(dialogs.most().size(), 1u) << ::testing::PrintToString(dialogs.most());
        if (c.then == Then::finishesAndIsLeft) {
            // Let be at the user's word; the next case starts with none kept.
            std::filesystem::remove_all(shown.harness.unsavedExports());
        }
    }

    // An instruction still at work may start an export while the unsaved work
    // is asked about, or while the Open panel is open: it is asked about too,
    // before the project that would end it opens.
    shown.harness.graph().tutorialState().setCurrentStep(std::nullopt);
    awaitTask(timeline.addClip(shown.root / "clip.mp4", TrackType::video, 0.0, "clip.mp4"));
    shown.harness.edit(addTitle(3));
    const Project before = timeline.project();
    window.activateWindow();
    ASSERT_TRUE(vexel::testing::waitForWindowActive(&window));
    press(window, Qt::CTRL | Qt::Key_O);
    QMessageBox* unsaved = waitForQuestion();
    ASSERT_NE(unsaved, nullptr);
    ASSERT_EQ(unsaved->text().toStdString(), "Save changes to the current project?");
    instructions.startDirectExport(ExportFormat::mov);
    ASSERT_TRUE(runEventsUntil(rendering));
    click(*unsaved, QStringLiteral("Don't Save"));
    QMessageBox* question = waitForQuestion();
    ASSERT_NE(question, nullptr);
    ASSERT_EQ(question->text().toStdString(),
              "An export is running. Stop it and open another project?");
    click(*question, QStringLiteral("Stop and Open"));
    QFileDialog* panel = waitForFilePanel(QStringLiteral("Open Project"));
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(coordinator.exportProgress());
    EXPECT_EQ(lastWords(), "Export cancelled.");

    instructions.startDirectExport(ExportFormat::mov);
    ASSERT_TRUE(runEventsUntil(rendering));
    answer(*panel, other);
    question = waitForQuestion();
    ASSERT_NE(question, nullptr);
    ASSERT_EQ(question->text().toStdString(),
              "An export is running. Stop it and open another project?");
    QTest::keyClick(question, Qt::Key_Return);
    panel = waitForFilePanel(QStringLiteral("Save Exported Video"));
    ASSERT_NE(panel, nullptr) << "the export did not finish";
    QTest::keyClick(panel, Qt::Key_Escape);
    ASSERT_TRUE(runEventsUntil(
        [&] { return !instructions.currentTask() && !coordinator.exportSaveRequest(); }));
    shown.finish();
    EXPECT_EQ(lastWords().rfind("The video is kept at ", 0), 0u) << lastWords();
    EXPECT_EQ(timeline.project(), before);
    EXPECT_TRUE(shown.document().isDirty());
    EXPECT_FALSE(shown.document().currentProjectURL());
}

} // namespace
