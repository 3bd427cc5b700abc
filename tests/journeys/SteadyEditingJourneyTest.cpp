// A person who edits every two or three seconds, never pausing long enough
// for the auto-save's quiet wait, and whose editor is killed at a random
// moment, twice: every edit made 15 s or more before a kill is there when
// the next start recovers the work.
#include "app/screenshots/ScreenGrab.h"
#include "foundation/Uuid.h"
#include "journeys/ChildSession.h"
#include "journeys/Drive.h"
#include "journeys/JourneySteps.h"
#include "journeys/PrivateHome.h"
#include "journeys/SteadyEdits.h"
#include "presentation/support/EventLoop.h"
#include "presentation/views/timeline/AddTextPopover.h"
#include "presentation/views/timeline/TimelineActionBar.h"
#include "presentation/views/timeline/TimelinePanel.h"
#include "support/WaitForWindow.h"
#include "support/media/MovieMaker.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace vexel::journeys {

namespace {

// Adds the text `name` with "Add Text", as a person does; the moment of the
// click on Add.
std::chrono::nanoseconds addText(TimelinePanel& panel, const TimelineViewModel& timeline,
                                 const std::string& name) {
    chooseFromMenu(*panel.actionBar()->addButton(), QStringLiteral("Add Text"));
    AddTextPopover* form = panel.addTextPopover();
    EXPECT_TRUE(waitUntil([&] { return form->isVisible(); })) << "no add-text form opened";
    QTest::keyClicks(form->field(), QString::fromStdString(name));
    const std::chrono::nanoseconds made = sinceBoot();
    QTest::mouseClick(form->addButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] {
        const std::vector<std::string> names = textNames(timeline.project());
        return std::find(names.begin(), names.end(), name) != names.end();
    })) << "the text "
        << name << " was not added";
    return made;
}

} // namespace

void steadySession(const std::vector<std::string>& arguments) {
    ASSERT_TRUE(arguments.size() == 3u || arguments.size() == 4u)
        << "fresh or recover, the session's number, edit or end, and a clip to drop";
    const bool recover = arguments[0] == "recover";
    const std::string session = arguments[1];
    const bool edits = arguments[2] == "edit";
    const std::optional<std::filesystem::path> clip =
        arguments.size() == 4u ? std::optional<std::filesystem::path>(arguments[3]) : std::nullopt;

    std::unique_ptr<AppController> app = startEditor();
    ASSERT_TRUE(vexel::testing::waitForWindowExposed(app->window()));
    if (recover) {
        // The question comes within the start-up, which ends without one when
        // there is nothing to recover.
        const auto question = [] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(widget);
                    box != nullptr && box->isVisible()) {
                    return box;
                }
            }
            return static_cast<QMessageBox*>(nullptr);
        };
        ASSERT_TRUE(waitUntil([&] {
            return (question() != nullptr && vexel::testing::isExposed(*question())) ||
                   (app->startup() && app->startup()->isFinished());
        })) << "the start-up neither asked about recovery nor ended";
        if (question() == nullptr) {
            ADD_FAILURE() << "no question was opened";
            announce(recoveredLine); // nothing to recover
            return;
        }
        QAbstractButton* recoverButton = test::buttonNamed(*question(), QStringLiteral("Recover"));
        ASSERT_NE(recoverButton, nullptr);
        QTest::mouseClick(recoverButton, Qt::LeftButton);
    }
    ASSERT_TRUE(waitUntil([&] { return app->startup() && app->startup()->isFinished(); }));
    const TimelineViewModel& timeline = app->editorGraph()->timelineViewModel();
    announce(recoveredLine + joined(textNames(timeline.project())));
    for (const Clip& video : timeline.project().videoClips()) {
        EXPECT_TRUE(video.assetURL && std::filesystem::is_regular_file(*video.assetURL))
            << "the media of " << video.assetName << " went";
    }
    if (!edits) {
        return;
    }
    skipWelcomeIfShown(*app);

    auto* panel = app->window().findChild<TimelinePanel*>();
    ASSERT_NE(panel, nullptr) << "the window shows no timeline";
    if (clip && !recover) {
        ASSERT_NO_FATAL_FAILURE(dropOneClip(*panel, timeline, *clip));
    }
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> pause(2000, 3000);
    // Until it is killed, or the test's time is all but up.
    const auto until = std::chrono::steady_clock::now() + vexel::testing::patience();
    for (int n = 1; std::chrono::steady_clock::now() < until; ++n) {
        const std::string name = "S" + session + " edit " + std::to_string(n);
        const std::chrono::nanoseconds made = addText(*panel, timeline, name);
        announce(editLine + name + " at " + std::to_string(made.count()));
        const std::chrono::nanoseconds next = made + std::chrono::milliseconds(pause(random));
        waitUntil([&] { return sinceBoot() >= next; }, 4s);
    }
    ADD_FAILURE() << "the session was not killed";
}

