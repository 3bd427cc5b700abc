// One editor per user, with real processes: a later start of the program
// hands the folder it was given to the editor that runs and ends; it never
// runs beside it, where its start-up would tidy away the running editor's
// imported media or offer its live work as lost. A killed editor's lock
// blocks no start, and a start whose editor is killed while it hands over
// becomes the editor itself and recovers the killed one's work. Whatever else
// holds the editor's name keeps no editor from starting.
#include "app/EditorLaunch.h"
#include "app/screenshots/ScreenGrab.h"
#include "data/persistence/ProjectPersistenceService.h"
#include "domain/entities/EditCommand.h"
#include "foundation/StreamLogger.h"
#include "journeys/ChildSession.h"
#include "journeys/Drive.h"
#include "journeys/JourneySteps.h"
#include "journeys/PrivateHome.h"
#include "journeys/PrivateMount.h"
#include "journeys/SteadyEdits.h"
#include "platform/media/Asset.h"
#include "presentation/support/EventLoop.h"
#include "presentation/support/Keyboard.h"
#include "presentation/views/shell/CommandPaletteDialog.h"
#include "presentation/views/shell/MainWindowCommands.h"
#include "presentation/views/shell/SettingsDialog.h"
#include "presentation/views/timeline/AddTextPopover.h"
#include "presentation/views/timeline/TimelineActionBar.h"
#include "presentation/views/timeline/TimelinePanel.h"
#include "support/NameSquatter.h"
#include "support/WaitForWindow.h"
#include "support/media/MovieMaker.h"
#include "support/media/TemporaryFolder.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace std::chrono_literals;

namespace vexel::journeys {

namespace {

constexpr const char* readyForFolder = "journey: ready for a folder";
constexpr const char* readyForAnotherFolder = "journey: ready for another folder";
constexpr const char* mediaStaged = "journey: media staged";
constexpr const char* workAutoSaved = "journey: work auto-saved";
constexpr const char* secondEditor = "journey: a second editor started";
constexpr const char* runningEditorKilled = "journey: the running editor killed at ";
constexpr const char* workSaved = "journey: work saved";

// The debug line a start writes once its folder has gone out to the running
// editor and it waits for the answer.
constexpr std::string_view waitingLogLine = "[App] Waiting for the running editor to answer";

// Logs as main() does, and kills the running editor, the process `editor`,
// the first time the start waits for its answer, announcing the moment. The
// start gives the editor 1.5 s to answer: a journey slowed by a busy machine
// could see the start wait and kill the editor only once it has given up.
class KillingLogger final : public Logger {
public:
    explicit KillingLogger(pid_t editor)
        : editor_(editor) {}

    void log(LogLevel level, std::string_view message) override { inner_.log(level, message); }
    void logPublic(LogLevel level, std::string_view message) override {
        if (message == waitingLogLine && editor_ != 0) {
            ::kill(editor_, SIGKILL);
            editor_ = 0;
            announce(runningEditorKilled + std::to_string(sinceBoot().count()));
        }
        inner_.logPublic(level, message);
    }

private:
    pid_t editor_;
    StreamLogger inner_{stderr};
};

// The visible question of the application, if one shows.
QMessageBox* shownQuestion() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

void click(QMessageBox& question, const QString& button) {
    QAbstractButton* found = test::buttonNamed(question, button);
    ASSERT_NE(found, nullptr) << "no button " << button.toStdString();
    QTest::mouseClick(found, Qt::LeftButton);
}

// Waits until the running editor shows the project of `folder`, opened there
// and unchanged.
void expectOpened(const AppController& app, const std::filesystem::path& folder) {
    const MainViewModel& document = app.editorGraph()->mainViewModel();
    ASSERT_TRUE(waitUntil([&] { return document.currentProjectURL() == folder; }))
        << "the folder handed over did not open: " << folder;
    EXPECT_EQ(shownProject(app), ProjectPersistenceService().load(folder));
    EXPECT_FALSE(document.isDirty());
}

} // namespace

void receivingSession(const std::vector<std::string>& arguments) {
    ASSERT_EQ(arguments.size(), 2u) << "the two folders handed over";
    const std::filesystem::path first = arguments[0];
    const std::filesystem::path second = arguments[1];

    std::unique_ptr<AppController> app;
    ASSERT_NO_FATAL_FAILURE(startPastWelcome(app));
    // The user works in another window meanwhile.
    QWidget elsewhere;
    elsewhere.setWindowTitle(QStringLiteral("Elsewhere"));
    elsewhere.resize(400, 300);
    elsewhere.show();
    ASSERT_TRUE(vexel::testing::waitForWindowExposed(elsewhere));
    activate(elsewhere);
    ASSERT_FALSE(app->window().isActiveWindow());

    announce(readyForFolder);
    ASSERT_NO_FATAL_FAILURE(expectOpened(*app, first));
    EXPECT_TRUE(waitUntil([&] { return app->window().isActiveWindow(); }))
        << "the editor did not come to the front";
    test::saveScreen(app->window(), QStringLiteral("journey-handed-folder-opened.png"));

    // Unsaved work: the next folder is opened only once the user has said.
    EditCommand::AddText title;
    title.text = "Unsaved";
    title.at = 1;
    title.duration = 2;
    test::awaitTask(app->editorGraph()->timelineViewModel().executeCommand(title));
    ASSERT_TRUE(app->editorGraph()->mainViewModel().isDirty());
    activate(elsewhere);
    announce(readyForAnotherFolder);
    QMessageBox* question = test::waitForQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), QStringLiteral("Save changes to the current project?"));
    EXPECT_EQ(app->editorGraph()->mainViewModel().currentProjectURL(), first);
    test::saveScreen(app->window(), QStringLiteral("journey-handed-folder-question.png"));
    ASSERT_NO_FATAL_FAILURE(click(*question, QStringLiteral("Don't Save")));
    ASSERT_NO_FATAL_FAILURE(expectOpened(*app, second));
}

