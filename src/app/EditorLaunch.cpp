/*
 * Keeps to one editor per user: it derives the lock, socket and instance name from the instance
 * folder, then tries to claim the instance. When another editor answers, the folder is handed over
 * and an empty launch returns. When that editor cannot be reached or cannot take the folder, a
 * warning is shown and the result carries code 1. Otherwise a new AppController gets the claim, or
 * none when the claim could not be tried, and is started.
 */
#include "app/EditorLaunch.h"

#include "app/AppEnvironment.h"
#include "foundation/DataHome.h"
#include "foundation/PrivateFolder.h"
#include "platform/instance/InstanceError.h"
#include "platform/instance/UnixSocketAddress.h"

#include <QFile>
#include <QMessageBox>

#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <string>
#include <utility>

namespace vexel {

namespace {

// How long a running editor may take to take a folder: it answers from its
// event loop, which nothing holds up for long once it is built. One that is
// starting or ending is given the time that takes.
constexpr std::chrono::milliseconds answerPatience{1500};
constexpr std::chrono::seconds busyPatience{20};

// Plain text, so a folder name or path is shown as typed and never read as markup.
void tellNotAnswering(const std::optional<std::filesystem::path>& folder) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Vexel"),
                    QStringLiteral("Vexel is already running, but it does not respond."),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(
        folder ? QStringLiteral("The folder \u201c%1\u201d was not opened. Wait until Vexel "
                                "responds and open %2 with Open, or end Vexel and start it again.")
                     .arg(QFile::decodeName(folder->filename().c_str()),
                          QFile::decodeName(folder->c_str()))
               : QStringLiteral("Wait until it responds and start it again, or end it first."));
    box.exec();
}

// Shown when the running editor exists but cannot listen, so a folder cannot be passed to it.
void tellCannotHandOver(const std::optional<std::filesystem::path>& folder) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Vexel"),
                    folder ? QStringLiteral("Vexel is already running, but it cannot take "
                                            "the folder \u201c%1\u201d from here.")
                                 .arg(QFile::decodeName(folder->filename().c_str()))
                           : QStringLiteral("Vexel is already running, but it cannot be "
                                            "reached from here."),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(folder ? QStringLiteral("Open %1 with Open in the running editor.")
                                        .arg(QFile::decodeName(folder->c_str()))
                                  : QStringLiteral("Switch to its window."));
    box.exec();
}

void tellCannotOpen(const std::filesystem::path& folder) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Vexel"),
                    QStringLiteral("The folder cannot be opened: its path is too long."),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(QFile::decodeName(folder.filename().c_str()));
    box.exec();
}

} // namespace

// Called again on each launch; nothing is cached.
instance::InstancePaths editorInstancePaths() {
    const std::filesystem::path folder = instanceFolder();
    // The last two members, the name and the reason the lock is unusable, are filled in below.
    instance::InstancePaths paths{folder / "editor.lock", folder / "editor.socket", {}, {}};
    const std::string digest = instanceKey(folder);
    // The effective user id and the folder's key keep the names of different users and different
    // instance folders apart.
    paths.name = "com.vexel.app-" + std::to_string(::geteuid()) + "-" + digest;
    try {
        ensurePrivateFolderAndParents(folder);
    } catch (const std::exception& error) {
        // A link there could lead the lock anywhere; a read-only place has
        // none. The name alone keeps other starts out then.
        paths.lockUnusable = error.what();
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Only when the socket path cannot serve as a Unix socket address does it move to an absolute
    // XDG_RUNTIME_DIR. The digest keeps that shorter name distinct for each folder.
    if (!instance::unixSocketAddress(paths.socket) && runtime != nullptr && runtime[0] == '/') {
        paths.socket = std::filesystem::path(runtime) / ("vexel-" + digest + ".socket");
    }
    return paths;
}

EditorLaunch launchEditor(std::shared_ptr<Logger> logger,
                          std::optional<std::filesystem::path> folder) {
    std::unique_ptr<instance::PrimaryInstance> primary;
    std::string unguarded;
    // A path too long to hand over is refused before any claim, even when no other editor runs.
    // The user then sees one clear cause instead of a failed hand-over.
    if (folder && folder->native().size() > instance::maxHandOverPathBytes) {
        tellCannotOpen(*folder);
        return {nullptr, 1};
    }
    try {
        instance::ClaimOptions options;
        options.patience = answerPatience;
        options.busyPatience = busyPatience;
        options.awaitingAnswer = [logger] {
            logger->logPublic(LogLevel::debug, "[App] Waiting for the running editor to answer");
        };
        std::optional<instance::PrimaryInstance> claimed =
            instance::claimInstance(editorInstancePaths(), folder, options);
        // No claim means a running editor answered and took the folder, so this process builds
        // nothing.
        if (!claimed) {
            logger->logPublic(LogLevel::debug, "[App] The running editor took over");
            return {};
        }
        primary = std::make_unique<instance::PrimaryInstance>(std::move(*claimed));
        // The claim holds without a server. This editor runs, but later starts cannot pass it a
        // folder.
        if (primary->server() == nullptr) {
            logger->error("[App] Later starts cannot reach this editor: " +
                          primary->listenFailure());
        }
    } catch (const instance::InstanceError& error) {
        // cannotListen means the other editor exists but has no socket. Every other kind is
        // treated as not answering within the patience.
        if (error.kind() == instance::InstanceError::Kind::cannotListen) {
            logger->logPublic(LogLevel::error, "[App] The running editor cannot take a folder");
            tellCannotHandOver(folder);
        } else {
            logger->logPublic(LogLevel::error, "[App] The running editor does not answer");
            tellNotAnswering(folder);
        }
        return {nullptr, 1};
    } catch (const std::exception& error) {
        // Without a home folder there is nowhere to look for another editor:
        // this one runs, but leaves every shared file alone.
        logger->error(std::string("[App] Cannot make sure this is the only editor: ") +
                      error.what());
    }
    // Also reached after a non-instance error, with primary still empty.
    auto editor =
        std::make_unique<AppController>(AppEnvironment::system(logger), std::move(folder));
    // The claim is handed over before start, so the editor holds it from its first step.
    editor->becomeTheEditor(std::move(primary));
    editor->start();
    return {std::move(editor), 0};
}

} // namespace vexel
