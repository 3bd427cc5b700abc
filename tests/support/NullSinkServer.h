#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vexel::testing {

// A PulseAudio server of the test's own, with one null sink, float stereo at
// 44100 Hz, as the only sound device: sound played to it goes nowhere, and its
// monitor gives back what it played, on the server's clock. Its runtime and
// state live in a private temporary folder; no server of the user's or the
// machine's is touched, nor does any that happens to run matter.
class NullSinkServer {
public:
    // Starts the server and waits until it answers; none, with `whyNot` set,
    // when it cannot start (no pulseaudio program, or it ended).
    static std::unique_ptr<NullSinkServer> start(std::string& whyNot);
    // Ends the server and removes its folder.
    ~NullSinkServer();
    NullSinkServer(const NullSinkServer&) = delete;
    NullSinkServer& operator=(const NullSinkServer&) = delete;

    // Ends the server, as a crash or the end of the sound service leaves
    // it: its clients lose their connections. Its folder stays.
    void stop();
    // Starts a new server at the same address after stop(); false, with
    // `whyNot` set, when it cannot start.
    bool startAgain(std::string& whyNot);

    // The server's address, as PULSE_SERVER takes it.
    std::string address() const;
    // The source that records what the sink plays.
    static std::string monitorName();

private:
    NullSinkServer(std::filesystem::path folder, pid_t pid);

    std::filesystem::path folder_;
    pid_t pid_;
};

// Starts `program` (found on the PATH) with `arguments`, its standard output
// into `output` when that is set; -1 when it cannot start. The environment is
// this process's with `environment` ("NAME=value") put over it.
pid_t spawnProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment, std::optional<int> output = {});

// Asks a child to end and waits for it, killing it when it lingers past
// `grace`.
void endProgram(pid_t pid, std::chrono::milliseconds grace = std::chrono::seconds(5));

} // namespace vexel::testing