void handedDuringExportSession(const std::vector<std::string>& arguments) {
    ASSERT_EQ(arguments.size(), 5u)
        << "the clip, the folder to save in, the folder handed over, the movie, the edit";
    const std::filesystem::path clip = arguments[0];
    const std::filesystem::path saved = arguments[1];
    const std::filesystem::path handed = arguments[2];
    const std::filesystem::path movie = arguments[3];
    const bool unsaved = arguments[4] == "unsaved";

    std::unique_ptr<AppController> app;
    ASSERT_NO_FATAL_FAILURE(startPastWelcome(app));
    auto* panel = app->window().findChild<TimelinePanel*>();
    ASSERT_NE(panel, nullptr) << "the window shows no timeline";
    EditorGraph& graph = *app->editorGraph();
    const MainViewModel& document = graph.mainViewModel();
    ASSERT_NO_FATAL_FAILURE(dropOneClip(*panel, graph.timelineViewModel(), clip));
    ASSERT_NO_FATAL_FAILURE(saveWithKeys(app->window(), saved));
    if (unsaved) {
        EditCommand::AddText title;
        title.text = "Unsaved";
        title.at = 0;
        title.duration = 1;
        test::awaitTask(graph.timelineViewModel().executeCommand(title));
        ASSERT_TRUE(document.isDirty());
    }

    chooseFromMenu(*panel->actionBar()->exportButton(), QStringLiteral("Export as .mp4"));
    QFileDialog* exportPanel = waitForFilePanel(QStringLiteral("Save Exported Video"));
    ASSERT_NE(exportPanel, nullptr);
    announce(exportPanelOpen);
    ASSERT_TRUE(waitUntil([&] { return app->lastHandOver().has_value(); }))
        << "no folder was handed over";
    // Given the time it takes to open a folder or ask, nothing comes beside
    // the panel: not the other project, nor the question about this one.
    EXPECT_FALSE(waitUntil(
        [&] { return shownQuestion() != nullptr || document.currentProjectURL() != saved; }, 2s))
        << "the hand-over went on beside the panel";
    test::saveScreen(app->window(), QStringLiteral("journey-handed-during-export-panel.png"));

    answerFilePanel(*exportPanel, movie);
    if (unsaved) {
        QMessageBox* question = test::waitForQuestion();
        ASSERT_NE(question, nullptr) << "the unsaved work was not asked about";
        EXPECT_EQ(question->text(), QStringLiteral("Save changes to the current project?"));
        test::saveScreen(app->window(),
                         QStringLiteral("journey-handed-during-export-question.png"));
        ASSERT_NO_FATAL_FAILURE(click(*question, QStringLiteral("Don't Save")));
    }
    ASSERT_NO_FATAL_FAILURE(expectOpened(*app, handed));
    const ChatHistoryManager& chat = graph.instructionViewModel().chatHistory();
    const std::string told = "Exported video to " + movie.filename().string();
    EXPECT_TRUE(waitUntil([&] {
        return !chat.messages().empty() && chat.messages().back().content() == told;
    })) << "the chat did not say where the movie went";
    EXPECT_TRUE(std::filesystem::is_regular_file(movie)) << "the movie is not where asked";
    // Asked once: nothing more once the folder opened.
    EXPECT_FALSE(waitUntil([] { return shownQuestion() != nullptr; }, 1s));
    test::saveScreen(app->window(), QStringLiteral("journey-handed-during-export-opened.png"));
}

namespace {

// Keys typed as a person types them: into the window that has the keyboard,
// whichever that is by then.
void typeIntoFocus(const QString& text, Qt::Key last = Qt::Key_unknown) {
    for (const QChar character : text) {
        QWindow* focus = QGuiApplication::focusWindow();
        ASSERT_NE(focus, nullptr) << "no window has the keyboard";
        QTest::keyClick(focus, character.toLatin1());
    }
    if (last != Qt::Key_unknown) {
        QWindow* focus = QGuiApplication::focusWindow();
        ASSERT_NE(focus, nullptr) << "no window has the keyboard";
        QTest::keyClick(focus, last);
    }
}

// Adds a title the user has not saved, after what the project holds.
void addUnsavedTitle(EditorGraph& graph, const std::string& text) {
    EditCommand::AddText title;
    title.text = text;
    title.at = graph.timelineViewModel().project().endTime();
    title.duration = 1;
    test::awaitTask(graph.timelineViewModel().executeCommand(title));
    ASSERT_TRUE(graph.mainViewModel().isDirty());
}

// Announces `step` and waits for the later start it asks for to hand its
// folder over; then checks that, given the time it takes to open a folder or
// ask, nothing comes beside what the user has open: no other question, and
// the shown project stays.
void handOverBeside(AppController& app, const char* step, QMessageBox* open = nullptr) {
    const std::optional<TaskHandle> before = app.lastHandOver();
    announce(step);
    ASSERT_TRUE(waitUntil([&] { return app.lastHandOver() != before; }))
        << "no folder was handed over";
    const std::optional<std::filesystem::path> shown =
        app.editorGraph()->mainViewModel().currentProjectURL();
    EXPECT_FALSE(waitUntil(
        [&] {
            QMessageBox* question = shownQuestion();
            return (question != nullptr && question != open) ||
                   app.editorGraph()->mainViewModel().currentProjectURL() != shown;
        },
        2s))
        << "the hand-over went on beside what the user has open";
}

// Once the save the user answered has written `saved`, the handed folder
// opens without a question: nothing is unsaved by then.
void expectSavedThenOpened(const AppController& app, const std::filesystem::path& saved,
                           const std::string& title, const std::filesystem::path& handed) {
    const MainViewModel& document = app.editorGraph()->mainViewModel();
    ASSERT_TRUE(waitUntil([&] {
        return shownQuestion() != nullptr || document.currentProjectURL() == handed;
    })) << "the folder handed over did not open";
    if (QMessageBox* question = shownQuestion()) {
        ADD_FAILURE() << "asked \"" << question->text().toStdString() << "\" with nothing unsaved";
        ASSERT_NO_FATAL_FAILURE(click(*question, QStringLiteral("Cancel")));
        return;
    }
    ASSERT_NO_FATAL_FAILURE(expectOpened(app, handed));
    EXPECT_EQ(textNames(ProjectPersistenceService().load(saved)), std::vector<std::string>{title})
        << "the project was not saved where the user said";
}

} // namespace

