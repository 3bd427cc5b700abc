#include "journeys/Drive.h"

#include "app/AppEnvironment.h"
#include "app/DependencyContainer.h"
#include "app/EditorLaunch.h"
#include "app/screenshots/ScreenGrab.h"
#include "foundation/Json.h"
#include "foundation/StreamLogger.h"
#include "presentation/helpers/TutorialStep.h"
#include "presentation/support/Keyboard.h"
#include "presentation/views/shell/MainView.h"
#include "presentation/views/shell/MainWindowCommands.h"
#include "support/RunEventsUntil.h"
#include "support/WaitForWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace vexel::journeys {

namespace {

// As main() reads it: VEXEL_DEBUG_LOG=1 shows the private text of every line.
bool debugLogging() {
    const char* value = std::getenv("VEXEL_DEBUG_LOG");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

} // namespace

std::unique_ptr<AppController> startEditor(std::optional<std::filesystem::path> folder,
                                           std::shared_ptr<Logger> logger) {
    if (!logger) {
        logger = std::make_shared<StreamLogger>(stderr, debugLogging());
    }
    return launchEditor(std::move(logger), std::move(folder)).editor;
}

void startPastWelcome(std::unique_ptr<AppController>& app) {
    app = startEditor();
    ASSERT_TRUE(vexel::testing::waitForWindowExposed(app->window()));
    ASSERT_TRUE(waitUntil([&] { return app->startup()->isFinished(); }));
    activate(app->window());
    ASSERT_NO_FATAL_FAILURE(skipWelcome(*app));
}

bool waitForAutoSave(const Project& project) {
    const std::shared_ptr<const FileAutoSaveService> autoSave =
        DependencyContainer::makeAutoSaveService(
            AppEnvironment::system(std::make_shared<StreamLogger>(stderr)));
    return waitUntil([&] {
        try {
            return autoSave->exists() && autoSave->load() == project;
        } catch (...) {
            return false;
        }
    });
}

const Project& shownProject(const AppController& app) {
    return app.editorGraph()->timelineViewModel().project();
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    QTimer poll;
    poll.start(std::chrono::milliseconds(20));
    return vexel::testing::runEventsUntil(done, limit);
}

QFileDialog* waitForFilePanel(const QString& title) {
    return test::waitForFilePanel(title);
}

void answerFilePanel(QFileDialog& panel, const std::filesystem::path& path) {
    auto* name = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    // Typed once the panel has the keyboard, as a person types into a panel
    // in front; typed at once: key by key, the name completer's list would
    // open and take the Return.
    activate(panel);
    name->setFocus();
    name->setText(QFile::decodeName(path.c_str()));
    QTest::keyClick(name, Qt::Key_Return);
}

void activate(QWidget& window) {
    window.activateWindow();
    // The window itself, not a dialog over it that closed a moment ago: with
    // no window manager, the focus changes that closing sets off come in
    // their own time, and one still on its way would take the keyboard from
    // the window again, and close its menus.
    EXPECT_TRUE(waitUntil([&] {
        return window.windowHandle() != nullptr &&
               QGuiApplication::focusWindow() == window.windowHandle();
    })) << "the window \""
        << window.windowTitle().toStdString() << "\" did not get the keyboard; it went to "
        << (QGuiApplication::focusWindow() != nullptr
                ? QGuiApplication::focusWindow()->title().toStdString()
                : std::string("no window"));
}

void skipWelcome(const AppController& app) {
    QAbstractButton* skip = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QAbstractButton* button : app.window().findChildren<QAbstractButton*>()) {
            if (button->isVisible() && button->text() == QStringLiteral("Skip")) {
                skip = button;
            }
        }
        return skip != nullptr;
    })) << "no welcome to skip";
    QTest::mouseClick(skip, Qt::LeftButton);
    const TutorialState& tutorial = app.editorGraph()->tutorialState();
    ASSERT_TRUE(waitUntil([&] { return !tutorial.currentStep(); }));
}

void skipWelcomeIfShown(const AppController& app) {
    // The welcome comes with the editor's first showing, which may follow
    // the start-up's end.
    ASSERT_TRUE(waitUntil([&] {
        const MainView* view = app.window().mainView();
        return view != nullptr && view->isVisible();
    })) << "the editor never showed";
    if (app.editorGraph()->tutorialState().currentStep() == TutorialStep::welcome) {
        skipWelcome(app);
    }
}

namespace {

// What a click on the middle of `widget` meets, for a failure to tell.
std::string clickScene(const QWidget& widget) {
    const auto named = [](const QWidget* shown) {
        return shown == nullptr ? std::string("none")
                                : std::string(shown->metaObject()->className()) + " \"" +
                                      shown->windowTitle().toStdString() + "\"";
    };
    const QWidget* under = QApplication::widgetAt(widget.mapToGlobal(widget.rect().center()));
    return std::string(widget.isEnabled() ? "enabled" : "disabled") +
           (widget.isVisible() ? ", shown" : ", hidden") + "; its window " +
           (vexel::testing::isExposed(widget) ? "on the screen" : "not on the screen") +
           (widget.window()->isActiveWindow() ? ", active" : ", inactive") + "; under its middle " +
           (under == nullptr ? std::string("nothing") : under->metaObject()->className()) +
           "; popup open: " + named(QApplication::activePopupWidget()) +
           "; modal window: " + named(QApplication::activeModalWidget());
}

} // namespace

