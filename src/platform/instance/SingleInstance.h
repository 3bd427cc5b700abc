#pragma once

#include "foundation/Sleeper.h"
#include "platform/instance/InstanceLock.h"
#include "platform/instance/InstanceServer.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// One running instance of the application: the first start holds a name in
// the kernel's abstract socket namespace and a lock on a file, and listens
// for later starts; a later start hands it the folder it was given and ends
// once the running instance has taken it.
namespace vexel::instance {

// Where the instance is found; the socket's folder must be the user's alone,
// since whoever reaches the socket is believed.
struct InstancePaths {
    std::filesystem::path lockFile;
    std::filesystem::path socket;
    // The abstract socket name of the instance (the user's and the data's
    // own); empty: none. Only the kernel holds it, so no clean-up of files
    // lets a second instance start beside the first.
    std::string name;
    // Set when the lock file must not be used (its folder is not the user's
    // own, or cannot be made): why.
    std::optional<std::string> lockUnusable;
};

// This process as the running instance: for its life it holds what it could
// of the instance's name and lock, and listens for later starts, unless it
// could not. Until markAnswering(), later starts take it to be starting and
// wait for its answer as long as for one that ends.
class PrimaryInstance {
public:
    PrimaryInstance(std::optional<InstanceLock> lock, bool holdsName,
                    std::unique_ptr<InstanceServer> server, std::string listenFailure,
                    std::string guardFailure, InstancePaths paths);

    // None when later starts cannot reach this instance; listenFailure() says
    // why.
    InstanceServer* server() const { return server_.get(); }
    const std::string& listenFailure() const { return listenFailure_; }
    // Why this process could hold neither the name nor the lock; empty when
    // it holds either.
    const std::string& guardFailure() const { return guardFailure_; }
    // Whether this process holds the instance's name (another program may
    // have held it at the start: the lock and the socket file guard then).
    bool holdsName() const { return holdsName_; }

    // The start-up is over: from now on a later start that gets no answer
    // within its patience says that this instance does not respond.
    void markAnswering();
    // The instance is about to end: no request is taken any more, and later
    // starts wait for its lock rather than calling it unresponsive.
    void stopAccepting();

    // Whether this process still keeps every other start out. A lock file
    // removed or replaced is taken again at its path (with its folder and
    // socket file), and what the lock file tells later starts is written
    // again when it was emptied; the name is taken back once whatever held
    // it has let go. False when another process took the lock meanwhile, or
    // when neither the name nor the lock is held.
    bool confirmAlone();

private:
    void setNote(std::string_view note);
    void takeBackName();

    // First, so that it is let go of last, once the socket is gone.
    std::optional<InstanceLock> lock_;
    bool holdsName_;
    std::unique_ptr<InstanceServer> server_;
    std::string listenFailure_;
    std::string guardFailure_;
    InstancePaths paths_;
    // What the lock file tells later starts.
    std::string note_;
};

struct ClaimOptions {
    // How long a running instance may take to answer, over all attempts:
    // once started, it answers from its event loop at once.
    std::chrono::milliseconds patience{1500};
    // How long one that holds the lock and says it is starting may take to
    // answer, or one that says it is ending to let go of the lock. What the
    // lock file says while nobody holds it is left over and counts for
    // nothing.
    std::chrono::milliseconds busyPatience{20'000};
    // The wait before the next attempt while the running instance cannot be
    // reached: it is about to listen, or about to end and let go of the lock.
    std::chrono::milliseconds retryPause{25};
    // None: waits on the steady clock.
    std::shared_ptr<Sleeper> sleeper;
    // Called whenever a request has gone out and its answer is awaited.
    std::function<void()> awaitingAnswer;
    // For the instance's ear.
    InstanceServer::Limits limits;
};

// Makes this process the running instance, or hands `folder` (absolute; none:
// only come forward) to the one running and returns none once it has taken
// it. The holder of the lock is the running instance: a name held by another
// user's process, or by one of this user's that does not answer while no one
// holds the lock, keeps no start out; this process then runs guarded by the
// lock and the socket file. An instance that ends or dies before it answers
// lets go of the lock: this process then takes it and becomes the instance
// itself. The lock is taken before the name's holder is asked, so that what
// an ended instance left in the lock file never has this start wait for the
// name's holder as for one that is starting or ending. A process that can
// hold neither the name nor the lock file is returned as an instance whose
// confirmAlone() is false. Throws InstanceError::notAnswering when another
// process holds the lock and takes nothing within the patience, and
// InstanceError::cannotListen at once when it has said that it cannot listen.
// On the thread that will run the instance's event loop.
std::optional<PrimaryInstance> claimInstance(const InstancePaths& paths,
                                             const std::optional<std::filesystem::path>& folder,
                                             const ClaimOptions& options = {});

} // namespace vexel::instance
