#include "platform/instance/SingleInstance.h"

#include "foundation/FileDescriptor.h"
#include "foundation/PrivateFolder.h"
#include "foundation/SteadySleeper.h"
#include "platform/instance/HandOverMessage.h"
#include "platform/instance/InstanceError.h"
#include "platform/instance/UnixSocketAddress.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace vexel::instance {

namespace {

using Deadline = std::chrono::steady_clock::time_point;

// What the holder of the lock writes into its file for later starts to read.
// Cannot listen: they say so at once instead of waiting for an answer.
// Starting and ending: they wait for its answer, or for its lock, as long as a
// start-up or an end may take. Nothing: it answers from its event loop.
constexpr std::string_view cannotListenNote = "cannot listen\n";
constexpr std::string_view startingNote = "starting\n";
constexpr std::string_view endingNote = "ending\n";

// How often a wait for an answer looks again at how long it may last: the
// instance may say meanwhile that it is still starting.
constexpr std::chrono::milliseconds deadlineCheck{100};

// Waits until `fd` is ready for `events` or has failed; false once the
// deadline has passed.
bool waitFor(int fd, short events, const std::function<Deadline()>& deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline() - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, int(std::min(left, deadlineCheck).count()));
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
}

enum class HandOver {
    taken,
    // Nobody listens, or nobody can be reached: bound only, or its queue full.
    unreachable,
    // The socket is another user's: it is not told the folder.
    foreign,
    // A process of this user took the request (now or before) but closed or
    // did not answer in time.
    unanswered,
};

// One start's request, handed to whoever listens where it looks.
class HandOverAttempts {
public:
    HandOverAttempts(std::string request, std::function<Deadline()> deadline,
                     std::function<void()> awaitingAnswer)
        : request_(std::move(request))
        , deadline_(std::move(deadline))
        , awaitingAnswer_(std::move(awaitingAnswer)) {}

    HandOver to(const std::optional<sockaddr_un>& address) {
        if (!address) {
            return HandOver::unreachable;
        }
        FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (fd.get() < 0 || ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address),
                                      addressLength(*address)) != 0) {
            return HandOver::unreachable;
        }
        ucred peer{};
        socklen_t size = sizeof peer;
        if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
            peer.uid != ::geteuid()) {
            return HandOver::foreign;
        }
        // Listening at the socket file and at the name alike, it has the
        // request already: asked again, it would open the folder twice once it
        // comes to.
        if (std::find(asked_.begin(), asked_.end(), peer.pid) != asked_.end()) {
            return HandOver::unanswered;
        }
        for (std::size_t sent = 0; sent < request_.size();) {
            if (!waitFor(fd.get(), POLLOUT, deadline_)) {
                return HandOver::unanswered;
            }
            // No SIGPIPE from an instance that died meanwhile.
            const ssize_t written =
                ::send(fd.get(), request_.data() + sent, request_.size() - sent, MSG_NOSIGNAL);
            if (written > 0) {
                sent += std::size_t(written);
            } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
                return HandOver::unanswered;
            }
        }
        asked_.push_back(peer.pid);
        if (awaitingAnswer_) {
            awaitingAnswer_();
        }
        for (;;) {
            if (!waitFor(fd.get(), POLLIN, deadline_)) {
                return HandOver::unanswered;
            }
            char answer = 0;
            const ssize_t received = ::recv(fd.get(), &answer, 1, 0);
            if (received == 1) {
                return answer == handOverTaken ? HandOver::taken : HandOver::unanswered;
            }
            if (received == 0 || (errno != EAGAIN && errno != EINTR)) {
                return HandOver::unanswered;
            }
        }
    }

private:
    std::string request_;
    std::function<Deadline()> deadline_;
    std::function<void()> awaitingAnswer_;
    // The processes that have the request.
    std::vector<pid_t> asked_;
};

struct NameClaim {
    // Bound and listening when this process holds the name.
    FileDescriptor socket{-1};
    bool inUse = false;
};

// Binds the abstract name: the kernel gives it to one socket at a time.
NameClaim claimName(const std::optional<sockaddr_un>& address) {
    NameClaim claim;
    if (!address) {
        return claim;
    }
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) {
        return claim;
    }
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&*address), addressLength(*address)) !=
        0) {
        claim.inUse = errno == EADDRINUSE;
        return claim;
    }
    if (::listen(fd.get(), SOMAXCONN) == 0) {
        claim.socket = std::move(fd);
    }
    return claim;
}

PrimaryInstance becomeInstance(FileDescriptor name, std::optional<InstanceLock> lock,
                               std::string lockFailure, const InstancePaths& paths,
                               const InstanceServer::Limits& limits) {
    const bool holdsName = name.get() >= 0;
    std::string guardFailure;
    if (!holdsName && !lock) {
        guardFailure = lockFailure.empty() ? "the instance lock cannot be used" : lockFailure;
    }
    std::unique_ptr<InstanceServer> server;
    std::string listenFailure;
    if (!guardFailure.empty()) {
        // Whoever listens here is believed to be the instance, which this one
        // cannot make sure of.
        listenFailure = guardFailure;
    } else {
        try {
            // The socket file is the lock holder's alone: another's may be
            // there.
            server = std::make_unique<InstanceServer>(
                std::move(name), lock ? paths.socket : std::filesystem::path(), limits);
        } catch (const InstanceError& error) {
            // Still the instance: the lock keeps other starts from running
            // beside it, though they cannot reach it; they learn that from the
            // lock.
            listenFailure = error.what();
        }
    }
    return PrimaryInstance(std::move(lock), holdsName, std::move(server), std::move(listenFailure),
                           std::move(guardFailure), paths);
}

} // namespace