void chooseFromMenu(QToolButton& button, const QString& item) {
    QMenu* menu = button.menu();
    ASSERT_NE(menu, nullptr);
    QAction* action = nullptr;
    for (QAction* candidate : menu->actions()) {
        if (candidate->text() == item) {
            action = candidate;
        }
    }
    ASSERT_NE(action, nullptr) << "no item \"" << item.toStdString() << "\"";
    // The button runs its menu in a loop of its own: the item is clicked from
    // inside it, once the menu shows on the screen, which a busy machine may
    // take long to do. It is looked for until then, and never waited for
    // inside the loop, where a wait of its own would give up before ours.
    const QDeadlineTimer deadline(vexel::testing::patience());
    bool opened = false;
    bool clicked = false;
    bool chosen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, menu, [&] {
        opened = opened || menu->isVisible();
        if (vexel::testing::isExposed(*menu)) {
            poll.stop();
            clicked = true;
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            chosen = true;
        } else if (deadline.hasExpired()) {
            // Ends the menu's loop, so that the test goes on to say why.
            poll.stop();
            menu->close();
        }
    });
    // A menu that Qt closes before its item is clicked (as it closes them all
    // when the application goes inactive) is told of.
    bool closedUnclicked = false;
    const QObject scope;
    QObject::connect(menu, &QMenu::aboutToHide, &scope,
                     [&] { closedUnclicked = closedUnclicked || !clicked; });
    // Clicked as a person clicks: on a window that has the keyboard, which
    // also lets the focus changes of a dialog closed just before settle.
    activate(*button.window());
    poll.start();
    const std::string scene = clickScene(button);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return chosen; }))
        << "the menu of \"" << button.text().toStdString() << "\" "
        << (closedUnclicked ? "closed before its item was clicked"
            : opened        ? "did not show on the screen"
                            : "did not open")
        << "; the button was clicked " << scene;
}

void expectReopened(const AppController& app, const std::filesystem::path& folder,
                    const Project& saved) {
    ASSERT_TRUE(vexel::testing::waitForWindowExposed(app.window()));
    ASSERT_TRUE(waitUntil([&] { return app.startup()->isFinished(); }))
        << "the start-up did not end (was a question asked?)";
    const MainViewModel& document = app.editorGraph()->mainViewModel();
    EXPECT_EQ(document.currentProjectURL(), folder);
    EXPECT_FALSE(document.isDirty());
    EXPECT_EQ(shownProject(app), saved);
    waitForPreview(app);
}

void waitForPreview(const AppController& app) {
    MainView* view = app.window().mainView();
    ASSERT_NE(view, nullptr);
    const PreviewRebuilder& rebuilder = view->previewRebuilder();
    const PreviewViewModel& preview = app.editorGraph()->previewViewModel();
    auto ended = [](const std::optional<TaskHandle>& task) { return !task || task->isFinished(); };
    EXPECT_TRUE(waitUntil([&] {
        return ended(rebuilder.pendingRebuild()) && ended(preview.loadingTask()) &&
               preview.hasContent() && preview.player().currentVideoFrame().has_value();
    })) << "the preview did not load";
}

void waitForEdits(const AppController& app) {
    test::settle();
    if (const std::optional<TaskHandle> command = app.window().commands().lastTask()) {
        EXPECT_TRUE(waitUntil([&] { return command->isFinished(); })) << "the command did not end";
    }
    test::awaitTask(app.editorGraph()->timelineViewModel().holdEdits());
    test::settle();
}

void dropFiles(QWidget& target, const QList<QUrl>& files) {
    QMimeData data;
    data.setUrls(files);
    const QPoint point = target.rect().center();
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    ASSERT_TRUE(enter.isAccepted()) << "the drop target refused the files";
    QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QApplication::sendEvent(&target, &drop);
    ASSERT_TRUE(drop.isAccepted()) << "the drop was not taken";
}

void dropOneClip(QWidget& panel, const TimelineViewModel& timeline,
                 const std::filesystem::path& clip) {
    dropFiles(panel, {fileUrl(clip)});
    ASSERT_TRUE(waitUntil([&] {
        return timeline.importingCount() == 0 && timeline.project().videoClips().size() == 1;
    })) << "the dropped clip did not arrive";
}

QUrl fileUrl(const std::filesystem::path& path) {
    return QUrl::fromLocalFile(QFile::decodeName(path.c_str()));
}

DraggableClipBar* barOf(const TimelinePanel& panel, const Uuid& clipId) {
    for (DraggableClipBar* bar : panel.findChildren<DraggableClipBar*>()) {
        if (bar->isVisible() && bar->clip().id == clipId) {
            return bar;
        }
    }
    return nullptr;
}