void handedBesideUserSession(const std::vector<std::string>& arguments) {
    ASSERT_EQ(arguments.size(), 6u) << "the folder to save in, the five folders handed over";
    const std::filesystem::path saved = arguments[0];
    const std::vector<std::filesystem::path> handed(arguments.begin() + 1, arguments.end());

    std::unique_ptr<AppController> app;
    ASSERT_NO_FATAL_FAILURE(startPastWelcome(app));
    MainWindow& window = app->window();
    EditorGraph& graph = *app->editorGraph();
    const MainViewModel& document = graph.mainViewModel();

    // Save As's panel, answered with a new name and Save.
    ASSERT_NO_FATAL_FAILURE(addUnsavedTitle(graph, "Saved in the panel"));
    test::press(window, Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    QFileDialog* panel = waitForFilePanel(QStringLiteral("Save Project As"));
    ASSERT_NE(panel, nullptr);
    ASSERT_NO_FATAL_FAILURE(handOverBeside(*app, handOverBesideSaveAsPanel));
    test::saveScreen(window, QStringLiteral("journey-handed-during-save-as-panel.png"));
    ASSERT_NO_FATAL_FAILURE(answerFilePanel(*panel, saved));
    ASSERT_NO_FATAL_FAILURE(expectSavedThenOpened(*app, saved, "Saved in the panel", handed[0]));

    // Its Replace question, answered Replace.
    ASSERT_NO_FATAL_FAILURE(addUnsavedTitle(graph, "Saved over"));
    activate(window);
    test::press(window, Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    panel = waitForFilePanel(QStringLiteral("Save Project As"));
    ASSERT_NE(panel, nullptr);
    ASSERT_NO_FATAL_FAILURE(answerFilePanel(*panel, saved));
    QMessageBox* replace = test::waitForQuestion();
    ASSERT_NE(replace, nullptr);
    ASSERT_TRUE(replace->text().endsWith(QStringLiteral("Do you want to replace it?")));
    ASSERT_NO_FATAL_FAILURE(handOverBeside(*app, handOverBesideReplaceQuestion, replace));
    test::saveScreen(window, QStringLiteral("journey-handed-during-replace-question.png"));
    ASSERT_NO_FATAL_FAILURE(click(*replace, QStringLiteral("Replace")));
    ASSERT_NO_FATAL_FAILURE(expectSavedThenOpened(*app, saved, "Saved over", handed[1]));

    // The Add Text form, typed into and ended with Return: the keys are the
    // form's, and the text they added, the only unsaved work, is asked about
    // once the form has closed.
    ASSERT_FALSE(document.isDirty());
    activate(window);
    auto* timeline = window.findChild<TimelinePanel*>();
    ASSERT_NE(timeline, nullptr) << "the window shows no timeline";
    chooseFromMenu(*timeline->actionBar()->addButton(), QStringLiteral("Add Text"));
    AddTextPopover* form = timeline->addTextPopover();
    ASSERT_TRUE(waitUntil([&] { return form->isVisible(); })) << "no add-text form opened";
    // The keyboard goes from the window to the form in the window system's
    // own time, and on the way no window has it.
    ASSERT_TRUE(vexel::testing::waitForWindowActive(*form));
    ASSERT_NO_FATAL_FAILURE(typeIntoFocus(QStringLiteral("Typed ")));
    ASSERT_NO_FATAL_FAILURE(handOverBeside(*app, handOverBesideAddText));
    EXPECT_TRUE(form->isVisible()) << "the form closed under the user's hands";
    test::saveScreen(window, QStringLiteral("journey-handed-during-add-text.png"));
    ASSERT_NO_FATAL_FAILURE(typeIntoFocus(QStringLiteral("title"), Qt::Key_Return));
    QMessageBox* question = test::waitForQuestion();
    ASSERT_NE(question, nullptr) << "the unsaved work was not asked about";
    EXPECT_EQ(question->text(), QStringLiteral("Save changes to the current project?"));
    EXPECT_EQ(textNames(shownProject(*app)), std::vector<std::string>{"Typed title"})
        << "the keys did not go to the form";
    EXPECT_TRUE(textNames(ProjectPersistenceService().load(handed[1])).empty())
        << "the Return saved the project";
    test::saveScreen(window, QStringLiteral("journey-handed-after-add-text-question.png"));
    ASSERT_NO_FATAL_FAILURE(click(*question, QStringLiteral("Don't Save")));
    ASSERT_NO_FATAL_FAILURE(expectOpened(*app, handed[2]));

    // Windows that take the user's keys hold the hand-over until they close.
    const struct {
        const char* step;
        QKeyCombination keys;
        std::function<QWidget*()> opened;
        const char* typed;
        const char* screenshot;
    } windows[] = {
        {handOverBesideSettings, Qt::CTRL | Qt::Key_Comma,
         [&] { return static_cast<QWidget*>(window.commands().settingsDialog()); }, "",
         "journey-handed-during-settings.png"},
        {handOverBesidePalette, Qt::CTRL | Qt::Key_K,
         [&] { return static_cast<QWidget*>(window.commands().palette()); }, "fade",
         "journey-handed-during-palette.png"},
    };
    std::size_t next = 3;
    for (const auto& [step, keys, opened, typed, screenshot] : windows) {
        SCOPED_TRACE(step);
        activate(window);
        test::press(window, keys);
        ASSERT_TRUE(waitUntil([&] { return opened() != nullptr && opened()->isVisible(); }));
        // Shown comes before the keyboard, which the window system hands
        // over in its own time.
        ASSERT_TRUE(vexel::testing::waitForWindowActive(*opened()));
        ASSERT_NO_FATAL_FAILURE(typeIntoFocus(QString::fromLatin1(typed)));
        ASSERT_NO_FATAL_FAILURE(handOverBeside(*app, step));
        EXPECT_TRUE(opened() != nullptr && opened()->isVisible());
        test::saveScreen(window, QString::fromLatin1(screenshot));
        ASSERT_NO_FATAL_FAILURE(typeIntoFocus({}, Qt::Key_Escape));
        EXPECT_TRUE(waitUntil([&] { return opened() == nullptr || !opened()->isVisible(); }));
        ASSERT_NO_FATAL_FAILURE(expectOpened(*app, handed[next]));
        ++next;
    }
    EXPECT_FALSE(document.isDirty());
}

void holdingSession(const std::vector<std::string>&) {
    std::unique_ptr<AppController> app = startEditor();
    ASSERT_NE(app, nullptr) << "another editor ran";
    ASSERT_TRUE(vexel::testing::waitForWindowExposed(app->window()));
    test::awaitTask(app->startup()->finished());
    announce(editorRunning);
    waitUntil([] { return false; });
    ADD_FAILURE() << "the session was not killed";
}

void stagingSession(const std::vector<std::string>& arguments) {
    ASSERT_EQ(arguments.size(), 3u) << "the clip, the file for the project, the go-ahead file";
    const std::filesystem::path clip = arguments[0];
    const std::filesystem::path projectFile = arguments[1];
    const std::filesystem::path goAhead = arguments[2];

    std::unique_ptr<AppController> app = startEditor();
    ASSERT_NE(app, nullptr) << "another editor ran";
    ASSERT_TRUE(vexel::testing::waitForWindowExposed(app->window()));
    test::awaitTask(app->startup()->finished());
    auto* panel = app->window().findChild<TimelinePanel*>();
    ASSERT_NE(panel, nullptr) << "the window shows no timeline";
    const TimelineViewModel& timeline = app->editorGraph()->timelineViewModel();
    ASSERT_NO_FATAL_FAILURE(dropOneClip(*panel, timeline, clip));
    writeProject(timeline.project(), projectFile);
    announce(mediaStaged);

    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(goAhead); }));
    const Project last = timeline.project();
    ASSERT_TRUE(waitForAutoSave(last)) << "the auto-save never held the work";
    writeProject(last, projectFile);
    announce(workAutoSaved);
    waitUntil([] { return false; });
    ADD_FAILURE() << "the session was not killed";
}