PrimaryInstance::PrimaryInstance(std::optional<InstanceLock> lock, bool holdsName,
                                 std::unique_ptr<InstanceServer> server, std::string listenFailure,
                                 std::string guardFailure, InstancePaths paths)
    : lock_(std::move(lock))
    , holdsName_(holdsName)
    , server_(std::move(server))
    , listenFailure_(std::move(listenFailure))
    , guardFailure_(std::move(guardFailure))
    , paths_(std::move(paths)) {
    setNote(server_ ? startingNote : cannotListenNote);
}

void PrimaryInstance::setNote(std::string_view note) {
    note_ = note;
    if (lock_) {
        lock_->setNote(note_);
    }
}

void PrimaryInstance::markAnswering() {
    if (server_ != nullptr && server_->isAccepting()) {
        setNote({});
    }
}

void PrimaryInstance::stopAccepting() {
    // First, so that a start that finds the sockets closed waits for the lock.
    setNote(endingNote);
    if (server_ != nullptr) {
        server_->stopAccepting();
    }
}

void PrimaryInstance::takeBackName() {
    if (holdsName_ || server_ == nullptr || !server_->isAccepting()) {
        return;
    }
    NameClaim name = claimName(abstractSocketAddress(paths_.name));
    holdsName_ = name.socket.get() >= 0 && server_->listenOnName(std::move(name.socket));
}

bool PrimaryInstance::confirmAlone() {
    if (!holdsName_ && !lock_) {
        return false;
    }
    takeBackName();
    if (!lock_ || paths_.lockUnusable || lock_->isAt(paths_.lockFile)) {
        // Emptied, it would have later starts wait for an answer that cannot
        // come.
        if (lock_ && !paths_.lockUnusable && InstanceLock::readNote(paths_.lockFile) != note_) {
            lock_->setNote(note_);
        }
        if (server_ != nullptr) {
            server_->keepSocketFile();
        }
        return true;
    }
    // The file went from under the lock: whoever takes the one now there is
    // the instance for starts that look for it, so this process takes it
    // first, unless another has already.
    try {
        ensurePrivateFolderAndParents(paths_.lockFile.parent_path());
        std::optional<InstanceLock> again = InstanceLock::tryTake(paths_.lockFile);
        if (!again) {
            lock_.reset();
            return false;
        }
        again->setNote(note_);
        lock_ = std::move(again);
    } catch (...) {
        // Cannot be taken again now; the name still keeps starts out.
        return holdsName_;
    }
    if (server_ != nullptr) {
        server_->keepSocketFile();
    }
    return true;
}

std::optional<PrimaryInstance> claimInstance(const InstancePaths& paths,
                                             const std::optional<std::filesystem::path>& folder,
                                             const ClaimOptions& options) {
    const auto started = std::chrono::steady_clock::now();
    // Set while this start holds the lock: no instance runs then, and the note
    // in the file is what an ended one left, or this start's own.
    bool lockHeld = false;
    // Read anew at every look: a running instance says whether it is still
    // starting or already ending.
    const auto deadline = [&paths, &options, &lockHeld, started] {
        const std::string note =
            paths.lockUnusable || lockHeld ? std::string() : InstanceLock::readNote(paths.lockFile);
        const bool busy = note == startingNote || note == endingNote;
        return started + (busy ? options.busyPatience : options.patience);
    };
    HandOverAttempts attempts(encodeHandOver(folder), deadline, options.awaitingAnswer);
    const std::shared_ptr<Sleeper> sleeper =
        options.sleeper ? options.sleeper : std::make_shared<SteadySleeper>();
    const std::optional<sockaddr_un> nameAddress = abstractSocketAddress(paths.name);
    const std::optional<sockaddr_un> socketAddress = unixSocketAddress(paths.socket);
    bool nameForeign = false;
    for (;;) {
        // The socket file first: only the holder of the lock makes it, where
        // no other user can, so whoever listens there is the instance,
        // whatever holds the name.
        if (attempts.to(socketAddress) == HandOver::taken) {
            return std::nullopt;
        }
        // The lock before the name: whoever holds the name is waited for as
        // long as the note asks only while another process holds the lock.
        std::optional<InstanceLock> lock;
        std::string lockFailure;
        if (paths.lockUnusable) {
            lockFailure = *paths.lockUnusable;
        } else {
            try {
                lock = InstanceLock::tryTake(paths.lockFile);
            } catch (const std::filesystem::filesystem_error& error) {
                lockFailure = error.what();
            }
        }
        lockHeld = lock.has_value();
        if (lock) {
            // Starts meanwhile wait for this one, whatever the note said.
            lock->setNote(startingNote);
        }

        NameClaim name;
        if (!nameForeign) {
            name = claimName(nameAddress);
        }
        if (name.inUse) {
            const HandOver handed = attempts.to(nameAddress);
            if (handed == HandOver::taken) {
                return std::nullopt;
            }
            // Anyone can work the name out and hold it: another user's
            // socket, or one of this user's that nobody answers at, is no
            // instance unless it holds the lock.
            nameForeign = handed == HandOver::foreign;
        }

        if (!lock && lockFailure.empty()) {
            // Held by an instance this one could not reach.
            name.socket = FileDescriptor(-1);
            if (InstanceLock::readNote(paths.lockFile) == cannotListenNote) {
                throw InstanceError(InstanceError::Kind::cannotListen, paths.socket,
                                    "the running instance cannot listen for later starts");
            }
            if (std::chrono::steady_clock::now() >= deadline()) {
                throw InstanceError(InstanceError::Kind::notAnswering, paths.socket,
                                    "the running instance does not answer");
            }
            sleeper->sleepFor(options.retryPause, {});
            continue;
        }
        return becomeInstance(std::move(name.socket), std::move(lock), std::move(lockFailure),
                              paths, options.limits);
    }
}

} // namespace vexel::instance