namespace {

// Waits for the save that `keys` start through the file panel `title`,
// answered with `folder`; `answer` settles what the panel asks then.
void saveThroughPanel(MainWindow& window, QKeyCombination keys, const QString& title,
                      const std::filesystem::path& folder, const std::function<void()>& answer) {
    const MainWindowCommands& commands = window.commands();
    const std::optional<TaskHandle> before = commands.lastTask();
    activate(window);
    test::press(window, keys);
    QFileDialog* panel = waitForFilePanel(title);
    ASSERT_NE(panel, nullptr);
    ASSERT_NO_FATAL_FAILURE(answerFilePanel(*panel, folder));
    ASSERT_NO_FATAL_FAILURE(answer());
    ASSERT_TRUE(waitUntil([&] {
        return commands.lastTask() != before && commands.lastTask()->isFinished();
    })) << "the save did not end";
    const MainViewModel& document = window.editorGraph()->mainViewModel();
    EXPECT_EQ(document.currentProjectURL(), folder);
    EXPECT_FALSE(document.isDirty()) << "the project was not saved";
}

} // namespace

void saveWithKeys(MainWindow& window, const std::filesystem::path& folder) {
    saveThroughPanel(window, Qt::CTRL | Qt::Key_S, QStringLiteral("Save Project"), folder, [] {});
}

namespace {

// Answers Replace to the question whether to replace the project in `folder`.
void answerReplace(const std::filesystem::path& folder) {
    QMessageBox* replace = test::waitForQuestion();
    ASSERT_NE(replace, nullptr);
    EXPECT_EQ(replace->text(),
              QStringLiteral("\u201c%1\u201d already exists. Do you want to replace it?")
                  .arg(QFile::decodeName(folder.filename().c_str())));
    QAbstractButton* button = test::buttonNamed(*replace, QStringLiteral("Replace"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

void saveAsOverWithKeys(MainWindow& window, const std::filesystem::path& folder) {
    saveThroughPanel(window, Qt::CTRL | Qt::SHIFT | Qt::Key_S, QStringLiteral("Save Project As"),
                     folder, [&] { answerReplace(folder); });
}

void saveOverWithKeys(MainWindow& window, const std::filesystem::path& folder) {
    saveThroughPanel(window, Qt::CTRL | Qt::Key_S, QStringLiteral("Save Project"), folder,
                     [&] { answerReplace(folder); });
}

namespace {

// Runs the application's event loop, in which `ask` asks to quit, until the
// loop ends; its exit code, or none when a question opened (and was not
// answered with `answer`) or nothing ended it.
std::optional<int> quitThrough(MainWindow& window, const std::function<void()>& ask,
                               const std::optional<QString>& answer) {
    activate(window);
    bool asked = false;
    bool answered = false;
    QTimer::singleShot(0, &window, ask);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&watch, &asked, &answered, &answer] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* question = qobject_cast<QMessageBox*>(widget);
            if (question == nullptr || !question->isVisible()) {
                continue;
            }
            QAbstractButton* button =
                answer && !answered ? test::buttonNamed(*question, *answer) : nullptr;
            if (button != nullptr) {
                // Clicked through the window system once the question is where
                // it shows: a click on a window still being placed lands on
                // whatever lies there in the end, another answer or none.
                if (vexel::testing::isExposed(*question)) {
                    answered = true;
                    watch.stop();
                    QTest::mouseClick(button, Qt::LeftButton);
                    watch.start();
                }
                return;
            } else {
                asked = true;
                QCoreApplication::exit(-1);
            }
        }
    });
    watch.start(std::chrono::milliseconds(20));
    bool timedOut = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&timedOut] {
        timedOut = true;
        QCoreApplication::exit(-1);
    });
    limit.start(vexel::testing::patience());
    const int code = QApplication::exec();
    if (asked || timedOut) {
        // What was on the screen, for a quit that went otherwise than meant.
        std::printf("quit %s%s; windows shown:\n", timedOut ? "timed out" : "was asked",
                    answered ? " after its answer" : "");
        for (const QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible()) {
                const auto* question = qobject_cast<const QMessageBox*>(widget);
                std::printf("  %s \"%s\" %s\n", widget->metaObject()->className(),
                            widget->windowTitle().toUtf8().constData(),
                            question ? question->text().toUtf8().constData() : "");
            }
        }
        return std::nullopt;
    }
    return code;
}

} // namespace

std::optional<int> quitWithKeys(MainWindow& window, const std::optional<QString>& answer) {
    return quitThrough(
        window, [&window] { test::press(window, Qt::CTRL | Qt::Key_Q); }, answer);
}

std::optional<int> quitByClosing(MainWindow& window) {
    // As the window manager's close button asks.
    return quitThrough(
        window, [&window] { window.close(); }, std::nullopt);
}

void writeProject(const Project& project, const std::filesystem::path& file) {
    const std::filesystem::path partial = file.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << Json(project).dump();
        if (!out.flush()) {
            throw std::runtime_error("cannot write " + partial.string());
        }
    }
    // Whole or not at all, for a reader that may look at any moment.
    std::filesystem::rename(partial, file);
}

Project readProject(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + file.string());
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return Json::parse(text).get<Project>();
}

} // namespace vexel::journeys
