#include "support/NullSinkServer.h"

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>

extern char** environ;

namespace vexel::testing {

namespace {

using namespace std::chrono_literals;

constexpr const char* kSinkName = "vexel_test_sink";

std::filesystem::path privateFolder() {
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
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace

pid_t spawnProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment, std::optional<int> output) {
    std::vector<std::string> variables = environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('=') + 1);
        bool replaced = false;
        for (const std::string& given : environment) {
            replaced = replaced || given.starts_with(name);
        }
        if (!replaced) {
            variables.push_back(variable);
        }
    }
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
    if (output) {
        posix_spawn_file_actions_adddup2(&actions, *output, STDOUT_FILENO);
    }
    pid_t pid = -1;
    const int failed =
        posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

void endProgram(pid_t pid, std::chrono::milliseconds grace) {
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(10ms);
    }
}

std::unique_ptr<NullSinkServer> NullSinkServer::start(std::string& whyNot) {
    const std::filesystem::path folder = privateFolder();
    const std::filesystem::path socket = folder / "native";
    const std::filesystem::path log = folder / "server.log";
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
    const pid_t pid = spawnProgram(
        "pulseaudio",
        {"-n", "--daemonize=no", "--system=no", "--exit-idle-time=-1", "--use-pid-file=no",
         "--realtime=no", "--log-target=file:" + log.string(),
         "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket.string(),
         "--load=module-null-sink sink_name=" + std::string(kSinkName) +
             " format=float32le rate=44100 channels=2"},
        environment);
    if (pid < 0) {
        whyNot = "the pulseaudio program cannot be started (scripts/setup installs it)";
        std::filesystem::remove_all(folder);
        return nullptr;
    }
    std::unique_ptr<NullSinkServer> server(new NullSinkServer(folder, pid));
    // A guard against a hang: a server starts within a second.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!answers(socket)) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            server->pid_ = -1;
            whyNot = "the sound server ended at its start: " + contents(log);
            return nullptr;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            whyNot = "the sound server did not answer within 20 s: " + contents(log);
            return nullptr;
        }
        std::this_thread::sleep_for(10ms);
    }
    return server;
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
    return "unix:" + (folder_ / "native").string();
}

std::string NullSinkServer::monitorName() {
    return std::string(kSinkName) + ".monitor";
}

} // namespace vexel::testing