void secondStart(const std::vector<std::string>&) {
    std::unique_ptr<AppController> app = startEditor();
    if (!app) {
        announce(handedOver);
        return;
    }
    ADD_FAILURE() << "a second editor started beside the running one";
    announce(secondEditor);
    // What its user would then do: decline the running editor's work, offered
    // as a session that was lost.
    ASSERT_TRUE(waitUntil([&] { return shownQuestion() || app->startup()->isFinished(); }));
    if (QMessageBox* question = shownQuestion()) {
        ASSERT_NO_FATAL_FAILURE(click(*question, QStringLiteral("Discard")));
    }
    waitUntil([&] { return app->startup()->isFinished(); });
}

void takingOverSession(const std::vector<std::string>& arguments) {
    ASSERT_EQ(arguments.size(), 2u) << "the folder to hand over, the running editor's process";
    std::unique_ptr<AppController> app =
        startEditor(std::filesystem::path(arguments[0]),
                    std::make_shared<KillingLogger>(pid_t(std::stol(arguments[1]))));
    ASSERT_NE(app, nullptr) << "the folder went to an editor that was killed";
    ASSERT_TRUE(vexel::testing::waitForWindowExposed(app->window()));
    QMessageBox* question = test::waitForQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), QStringLiteral("Recover unsaved changes?"));
    ASSERT_NO_FATAL_FAILURE(click(*question, QStringLiteral("Recover")));
    // The folder the start was given still opens, once the user has said what
    // becomes of the recovered work.
    ASSERT_TRUE(waitUntil([&] {
        QMessageBox* saving = shownQuestion();
        return saving != nullptr &&
               saving->text() == QStringLiteral("Save changes to the current project?");
    })) << "the folder given to the start was dropped";
    announce(recoveredLine + joined(textNames(shownProject(*app))));
    ASSERT_NO_FATAL_FAILURE(click(*shownQuestion(), QStringLiteral("Don't Save")));
    ASSERT_NO_FATAL_FAILURE(expectOpened(*app, std::filesystem::path(arguments[0])));
    EXPECT_TRUE(app->startup()->isFinished());
}

void keepingSession(const std::vector<std::string>& arguments) {
    ASSERT_EQ(arguments.size(), 5u);
    const std::filesystem::path clip = arguments[0];
    const std::filesystem::path projectFile = arguments[1];
    const std::filesystem::path goAhead = arguments[2];
    const std::filesystem::path saveFolder = arguments[3];
    const bool autoSaves = arguments[4] == "auto-save";

    std::unique_ptr<AppController> app = startEditor();
    ASSERT_NE(app, nullptr) << "another editor ran";
    ASSERT_TRUE(vexel::testing::waitForWindowExposed(app->window()));
    ASSERT_TRUE(waitUntil([&] { return app->startup()->isFinished(); }));
    EXPECT_FALSE(app->isUnguarded()) << "the first editor is not sure it runs alone";
    activate(app->window());
    skipWelcomeIfShown(*app);
    auto* panel = app->window().findChild<TimelinePanel*>();
    ASSERT_NE(panel, nullptr) << "the window shows no timeline";
    const TimelineViewModel& timeline = app->editorGraph()->timelineViewModel();
    ASSERT_NO_FATAL_FAILURE(dropOneClip(*panel, timeline, clip));
    if (autoSaves) {
        ASSERT_TRUE(waitForAutoSave(timeline.project())) << "the auto-save never held the work";
    }
    writeProject(timeline.project(), projectFile);
    announce(mediaStaged);

    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(goAhead); }));
    ASSERT_NO_FATAL_FAILURE(saveWithKeys(app->window(), saveFolder));
    announce(workSaved);
    waitUntil([] { return false; });
    ADD_FAILURE() << "the session was not killed";
}

void openingSession(const std::vector<std::string>& arguments) {
    ASSERT_EQ(arguments.size(), 1u) << "the folder handed over";
    std::unique_ptr<AppController> app = startEditor();
    ASSERT_NE(app, nullptr) << "another editor ran";
    ASSERT_TRUE(vexel::testing::waitForWindowExposed(app->window()));
    ASSERT_TRUE(waitUntil([&] { return app->startup()->isFinished(); }));
    announce(editorRunning);
    ASSERT_NO_FATAL_FAILURE(expectOpened(*app, std::filesystem::path(arguments[0])));
}

void endingSession(const std::vector<std::string>& arguments) {
    ASSERT_EQ(arguments.size(), 1u) << "how the editor ends";
    const std::string& how = arguments[0];
    std::unique_ptr<AppController> app = startEditor();
    ASSERT_NE(app, nullptr) << "another editor ran";
    if (how == "starting") {
        announce(editorStarting);
        // Still starting until the kill: nothing runs the event loop. Its
        // standard input, the journey's, ends only with the journey.
        char unused = 0;
        ssize_t got = 0;
        do {
            got = ::read(STDIN_FILENO, &unused, 1);
        } while (got > 0 || (got < 0 && errno == EINTR));
        ADD_FAILURE() << "the session was not killed";
        return;
    }
    ASSERT_TRUE(vexel::testing::waitForWindowExposed(app->window()));
    ASSERT_TRUE(waitUntil([&] { return app->startup()->isFinished(); }));
    skipWelcomeIfShown(*app);
    EXPECT_EQ(how == "keys" ? quitWithKeys(app->window()) : quitByClosing(app->window()),
              std::optional(0));
}

