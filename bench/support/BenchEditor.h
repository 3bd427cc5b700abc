#pragma once

#include "app/AppController.h"
#include "app/AppEnvironment.h"
#include "foundation/Logger.h"
#include "platform/playback/SilentAudioSink.h"
#include "presentation/support/ManualTime.h"
#include "presentation/viewmodels/EditorGraph.h"
#include "presentation/views/kit/DialogService.h"
#include "support/InMemorySecretStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

// The application as main() builds it, offscreen, over folders of a run's
// own, its time in the run's hand.
namespace vexel::bench {

// The longest a step may take before the run is given up as stuck.
inline constexpr qint64 kStepLimitMs = 120000;

// Nothing is asked of the user in these runs: any alert is cancelled.
class NoDialogs final : public DialogService {
public:
    QCoro::Task<int> alert(AlertRequest request) override {
        std::fprintf(stderr, "unexpected alert: %s\n", request.message.toStdString().c_str());
        for (std::size_t index = 0; index < request.buttons.size(); ++index) {
            if (request.buttons[index].role == AlertButtonRole::cancel) {
                co_return static_cast<int>(index);
            }
        }
        co_return -1;
    }
    QCoro::Task<std::optional<int>> alert(AlertRequest request, std::stop_token) override {
        QCoro::Task<int> asking = alert(std::move(request));
        co_return co_await asking;
    }
    QCoro::Task<std::vector<std::filesystem::path>> filePanel(FilePanelRequest) override {
        co_return std::vector<std::filesystem::path>{};
    }
    void openUrl(const QUrl&) override {}
};

// Handles events until `done` holds; throws when it takes far too long.
template <typename Done> void runUntil(Done done, const char* what) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (elapsed.elapsed() > kStepLimitMs) {
            throw std::runtime_error(std::string("stuck: ") + what);
        }
    }
}

inline void settle() {
    for (int round = 0; round < 20; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// The application over folders of its own, its time in the run's hand.
struct Editor {
    explicit Editor(const std::filesystem::path& root,
                    std::optional<std::filesystem::path> folder = std::nullopt) {
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
        AppEnvironment environment;
        environment.logger = std::make_shared<NullLogger>();
        environment.secretStore = std::make_shared<vexel::testing::InMemorySecretStore>();
        const QString settingsFile = QString::fromStdString((root / "settings.ini").string());
        environment.openUserDefaults = [settingsFile] {
            auto settings = std::make_unique<QSettings>(settingsFile, QSettings::IniFormat);
            settings->setValue("hasCompletedOnboarding", true);
            return settings;
        };
        environment.autoSaveDirectory = root / "autosave";
        environment.environment = [](const std::string&) { return std::optional<std::string>(); };
        environment.clock = time;
        environment.sleep = time->sleepAction();
        environment.makePlayer = [] {
            auto clock = std::make_shared<playback::SteadyMonotonicClock>();
            return std::make_unique<playback::Player>(
                clock, std::make_unique<playback::SilentAudioSink>(clock));
        };
        environment.infoDictionary = AppEnvironment::buildInfoDictionary();
        app = std::make_unique<AppController>(std::move(environment), std::move(folder),
                                              std::make_unique<NoDialogs>(), [] {});
        app->window().resize(1440, 900);
        app->start();
        runUntil([this] { return app->startup() && app->startup()->isFinished(); }, "start-up");
        settle();
    }

    EditorGraph& graph() const { return *app->editorGraph(); }

    // Lets the editor rest a few seconds, as a user does between edits, and
    // waits for what it does once rested.
    void rest() {
        for (int step = 0; step < 20; ++step) {
            time->advance(std::chrono::milliseconds(250));
            settle();
        }
        HeapTrimmer* trimmer = app->heapTrimmer();
        runUntil(
            [&] { return !trimmer->pendingRelease() || trimmer->pendingRelease()->isFinished(); },
            "the editor at rest");
    }

    // Lets the preview's rebuild pause pass and waits for the rebuilt
    // preview's first frame on screen.
    void awaitPreview() {
        settle();
        PreviewViewModel& preview = graph().previewViewModel();
        bool framed = false;
        const QMetaObject::Connection connection = QObject::connect(
            &preview.player(), &playback::Player::videoFrameChanged, [&] { framed = true; });
        time->advance(std::chrono::milliseconds(250));
        runUntil(
            [&] {
                const std::optional<TaskHandle>& loading = preview.loadingTask();
                return loading && loading->isFinished() && (framed || !preview.hasContent());
            },
            "preview rebuild");
        QObject::disconnect(connection);
        settle();
    }

    // Moves the playhead as a click on the ruler does and waits for the frame
    // there.
    void seek(double seconds) {
        PreviewViewModel& preview = graph().previewViewModel();
        if (!preview.hasContent()) {
            return;
        }
        bool framed = false;
        const QMetaObject::Connection connection = QObject::connect(
            &preview.player(), &playback::Player::videoFrameChanged, [&] { framed = true; });
        preview.seek(seconds);
        runUntil([&] { return framed; }, "a seek");
        QObject::disconnect(connection);
        settle();
    }

    template <typename Task> void await(Task task, const char* what) {
        bool finished = false;
        std::exception_ptr failure;
        auto run = [](Task task, bool* finished, std::exception_ptr* failure) -> QCoro::Task<void> {
            try {
                co_await std::move(task);
            } catch (...) {
                *failure = std::current_exception();
            }
            *finished = true;
        };
        auto running = run(std::move(task), &finished, &failure);
        runUntil([&] { return finished; }, what);
        if (failure) {
            std::rethrow_exception(failure);
        }
    }

    std::shared_ptr<vexel::test::ManualTime> time = std::make_shared<vexel::test::ManualTime>();
    std::unique_ptr<AppController> app;
};

} // namespace vexel::bench
