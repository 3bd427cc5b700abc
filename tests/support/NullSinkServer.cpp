/*
 * Runs a private PulseAudio server for tests. launch starts the pulseaudio program with its
 * folders, socket and log inside a fresh temporary folder. Only the native-protocol module and a
 * float, 44.1 kHz stereo null sink are loaded, and launch waits until the log reports startup and
 * the socket accepts a connection. NullSinkServer owns that folder and the server's process id.
 * stop, startAgain and the destructor all end the process through endProgram, which sends SIGTERM,
 * waits on a pidfd, kills if needed and reaps the child.
 */
#include "support/NullSinkServer.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

// The process's own environment, which spawnProgram copies for the child.
extern char** environ;

namespace vexel::testing {

namespace {

using namespace std::chrono_literals;

// Used both when the sink is loaded and in monitorName, so the two names stay in step.
constexpr const char* kSinkName = "vexel_test_sink";

std::filesystem::path privateFolder() {
    // mkdtemp replaces the six X's and creates the folder for this user alone; a failure throws
    // with errno.
    std::string pattern = (std::filesystem::temp_directory_path() / "vexel-sound-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    }
    return pattern;
}

// Whether a client can connect to the socket at `path`.
bool answers(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = path.string();
    // sun_path needs room for the terminating zero, so a name of exactly its size or longer counts
    // as not answering.
    if (name.size() >= sizeof(address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (client < 0) {
        return false;
    }
    const bool connected =
        connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    close(client);
    return connected;
}

std::string contents(const std::filesystem::path& path) {
    // A missing or unreadable file gives an empty string, which launch treats as not yet started.
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A file descriptor that closes itself.
class OwnedFd {
public:
    explicit OwnedFd(int fd)
        : fd_(fd) {}
    // A negative descriptor, as a failed open returns, is not closed.
    ~OwnedFd() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// A descriptor that becomes readable when the child ends. Through the
// system call: the C library's header of this version declares it for C
// alone.
int pidfdOf(pid_t pid) {
    // Gives -1 when the kernel refuses; endProgram and launch both check for it.
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

// Milliseconds left before `deadline`, for poll().
int millisecondsUntil(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // A deadline already past gives 0, so poll returns at once; the cap of 60,000 ms keeps the
    // count within int.
    return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 60'000));
}

// Whether the child behind `pidfd` ends before `deadline`, woken by its end.
bool endsBefore(const OwnedFd& pidfd, std::chrono::steady_clock::time_point deadline) {
    pollfd ended{pidfd.get(), POLLIN, 0};
    while (true) {
        const int ready = poll(&ended, 1, millisecondsUntil(deadline));
        if (ready > 0) {
            return true;
        }
        // An interrupted poll is retried with the time left recomputed; a timeout or any other
        // error means the child did not end in time.
        if (ready == 0 || errno != EINTR) {
            return false;
        }
    }
}

} // namespace

pid_t spawnProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment, std::optional<int> output) {
    // Given variables come first; an inherited one is kept only when no given one sets the same
    // name.
    std::vector<std::string> variables = environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        // The name keeps its '=', so a given "HOME=…" replaces HOME but not HOMEPATH. An entry
        // without '=' yields an empty name, which every given string starts with, so that entry is
        // dropped whenever the environment list is not empty.
        const std::string name = variable.substr(0, variable.find('=') + 1);
        bool replaced = false;
        for (const std::string& given : environment) {
            replaced = replaced || given.starts_with(name);
        }
        if (!replaced) {
            variables.push_back(variable);
        }
    }
    // These pointers point into variables and words, which live until posix_spawnp has returned.
    std::vector<char*> envp;
    for (std::string& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // When given, that descriptor becomes the child's standard output; otherwise the child
    // inherits this process's.
    if (output) {
        posix_spawn_file_actions_adddup2(&actions, *output, STDOUT_FILENO);
    }
    pid_t pid = -1;
    // posix_spawnp looks the program up on PATH; on failure there is no child and -1 is returned.
    const int failed =
        posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

void endProgram(pid_t pid, std::chrono::milliseconds grace) {
    if (pid <= 0) {
        return;
    }
    // Opened before the signal, so the wait can be woken by the child's end.
    const OwnedFd pidfd(pidfdOf(pid));
    kill(pid, SIGTERM);
    // Without a pidfd there is no way to wait, so the child is killed at once.
    if (pidfd.get() < 0 || !endsBefore(pidfd, std::chrono::steady_clock::now() + grace)) {
        kill(pid, SIGKILL);
    }
    // Reaps the child, however it ended, so no zombie is left.
    waitpid(pid, nullptr, 0);
}

namespace {

// Starts a server in `folder` and waits until it answers; -1, with `whyNot`
// set, when it cannot.
pid_t launch(const std::filesystem::path& folder, std::string& whyNot) {
    // The same socket path goes to the module and, through PULSE_SERVER, to any client started
    // with this environment.
    const std::filesystem::path socket = folder / "native";
    const std::filesystem::path log = folder / "server.log";
    // A server before it may have left both behind.
    std::error_code ignored;
    // A startup line left in an old log would let the wait below end before the new server is
    // ready.
    std::filesystem::remove(socket, ignored);
    std::filesystem::remove(log, ignored);
    // Every folder the server or its clients might look in is the private
    // one, and no script of the machine's is read: only the two modules load.
    const std::vector<std::string> environment{
        "HOME=" + folder.string(),
        "XDG_RUNTIME_DIR=" + folder.string(),
        "XDG_CONFIG_HOME=" + (folder / "config").string(),
        "XDG_STATE_HOME=" + (folder / "state").string(),
        "PULSE_RUNTIME_PATH=" + (folder / "runtime").string(),
        "PULSE_STATE_PATH=" + (folder / "state").string(),
        "PULSE_SERVER=unix:" + socket.string(),
    };
    // "-n" skips the default script, "--exit-idle-time=-1" keeps the server running with no
    // clients, and "auth-anonymous=1" lets any client of the socket connect.
    const pid_t pid = spawnProgram(
        "pulseaudio",
        {"-n", "--daemonize=no", "--system=no", "--exit-idle-time=-1", "--use-pid-file=no",
         "--realtime=no", "--log-level=info", "--log-target=file:" + log.string(),
         "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket.string(),
         "--load=module-null-sink sink_name=" + std::string(kSinkName) +
             " format=float32le rate=44100 channels=2"},
        environment);
    if (pid < 0) {
        whyNot = "the pulseaudio program cannot be started (scripts/setup installs it)";
        return -1;
    }
    // Ready once it says so in its log; woken by each write to the folder and
    // by its end. A guard against a hang: a server starts within a second.
    const OwnedFd changes(inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    const OwnedFd ended(pidfdOf(pid));
    // Both descriptors are needed for the wait; without them the server just started is ended, not
    // left running.
    if (changes.get() < 0 || ended.get() < 0 ||
        inotify_add_watch(changes.get(), folder.c_str(), IN_CREATE | IN_MODIFY) < 0) {
        whyNot = "the sound server's start cannot be watched";
        endProgram(pid);
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // The condition is tested before each wait, so a startup that finished before the watch was
    // added is still seen.
    while (contents(log).find("Daemon startup complete") == std::string::npos || !answers(socket)) {
        std::array<pollfd, 2> waits{pollfd{changes.get(), POLLIN, 0},
                                    pollfd{ended.get(), POLLIN, 0}};
        const int ready = poll(waits.data(), waits.size(), millisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // Checked before the timeout: a server that exited is reaped here and its log becomes the
        // reason.
        if (waits[1].revents != 0) {
            waitpid(pid, nullptr, 0);
            whyNot = "the sound server ended at its start: " + contents(log);
            return -1;
        }
        // Zero means the 20 s deadline passed; any other poll error also gives up.
        if (ready <= 0) {
            whyNot = "the sound server did not answer within 20 s: " + contents(log);
            endProgram(pid);
            return -1;
        }
        std::array<char, 4096> events{};
        // The watch is non-blocking, so this drains every queued event and stops once the queue is
        // empty, ready for the next poll.
        while (read(changes.get(), events.data(), events.size()) > 0) {
        }
    }
    return pid;
}

} // namespace

// A fresh folder each time. When launch fails it is removed with what it holds; on success the
// server object owns it.
std::unique_ptr<NullSinkServer> NullSinkServer::start(std::string& whyNot) {
    const std::filesystem::path folder = privateFolder();
    const pid_t pid = launch(folder, whyNot);
    if (pid < 0) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        return nullptr;
    }
    return std::unique_ptr<NullSinkServer>(new NullSinkServer(folder, pid));
}

void NullSinkServer::stop() {
    endProgram(pid_);
    // With pid_ at -1, a second stop or the destructor does nothing, since endProgram ignores ids
    // at or below zero.
    pid_ = -1;
}

bool NullSinkServer::startAgain(std::string& whyNot) {
    stop();
    // The same folder, so address() stays the same; launch removes the old socket and log first,
    // and a failure leaves pid_ at -1.
    pid_ = launch(folder_, whyNot);
    return pid_ >= 0;
}

NullSinkServer::NullSinkServer(std::filesystem::path folder, pid_t pid)
    : folder_(std::move(folder))
    , pid_(pid) {}

NullSinkServer::~NullSinkServer() {
    endProgram(pid_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string NullSinkServer::address() const {
    // The same form the server's clients get in PULSE_SERVER.
    return "unix:" + (folder_ / "native").string();
}

std::string NullSinkServer::monitorName() {
    // PulseAudio names a sink's monitor source after the sink with ".monitor" appended; it carries
    // what is played into the null sink.
    return std::string(kSinkName) + ".monitor";
}

} // namespace vexel::testing