namespace {

// VEXEL_STEADY_KILLS sessions killed in turn (2 unless said), each after 20
// to 40 s of editing, then one more that only recovers.
int killsToMake() {
    const char* value = std::getenv("VEXEL_STEADY_KILLS");
    const int kills = value != nullptr ? std::atoi(value) : 0;
    return kills > 0 ? kills : 2;
}

// An editor of a journey, started and killed in turn: its folders, its
// session running now, and what its sessions made and kept.
struct SteadyEditor {
    std::string name;
    QProcessEnvironment environment;
    std::unique_ptr<ChildSession> child;
    int session = 0;
    std::vector<std::string> kept;
    std::vector<Edit> edits;
    std::chrono::nanoseconds killedAt{0};

    // Starts its next session, fresh (dropping `clip`, if any) or recovering,
    // editing or ending at once, and checks what that start recovered.
    void start(bool fresh, bool edit, const std::optional<std::filesystem::path>& clip = {}) {
        ++session;
        const std::string label = name + std::to_string(session);
        QStringList arguments{QString::fromLatin1(fresh ? "fresh" : "recover"),
                              QString::fromStdString(label),
                              QString::fromLatin1(edit ? "edit" : "end")};
        if (fresh && clip) {
            arguments << argument(*clip);
        }
        child = std::make_unique<ChildSession>(steadySessionStep, arguments, environment);
        const std::optional<QString> recovered =
            child->waitForLineStartingWith(QString::fromLatin1(recoveredLine));
        ASSERT_TRUE(recovered) << "session " << label << " did not start";
        const std::vector<std::string> names = split(*recovered);
        if (!fresh) {
            SCOPED_TRACE("session " + label);
            expectEditsKept(kept, names, edits, killedAt, session - 1);
        }
        kept = names;
        edits.clear();
    }