void unansweredStart(const std::vector<std::string>& arguments) {
    ASSERT_EQ(arguments.size(), 1u) << "the folder to hand over";
    QString told;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&told] {
        QMessageBox* message = shownQuestion();
        if (message != nullptr && told.isEmpty()) {
            told = message->text() + QLatin1Char(' ') + message->informativeText();
            message->button(QMessageBox::Ok)->click();
        }
    });
    watch.start(std::chrono::milliseconds(10));
    const auto before = std::chrono::steady_clock::now();
    const EditorLaunch launch =
        launchEditor(std::make_shared<StreamLogger>(stderr), std::filesystem::path(arguments[0]));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - before);
    EXPECT_FALSE(launch.editor) << "a second editor started";
    EXPECT_EQ(launch.exitCode, 1);
    announce(toldLine + std::to_string(took.count()) + ": " + told.toStdString());
}

namespace {

// Starts the program as a user does, over the journey's folders, from
// `workingFolder`, and waits for it to end; its exit code, or none when it
// crashed or still ran when the test's patience ran out (it is killed then).
std::optional<int> runProgram(const JourneyHome& home, const QStringList& arguments,
                              const std::filesystem::path& workingFolder) {
    QProcess program;
    program.setProgram(QStringLiteral(VEXEL_PROGRAM));
    program.setArguments(arguments);
    program.setProcessEnvironment(home.environment());
    program.setWorkingDirectory(argument(workingFolder));
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start();
    if (!program.waitForFinished(int(vexel::testing::patience().count()))) {
        program.kill();
        program.waitForFinished();
        return std::nullopt;
    }
    if (program.exitStatus() != QProcess::NormalExit) {
        return std::nullopt;
    }
    return program.exitCode();
}

// Starts the program over `environment` into `program` and waits until its
// window shows; how long that took, or none when it did not within the test's
// patience.
std::optional<std::chrono::milliseconds> startUntilWindowShows(QProcess& program,
                                                               QProcessEnvironment environment) {
    // The line that says so is a debug line.
    environment.insert(QStringLiteral("VEXEL_DEBUG_LOG"), QStringLiteral("1"));
    program.setProgram(QStringLiteral(VEXEL_PROGRAM));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    program.setReadChannel(QProcess::StandardError);
    const auto before = std::chrono::steady_clock::now();
    const auto limit = vexel::testing::patience();
    program.start();
    QByteArray written;
    while (std::chrono::steady_clock::now() - before < limit &&
           (program.waitForReadyRead(100) || program.state() != QProcess::NotRunning)) {
        const QByteArray bytes = program.readAllStandardError();
        std::fwrite(bytes.data(), 1, std::size_t(bytes.size()), stderr);
        written += bytes;
        if (written.contains("[App] Window exposed")) {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - before);
        }
    }
    return std::nullopt;
}

// A project folder whose project has one track named `track`.
void saveProjectFolder(const std::filesystem::path& folder, const std::string& track) {
    Project project = Project::makeNew();
    project.tracks.push_back(Track{Uuid::random(), TrackType::audio, track, {}, false});
    ProjectPersistenceService().save(project, folder);
}

std::filesystem::path instanceFolder(const JourneyHome& home) {
    return home / "data" / "com.vexel.app" / "instance";
}

TEST(HandOverJourney, AFolderGivenToASecondStartOpensInTheRunningEditor) {
    const JourneyHome home;
    const std::filesystem::path projects = home / "projects";
    const std::filesystem::path first = projects / "Film A";
    const std::filesystem::path second = projects / "Film B \xe2\x80\x93 \xc3\xa9t\xc3\xa9";
    saveProjectFolder(first, "Music A");
    saveProjectFolder(second, "Music B");

    ChildSession running(receivingSessionStep, {argument(first), argument(second)},
                         home.environment());
    ASSERT_TRUE(running.waitForLine(QString::fromLatin1(readyForFolder)));
    // Started in the projects folder with the folder's bare name, as from a
    // terminal: the editor, elsewhere, gets the whole path.
    EXPECT_EQ(runProgram(home, {QStringLiteral("Film A")}, projects), 0)
        << "the second start did not hand its folder over and end";
    ASSERT_TRUE(running.waitForLine(QString::fromLatin1(readyForAnotherFolder)));
    EXPECT_EQ(runProgram(home, {argument(second)}, home.path()), 0);
    EXPECT_TRUE(running.succeeds()) << "the running editor's checks failed";
}

// A folder handed over while the user names the place of an exported movie
// waits for that answer: the movie goes there and the chat of the project
// then opened says so, the unsaved work being asked about once, after the
// panel.
TEST(HandOverJourney, AFolderHandedOverDuringAnExportsSavePanelOpensOnceTheMovieIsPlaced) {
    for (const char* edit : {"none", "unsaved"}) {
        SCOPED_TRACE(edit);
        const JourneyHome home;
        const std::filesystem::path clip = home / "clip.mp4";
        vexel::testing::writeTestMovie(clip, {.width = 320, .height = 180, .frameCount = 60});
        const std::filesystem::path projects = home / "projects";
        const std::filesystem::path handed = projects / "Handed Film";
        saveProjectFolder(handed, "Music");
        const std::filesystem::path movie = home / "films" / "film.mp4";
        std::filesystem::create_directories(movie.parent_path());

        ChildSession running(handedDuringExportSessionStep,
                             {argument(clip), argument(projects / "Exported Film"),
                              argument(handed), argument(movie), QString::fromLatin1(edit)},
                             home.environment());
        ASSERT_TRUE(running.waitForLine(QString::fromLatin1(exportPanelOpen)));
        EXPECT_EQ(runProgram(home, {argument(handed)}, home.path()), 0)
            << "the later start did not hand its folder over and end";
        EXPECT_TRUE(running.succeeds()) << "the running editor's checks failed";
        ASSERT_TRUE(std::filesystem::is_regular_file(movie));
        EXPECT_NEAR(media::Asset::load(movie).duration.seconds(), 2.0, 0.05);
    }
}

