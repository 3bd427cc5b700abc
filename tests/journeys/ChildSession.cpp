/*
 * Starts this same test program again as a child process, passing a flag, a step name and
 * arguments, and reads the child's standard output as lines. Raw bytes gather in pending_, and
 * each complete line moves to lines_. The wait methods pull lines from there in order and echo
 * each one with a "[child]" prefix, throwing away lines nobody asked for. On the child side,
 * ChildRun::take strips the flag and everything after it from argv, and announce writes the lines
 * the parent waits for.
 */
#include "journeys/ChildSession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

#include <signal.h>

#include <cstdio>
#include <cstring>

namespace vexel::journeys {

namespace {

// ChildRun::take looks for this same spelling in the child, so both sides depend on it.
constexpr const char* childFlag = "--journey-child";

} // namespace

ChildSession::ChildSession(const std::string& step, const QStringList& arguments,
                           const QProcessEnvironment& environment) {
    process_.setProgram(QCoreApplication::applicationFilePath());
    process_.setArguments(
        QStringList{QString::fromLatin1(childFlag), QString::fromStdString(step)} + arguments);
    QProcessEnvironment withDeadline = environment;
    // The deadline is added on top of the caller's environment, replacing any value it already set
    // under this name.
    withDeadline.insert(QString::fromLatin1(vexel::testing::testDeadlineVariable),
                        QString::fromStdString(vexel::testing::childTestDeadline()));
    process_.setProcessEnvironment(withDeadline);
    // Only standard output is captured. The child's errors go straight to this process's error
    // stream.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
}

ChildSession::~ChildSession() {
    if (process_.state() != QProcess::NotRunning) {
        kill();
    }
    // Everything the child wrote is drained and echoed, so a failed journey's log shows all of it.
    readOutput();
    takeUntil([](const QString&) { return false; });
}

bool ChildSession::waitForLine(const QString& line, std::chrono::milliseconds limit) {
    return waitFor([&line](const QString& written) { return written == line; }, limit).has_value();
}

std::optional<QString> ChildSession::waitForLineStartingWith(const QString& prefix,
                                                             std::chrono::milliseconds limit) {
    std::optional<QString> line =
        waitFor([&prefix](const QString& written) { return written.startsWith(prefix); }, limit);
    if (line) {
        line->remove(0, prefix.size());
    }
    return line;
}

std::optional<QString> ChildSession::waitFor(const std::function<bool(const QString&)>& wanted,
                                             std::chrono::milliseconds limit) {
    const QDeadlineTimer deadline(limit);
    while (true) {
        readOutput();
        // Lines before the match are used up. If the child wrote "a", "b", "ready", then waiting
        // for "ready" also drops "b", and a later wait for "b" fails.
        if (std::optional<QString> found = takeUntil(wanted)) {
            return found;
        }
        // This check comes after taking lines, so lines written before the child exited are still
        // found.
        if (process_.state() == QProcess::NotRunning || deadline.hasExpired()) {
            return std::nullopt;
        }
        // A process that is still starting has no output to read yet. Waiting at least 1 ms keeps
        // each wait short and bounded.
        if (process_.state() == QProcess::Starting) {
            process_.waitForStarted(int(std::max<qint64>(1, deadline.remainingTime())));
        } else {
            process_.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        }
    }
}

void ChildSession::kill() {
    process_.kill();
    // A killed process always ends, but a busy machine may take its time.
    process_.waitForFinished(-1);
    readOutput();
}

void ChildSession::freeze() {
    ::kill(pid_t(process_.processId()), SIGSTOP);
}

bool ChildSession::waitForExit(std::chrono::milliseconds limit) {
    const QDeadlineTimer deadline(limit);
    while (process_.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        process_.waitForFinished(int(std::max<qint64>(1, deadline.remainingTime())));
        // Reading while waiting shows output as it arrives, and keeps the pipe from filling up and
        // blocking the child before it exits.
        readOutput();
        takeUntil([](const QString&) { return false; });
    }
    readOutput();
    takeUntil([](const QString&) { return false; });
    return process_.state() == QProcess::NotRunning;
}

bool ChildSession::succeeds(std::chrono::milliseconds limit) {
    return waitForExit(limit) && process_.exitStatus() == QProcess::NormalExit &&
           process_.exitCode() == 0;
}

void ChildSession::readOutput() {
    pending_ += process_.readAllStandardOutput();
    // A line without its newline yet stays in pending_. For example, "ab\ncd" yields "ab" and
    // keeps "cd".
    for (qsizetype end = pending_.indexOf('\n'); end >= 0; end = pending_.indexOf('\n')) {
        lines_.push_back(QString::fromUtf8(pending_.left(end)));
        pending_.remove(0, end + 1);
    }
}

std::optional<QString> ChildSession::takeUntil(const std::function<bool(const QString&)>& wanted) {
    std::optional<QString> found;
    while (!found && !lines_.empty()) {
        QString line = std::move(lines_.front());
        lines_.pop_front();
        std::printf("[child] %s\n", line.toUtf8().constData());
        if (wanted(line)) {
            found = std::move(line);
        }
    }
    std::fflush(stdout);
    return found;
}

std::optional<ChildRun> ChildRun::take(int& argc, char** argv) {
    // The flag only counts when a step name follows it. A flag that is the last argument is
    // ignored.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], childFlag) != 0) {
            continue;
        }
        ChildRun run{argv[i + 1], {}};
        for (int k = i + 2; k < argc; ++k) {
            run.arguments.emplace_back(argv[k]);
        }
        // Cutting argv at the flag hides the child's part from the test framework. The null entry
        // keeps argv terminated at its new length.
        argc = i;
        argv[argc] = nullptr;
        return run;
    }
    return std::nullopt;
}

QString argument(const std::filesystem::path& path) {
    // Turns the path's native bytes into a QString, as the child will expect to receive it.
    return QFile::decodeName(path.c_str());
}

void announce(std::string_view line) {
    // A string_view need not end in a null byte, so its length is passed explicitly. Flushing lets
    // the parent see the line right away.
    std::printf("%.*s\n", int(line.size()), line.data());
    std::fflush(stdout);
}

} // namespace vexel::journeys