    void kill() {
        killedAt = sinceBoot();
        child->kill();
        ASSERT_EQ(child->process().exitStatus(), QProcess::CrashExit);
        collectLastEdits(*child, edits);
        std::printf("steady editing: session %s%d killed after %zu edits\n", name.c_str(), session,
                    edits.size());
    }
};

TEST(SteadyEditingJourney, EveryEditOlderThanFifteenSecondsSurvivesAKill) {
    const JourneyHome home;
    EditingSpans spans("steady editing");

    SteadyEditor editor;
    editor.environment = home.environment();
    const int kills = killsToMake();
    for (int session = 1; session <= kills; ++session) {
        ASSERT_NO_FATAL_FAILURE(editor.start(session == 1, true));
        ASSERT_NO_FATAL_FAILURE(collectEdits(*editor.child, session, spans.next(), editor.edits));
        ASSERT_NO_FATAL_FAILURE(editor.kill());
    }
    ASSERT_NO_FATAL_FAILURE(editor.start(false, false));
    EXPECT_TRUE(editor.child->succeeds()) << "the last session's checks failed";
}

// A clean-up tool empties the instance folder while the user edits, and the
// program is started again meanwhile: the start hands over rather than run
// beside the editor (where it would offer the live work as lost, and its
// Discard would delete the auto-save), and the editor, killed right after,
// loses no edit older than 15 s.
TEST(SteadyEditingJourney, AnInstanceFolderRemovedMidwayLosesNoEditOlderThanFifteenSeconds) {
    const JourneyHome home;
    EditingSpans spans("steady editing, instance folder removed");

    SteadyEditor editor;
    editor.environment = home.environment();
    ASSERT_NO_FATAL_FAILURE(editor.start(true, true));
    ASSERT_NO_FATAL_FAILURE(collectEdits(*editor.child, 1, spans.next(), editor.edits));

    std::filesystem::remove_all(home / "data" / "com.vexel.app" / "instance");
    {
        ChildSession later(secondStartStep, {}, home.environment());
        EXPECT_TRUE(later.waitForLine(QString::fromLatin1(handedOver)))
            << "the later start ran beside the editor";
        EXPECT_TRUE(later.waitForExit());
    }
    ASSERT_NO_FATAL_FAILURE(editor.kill());
    ASSERT_NO_FATAL_FAILURE(editor.start(false, false));
    EXPECT_TRUE(editor.child->succeeds()) << "the next session's checks failed";
}

// The imported media files, staged as "<UUID>_<name>", that any editor keeps
// in the cache folder `cache` (not the carrier movies that an editor makes and
// renames there itself).
std::set<std::filesystem::path> stagedImports(const std::filesystem::path& cache) {
    std::set<std::filesystem::path> files;
    std::error_code error;
    for (const auto& root : std::filesystem::directory_iterator(cache / "vexel", error)) {
        std::error_code inner;
        for (const auto& file :
             std::filesystem::directory_iterator(root.path() / "com.vexel.staged", inner)) {
            const std::string name = file.path().filename().string();
            if (name.size() > 37 && name[36] == '_' && Uuid::parse(name.substr(0, 36))) {
                files.insert(file.path());
            }
        }
    }
    return files;
}

// Two editors over two data folders share one cache folder, each killed in
// turn and started again while the other edits, then both at once: every
// start leaves the other's staged media alone, and each recovers every edit
// made 15 s or more before its kill, with its clip.
TEST(SteadyEditingJourney, TwoEditorsOverOneCacheFolderLoseNoEditAndNoStagedFile) {
    const JourneyHome home;
    EditingSpans spans("steady editing, two editors");
    const std::filesystem::path clip = home / "steady clip.mp4";
    vexel::testing::writeTestMovie(clip, {.width = 320, .height = 180, .frameCount = 60});

    SteadyEditor a;
    a.name = "A";
    a.environment = home.environment();
    SteadyEditor b;
    b.name = "B";
    b.environment = home.environment();
    b.environment.insert(QStringLiteral("XDG_DATA_HOME"), argument(home / "data-b"));
    std::set<std::filesystem::path> staged;
    const auto expectStagedKept = [&](const char* when) {
        for (const std::filesystem::path& file : staged) {
            EXPECT_TRUE(std::filesystem::exists(file)) << file << " went " << when;
        }
    };

    ASSERT_NO_FATAL_FAILURE(a.start(true, true, clip));
    ASSERT_NO_FATAL_FAILURE(b.start(true, true, clip));
    const auto editAndKill = [&](SteadyEditor& editor) {
        ASSERT_NO_FATAL_FAILURE(
            collectEdits(*editor.child, editor.session, spans.next(), editor.edits));
        staged.merge(stagedImports(home / "cache"));
        ASSERT_NO_FATAL_FAILURE(editor.kill());
    };
    // Each killed while the other edits, and started again beside it.
    for (SteadyEditor* editor : {&a, &b}) {
        ASSERT_NO_FATAL_FAILURE(editAndKill(*editor));
        ASSERT_NO_FATAL_FAILURE(editor->start(false, true));
        expectStagedKept("at a start beside a running editor");
    }
    // Then both; each start finds the other's unsaved work waiting.
    for (SteadyEditor* editor : {&a, &b}) {
        ASSERT_NO_FATAL_FAILURE(editAndKill(*editor));
    }
    EXPECT_GE(staged.size(), 2u) << "the clips were not staged";
    for (SteadyEditor* editor : {&a, &b}) {
        ASSERT_NO_FATAL_FAILURE(editor->start(false, false));
        EXPECT_TRUE(editor->child->succeeds()) << editor->name << "'s last checks failed";
        expectStagedKept("at a start after both were killed");
    }
}

} // namespace

} // namespace vexel::journeys