// A folder handed over while the user answers Save As's panel or its Replace
// question, types into the Add Text form, or has the settings or the command
// palette open waits for them: the answered save is written and nothing is
// left unsaved to ask about, the keys stay the user's, and the folder opens
// once the window has closed.
TEST(HandOverJourney, AFolderHandedOverWaitsForWhatTheUserAnswersOrTypesIn) {
    const JourneyHome home;
    const std::filesystem::path projects = home / "projects";
    QStringList arguments{argument(projects / "Saved Film")};
    std::vector<std::filesystem::path> handed;
    for (int n = 1; n <= 5; ++n) {
        handed.push_back(projects / ("Handed Film " + std::to_string(n)));
        saveProjectFolder(handed.back(), "Music " + std::to_string(n));
        arguments.push_back(argument(handed.back()));
    }
    ChildSession running(handedBesideUserSessionStep, arguments, home.environment());
    const char* steps[] = {handOverBesideSaveAsPanel, handOverBesideReplaceQuestion,
                           handOverBesideAddText, handOverBesideSettings, handOverBesidePalette};
    for (std::size_t n = 0; n < handed.size(); ++n) {
        SCOPED_TRACE(steps[n]);
        ASSERT_TRUE(running.waitForLine(QString::fromLatin1(steps[n])));
        EXPECT_EQ(runProgram(home, {argument(handed[n])}, home.path()), 0)
            << "the later start did not hand its folder over and end";
    }
    EXPECT_TRUE(running.succeeds()) << "the running editor's checks failed";
}

