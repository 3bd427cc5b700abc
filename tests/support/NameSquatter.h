#pragma once

#include "foundation/FileDescriptor.h"
#include "platform/instance/UnixSocketAddress.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <optional>
#include <string>

namespace vexel::testing {

// Another program that holds the abstract socket name `name`, in a child
// process of its own, as the user `uid` (none: this user).
class NameSquatter {
public:
    enum class Way {
        bindOnly,
        // Listening, its queue full of connections nobody takes.
        fullQueue,
        // Taking connections and reading them, never answering.
        listenSilently,
    };

    NameSquatter(const std::string& name, Way way, std::optional<uid_t> uid) {
        const sockaddr_un address = *instance::abstractSocketAddress(name);
        int report[2];
        if (::pipe2(report, O_CLOEXEC) != 0) {
            return;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(report[0]);
            squat(address, way, uid, report[1]);
        }
        ::close(report[1]);
        report_ = FileDescriptor(report[0]);
        child_ = child;
        pollfd waiting{report_.get(), POLLIN, 0};
        char answer = 0;
        if (child_ > 0 && ::poll(&waiting, 1, 10'000) == 1 &&
            ::read(report_.get(), &answer, 1) == 1) {
            ready_ = answer == 'k';
            mayNotBeOtherUser_ = answer == 'u';
        }
    }
    ~NameSquatter() { stop(); }
    NameSquatter(const NameSquatter&) = delete;
    NameSquatter& operator=(const NameSquatter&) = delete;

    // Holding the name.
    bool ready() const { return ready_; }
    // This process may not start one of another user.
    bool mayNotBeOtherUser() const { return mayNotBeOtherUser_; }

    // Ends the child; the bytes it was sent.
    std::size_t stop() {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
            child_ = -1;
            char counted[256];
            ssize_t count = 0;
            while ((count = ::read(report_.get(), counted, sizeof counted)) > 0) {
                received_ += std::size_t(count);
            }
        }
        return received_;
    }

private:
    // In the child: system calls only, since this process has threads.
    [[noreturn]] static void squat(const sockaddr_un& address, Way way, std::optional<uid_t> uid,
                                   int report) {
        if (uid && (::setgroups(0, nullptr) != 0 || ::setgid(*uid) != 0 || ::setuid(*uid) != 0)) {
            [[maybe_unused]] const ssize_t told = ::write(report, "u", 1);
            ::_exit(1);
        }
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address),
                   instance::addressLength(address)) != 0 ||
            (way != Way::bindOnly && ::listen(fd, way == Way::fullQueue ? 0 : 8) != 0)) {
            ::_exit(1);
        }
        for (int n = 0; way == Way::fullQueue && n < 64; ++n) {
            const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (::connect(client, reinterpret_cast<const sockaddr*>(&address),
                          instance::addressLength(address)) != 0) {
                break;
            }
        }
        [[maybe_unused]] ssize_t told = ::write(report, "k", 1);
        for (;;) {
            const int connection = way == Way::listenSilently ? ::accept(fd, nullptr, nullptr) : -1;
            if (connection < 0) {
                ::pause();
                continue;
            }
            char bytes[256];
            ssize_t count = 0;
            // One byte reported for each one sent, never an answer.
            while ((count = ::recv(connection, bytes, sizeof bytes, 0)) > 0) {
                told = ::write(report, bytes, std::size_t(count));
            }
        }
    }

    pid_t child_ = -1;
    FileDescriptor report_{-1};
    bool ready_ = false;
    bool mayNotBeOtherUser_ = false;
    std::size_t received_ = 0;
};

// The user that owns no files.
inline constexpr uid_t nobodyUser = 65534;

} // namespace vexel::testing