TEST(HandOverJourney, AKilledEditorBlocksNoStartAndOfStartsAtOnceOneRuns) {
    const JourneyHome home;
    {
        ChildSession killed(holdingSessionStep, {}, home.environment());
        ASSERT_TRUE(killed.waitForLine(QString::fromLatin1(editorRunning)));
        killed.kill();
        ASSERT_EQ(killed.process().exitStatus(), QProcess::CrashExit);
    }
    // Its lock and socket file stay behind.
    ASSERT_TRUE(std::filesystem::is_socket(instanceFolder(home) / "editor.socket"));

    std::vector<std::unique_ptr<QProcess>> starts;
    for (int n = 0; n < 3; ++n) {
        auto start = std::make_unique<QProcess>();
        start->setProgram(QStringLiteral(VEXEL_PROGRAM));
        start->setProcessEnvironment(home.environment());
        start->setProcessChannelMode(QProcess::ForwardedChannels);
        starts.push_back(std::move(start));
    }
    for (const std::unique_ptr<QProcess>& start : starts) {
        start->start();
    }
    const auto ended = [&] {
        return std::count_if(starts.begin(), starts.end(), [](const auto& start) {
            return start->state() == QProcess::NotRunning;
        });
    };
    EXPECT_TRUE(waitUntil([&] { return ended() >= 2; }))
        << "the starts after the killed editor did not hand over to one of them";
    QProcess* editor = nullptr;
    for (const std::unique_ptr<QProcess>& start : starts) {
        if (start->state() != QProcess::NotRunning) {
            editor = start.get();
        } else {
            EXPECT_EQ(start->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(start->exitCode(), 0);
        }
    }
    ASSERT_NE(editor, nullptr) << "no start became the editor";
    // The one left runs as the editor: a later start hands over to it.
    EXPECT_EQ(runProgram(home, {}, home.path()), 0);
    EXPECT_EQ(editor->state(), QProcess::Running);
    for (const std::unique_ptr<QProcess>& start : starts) {
        start->kill();
        start->waitForFinished();
    }
}

TEST(HandOverJourney, ASecondStartLeavesTheRunningEditorsMediaAndAutoSave) {
    const JourneyHome home;
    const std::filesystem::path clip = home / "imported clip.mp4";
    vexel::testing::writeTestMovie(clip, {.width = 320, .height = 180, .frameCount = 60});
    const std::filesystem::path projectFile = home / "running-project.json";
    const std::filesystem::path goAhead = home / "go-ahead";

    ChildSession running(stagingSessionStep,
                         {argument(clip), argument(projectFile), argument(goAhead)},
                         home.environment());
    ASSERT_TRUE(running.waitForLine(QString::fromLatin1(mediaStaged)));
    const std::optional<std::filesystem::path> staged =
        readProject(projectFile).videoClips().front().assetURL;
    ASSERT_TRUE(staged && std::filesystem::exists(*staged));

    // Before and after the running editor auto-saved its work.
    const std::filesystem::path autoSave =
        home / "data" / "com.vexel.app" / "autosave" / "project.json";
    for (const bool autoSaved : {false, true}) {
        ChildSession later(secondStartStep, {}, home.environment());
        EXPECT_TRUE(later.waitForLine(QString::fromLatin1(handedOver)))
            << "the later start did not hand over" << (autoSaved ? " (auto-saved)" : "");
        EXPECT_TRUE(later.succeeds());
        EXPECT_TRUE(std::filesystem::exists(*staged)) << "the running editor's media went";
        EXPECT_EQ(running.process().state(), QProcess::Running);
        if (!autoSaved) {
            std::ofstream(goAhead).put('\n');
            ASSERT_TRUE(running.waitForLine(QString::fromLatin1(workAutoSaved)));
        } else {
            EXPECT_TRUE(std::filesystem::exists(autoSave)) << "the running editor's auto-save went";
        }
    }

    // The work and its media are there for the start after a crash.
    running.kill();
    ChildSession recovered(recoverSessionStep, {argument(projectFile)}, home.environment());
    EXPECT_TRUE(recovered.succeeds()) << "the recovering session's checks failed";
}

TEST(HandOverJourney, AnEditorKilledWhileAStartHandsItAFolderLosesNoEditOlderThanFifteenSeconds) {
    const JourneyHome home;
    const std::filesystem::path folder = home / "Handed Film";
    saveProjectFolder(folder, "Music");
    EditingSpans spans("handed over editing");

    ChildSession first(steadySessionStep,
                       {QStringLiteral("fresh"), QStringLiteral("1"), QStringLiteral("edit")},
                       home.environment());
    ASSERT_TRUE(first.waitForLineStartingWith(QString::fromLatin1(recoveredLine)))
        << "the first editor did not start";
    std::vector<Edit> edits;
    ASSERT_NO_FATAL_FAILURE(collectEdits(first, 1, spans.next(), edits));

    // Frozen, the editor cannot answer: the start's folder waits in its socket
    // when the editor is killed.
    first.freeze();
    ChildSession second(takingOverSessionStep,
                        {argument(folder), QString::number(first.process().processId())},
                        home.environment());
    const std::optional<QString> killed =
        second.waitForLineStartingWith(QString::fromLatin1(runningEditorKilled));
    ASSERT_TRUE(killed) << "the second start did not hand its folder to the running editor";
    const std::chrono::nanoseconds killedAt(killed->toLongLong());
    ASSERT_TRUE(first.waitForExit()) << "the killed editor did not end";
    ASSERT_EQ(first.process().exitStatus(), QProcess::CrashExit);
    collectLastEdits(first, edits);
    std::printf("handed over editing: killed after %zu edits\n", edits.size());

    const std::optional<QString> recovered =
        second.waitForLineStartingWith(QString::fromLatin1(recoveredLine));
    ASSERT_TRUE(recovered) << "the second start did not become the editor";
    expectEditsKept({}, split(*recovered), edits, killedAt, 1);
    EXPECT_TRUE(second.succeeds()) << "the second start's checks failed";
}

// No state of the instance folder lets a later start run beside the editor;
// a start over another data folder is an editor of its own, which may share
// the cache folder (named, or in the one home folder): either way the running
// editor's staged media and auto-save stay, and its Save As copies the media.
TEST(HandOverJourney, NoStartBesideTheRunningEditorTakesItsWork) {
    const auto withoutCacheFolder = [](QProcessEnvironment& environment) {
        environment.remove(QStringLiteral("XDG_CACHE_HOME"));
    };
    const struct {
        const char* what;
        // Before the first editor starts, and while it runs.
        std::function<void(const JourneyHome&)> before;
        std::function<void(const JourneyHome&)> meanwhile;
        bool readOnlyData = false;
        // Set: the later start is over another data folder, with this done
        // to both editors' environments.
        std::function<void(QProcessEnvironment&)> otherData = {};
    } cases[] = {
        {"the instance folder removed while it runs",
         {},
         [](const JourneyHome& home) { std::filesystem::remove_all(instanceFolder(home)); }},
        {"the lock file a folder",
         [](const JourneyHome& home) {
             std::filesystem::create_directories(instanceFolder(home) / "editor.lock");
         },
         {}},
        {"the instance folder a link",
         [](const JourneyHome& home) {
             std::filesystem::create_directories(home / "elsewhere");
             std::filesystem::create_directories(instanceFolder(home).parent_path());
             std::filesystem::create_directory_symlink(home / "elsewhere", instanceFolder(home));
         },
         {}},
        {"the data folder read-only", {}, {}, true},
        {"another data folder, the cache folder named", {}, {}, false, [](QProcessEnvironment&) {}},
        {"another data folder, the cache folder in the home folder",
         {},
         {},
         false,
         withoutCacheFolder},
    };
    for (const auto& [what, before, meanwhile, readOnlyData, otherData] : cases) {
        SCOPED_TRACE(what);
        const JourneyHome home;
        const std::filesystem::path clip = home / "imported clip.mp4";
        vexel::testing::writeTestMovie(clip, {.width = 320, .height = 180, .frameCount = 60});
        const std::filesystem::path projectFile = home / "running-project.json";
        const std::filesystem::path goAhead = home / "go-ahead";
        const std::filesystem::path saved = home / "projects" / "Kept Film";
        std::filesystem::create_directories(saved.parent_path());
        QProcessEnvironment environment = home.environment();
        QProcessEnvironment laterEnvironment = environment;
        if (otherData) {
            otherData(environment);
            laterEnvironment = environment;
            laterEnvironment.insert(QStringLiteral("XDG_DATA_HOME"), argument(home / "other data"));
        }
        if (before) {
            before(home);
        }
        std::optional<PrivateMount> readOnly;
        if (readOnlyData) {
            std::filesystem::create_directories(home / "data");
            readOnly.emplace(PrivateMount::readOnly(home / "data"));
            if (!readOnly->mounted()) {
                std::printf("%s: skipped, this process may not mount: %s\n", what,
                            std::strerror(errno));
                continue;
            }
        }

        ChildSession running(keepingSessionStep,
                             {argument(clip), argument(projectFile), argument(goAhead),
                              argument(saved),
                              QString::fromLatin1(readOnlyData ? "none" : "auto-save")},
                             environment);
        ASSERT_TRUE(running.waitForLine(QString::fromLatin1(mediaStaged)));
        const std::optional<std::filesystem::path> staged =
            readProject(projectFile).videoClips().front().assetURL;
        ASSERT_TRUE(staged && std::filesystem::exists(*staged));
        if (meanwhile) {
            meanwhile(home);
        }

        if (otherData) {
            ChildSession later(holdingSessionStep, {}, laterEnvironment);
            ASSERT_TRUE(later.waitForLine(QString::fromLatin1(editorRunning)))
                << "the editor over the other data folder did not start";
            // Ended before the first one saves, so that its window takes no keys.
            later.kill();
        } else {
            ChildSession later(secondStartStep, {}, laterEnvironment);
            EXPECT_TRUE(later.waitForLine(QString::fromLatin1(handedOver)))
                << "the later start did not hand over";
            EXPECT_TRUE(later.succeeds());
        }
        EXPECT_TRUE(std::filesystem::exists(*staged)) << "the running editor's media went";
        const std::filesystem::path autoSave =
            home / "data" / "com.vexel.app" / "autosave" / "project.json";
        EXPECT_EQ(std::filesystem::exists(autoSave), !readOnlyData)
            << "the running editor's auto-save went";
        ASSERT_EQ(running.process().state(), QProcess::Running);

        std::ofstream(goAhead).put('\n');
        ASSERT_TRUE(running.waitForLine(QString::fromLatin1(workSaved)))
            << "the running editor could not save its work";
        const Project kept = ProjectPersistenceService().load(saved);
        ASSERT_EQ(kept.videoClips().size(), 1u);
        const std::optional<std::filesystem::path> video = kept.videoClips().front().assetURL;
        ASSERT_TRUE(video);
        EXPECT_EQ(video->parent_path().parent_path(), saved);
        EXPECT_EQ(std::filesystem::file_size(*video), std::filesystem::file_size(clip));
        running.kill();
    }
}

// The name of the editor over `environment`'s data folder.
std::string editorName(const QProcessEnvironment& environment) {
    const vexel::testing::ScopedEnvironment data(
        "XDG_DATA_HOME", environment.value(QStringLiteral("XDG_DATA_HOME")).toStdString());
    return editorInstancePaths().name;
}

TEST(HandOverJourney, AnEditorStartsAndIsReachedAtOnceWhateverHoldsItsNameOrSocketFile) {
    using Way = vexel::testing::NameSquatter::Way;
    const struct {
        const char* what;
        std::function<void(const JourneyHome&, QProcessEnvironment&)> spoil;
        // Another program holding the editor's name, of another user or not.
        std::optional<Way> squat;
        bool otherUser = false;
    } cases[] = {
        {"the socket file a folder",
         [](const JourneyHome& home, QProcessEnvironment&) {
             std::filesystem::create_directories(instanceFolder(home) / "editor.socket");
         },
         {}},
        {"the socket's path too long, no runtime folder",
         [](const JourneyHome& home, QProcessEnvironment& environment) {
             environment.insert(QStringLiteral("XDG_DATA_HOME"),
                                argument(home / std::string(110, 'd')));
             environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
         },
         {}},
        {"the name bound by another user", {}, Way::bindOnly, true},
        {"the name another user's with its queue full", {}, Way::fullQueue, true},
        {"the name this user's, never answering", {}, Way::listenSilently, false},
    };
    for (const auto& [what, spoil, squat, otherUser] : cases) {
        SCOPED_TRACE(what);
        const JourneyHome home;
        const std::filesystem::path folder = home / "projects" / "Handed Film";
        saveProjectFolder(folder, "Music");
        QProcessEnvironment environment = home.environment();
        if (spoil) {
            spoil(home, environment);
        }
        std::optional<vexel::testing::NameSquatter> squatter;
        if (squat) {
            squatter.emplace(editorName(environment), *squat,
                             otherUser ? std::optional(vexel::testing::nobodyUser) : std::nullopt);
            if (squatter->mayNotBeOtherUser()) {
                std::printf("%s: skipped, this process may not start one of another user\n", what);
                continue;
            }
            ASSERT_TRUE(squatter->ready());
        }

        ChildSession running(openingSessionStep, {argument(folder)}, environment);
        ASSERT_TRUE(running.waitForLine(QString::fromLatin1(editorRunning)));
        QProcess start;
        start.setProgram(QStringLiteral(VEXEL_PROGRAM));
        start.setArguments({argument(folder)});
        start.setProcessEnvironment(environment);
        start.setProcessChannelMode(QProcess::ForwardedChannels);
        const auto before = std::chrono::steady_clock::now();
        start.start();
        // Far below the 20 s a start gives an editor that is starting.
        const bool ended = start.waitForFinished(10'000);
        const auto took = std::chrono::steady_clock::now() - before;
        if (!ended) {
            start.kill();
            start.waitForFinished();
        }
        EXPECT_TRUE(ended && start.exitStatus() == QProcess::NormalExit && start.exitCode() == 0)
            << "the start did not hand its folder over";
        EXPECT_LT(took, 10s);
        EXPECT_TRUE(running.succeeds()) << "the running editor did not open the folder";
    }
}

// What an editor that ended left in its lock file has no start wait long for
// a program of this user that holds the editor's name and never answers.
TEST(HandOverJourney, AStartAfterAnEditorEndedShowsItsWindowWithinFiveSecondsWhateverHoldsItsName) {
    const struct {
        const char* what;
        const char* step;
        const char* how;
        // The line after which the session is killed; none: it ends itself.
        const char* killedAfter;
    } cases[] = {
        {"quit with Ctrl+Q", endingSessionStep, "keys", nullptr},
        {"its window closed", endingSessionStep, "close", nullptr},
        {"killed", holdingSessionStep, nullptr, editorRunning},
        {"killed while starting", endingSessionStep, "starting", editorStarting},
    };
    for (const auto& [what, step, how, killedAfter] : cases) {
        SCOPED_TRACE(what);
        const JourneyHome home;
        {
            ChildSession ended(step, how ? QStringList{QString::fromLatin1(how)} : QStringList{},
                               home.environment());
            if (killedAfter) {
                ASSERT_TRUE(ended.waitForLine(QString::fromLatin1(killedAfter)));
                ended.kill();
            } else {
                ASSERT_TRUE(ended.succeeds()) << "the editor did not end";
            }
        }
        vexel::testing::NameSquatter squatter(editorName(home.environment()),
                                              vexel::testing::NameSquatter::Way::listenSilently,
                                              std::nullopt);
        ASSERT_TRUE(squatter.ready());

        QProcess start;
        const std::optional<std::chrono::milliseconds> took =
            startUntilWindowShows(start, home.environment());
        ASSERT_TRUE(took) << "the start showed no window";
        std::printf("%s: the window showed after %lld ms\n", what, (long long)took->count());
        EXPECT_LT(*took, 5s) << took->count() << " ms";
        // It runs as the editor: a later start hands over to it.
        EXPECT_EQ(runProgram(home, {}, home.path()), 0);
        EXPECT_EQ(start.state(), QProcess::Running);
        start.kill();
        start.waitForFinished();
    }
}

TEST(HandOverJourney, AStartTellsWithinTwoSecondsWhichFolderAnEditorThatDoesNotAnswerWasNotGiven) {
    const JourneyHome home;
    const std::filesystem::path folder = home / "projects" / "Handed Film";
    saveProjectFolder(folder, "Music");
    ChildSession running(holdingSessionStep, {}, home.environment());
    ASSERT_TRUE(running.waitForLine(QString::fromLatin1(editorRunning)));
    running.freeze();

    ChildSession start(unansweredStartStep, {argument(folder)}, home.environment());
    const std::optional<QString> told =
        start.waitForLineStartingWith(QString::fromLatin1(toldLine));
    ASSERT_TRUE(told) << "the start said nothing";
    const qsizetype colon = told->indexOf(QLatin1Char(':'));
    EXPECT_LT(told->left(colon).toInt(), 2000) << told->toStdString();
    const QString message = told->mid(colon + 2);
    EXPECT_TRUE(message.startsWith(
        QStringLiteral("Vexel is already running, but it does not respond. The folder "
                       "\u201cHanded Film\u201d was not opened.")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(argument(folder))) << message.toStdString();
    EXPECT_TRUE(start.succeeds());
    running.kill();
}

} // namespace

} // namespace vexel::journeys
