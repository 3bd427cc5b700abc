/*
 * Tests the single-instance guard: `claimInstance` either returns a `PrimaryInstance` holding the
 * lock file, the optional name and a listening server, or hands its folder to the running instance
 * and returns empty, or throws `InstanceError`. Each test builds its lock, socket and name inside
 * a fresh `TemporaryFolder` through `Folders`. `LaterStart` runs a competing claim on a second
 * thread while the test thread's Qt event loop lets the running instance's server answer, and
 * `recordRequests` collects the folders that server emits. Raw sockets from `listenAt` and
 * `connectAndSend` play instances that never answer and clients that send held or oversized
 * hand-over messages.
 */
#include "platform/instance/SingleInstance.h"

#include "foundation/FileDescriptor.h"
#include "platform/instance/HandOverMessage.h"
#include "platform/instance/InstanceError.h"
#include "platform/instance/UnixSocketAddress.h"
#include "support/NameSquatter.h"
#include "support/RecordingSleeper.h"
#include "support/RunEventsUntil.h"
#include "support/media/TemporaryFolder.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vexel::instance {
namespace {

using namespace std::chrono_literals;

// The instance's name is the folder's own, so that tests running at once
// never meet.
std::string nameOf(const std::filesystem::path& folder) {
    // The name comes from hashing the folder's native path, so each test's name follows its own
    // temporary folder and two live folders give two names unless the hash collides.
    return "vexel-test-" + std::to_string(std::hash<std::string>()(folder.native()));
}

// `root` is declared before `paths` because members are initialised in declaration order and
// `paths` is built from `root`. The folder and everything in it go when the `Folders` goes out of
// scope.
struct Folders {
    vexel::testing::TemporaryFolder root;
    InstancePaths paths{root / "editor.lock", root / "editor.socket", nameOf(root.path()), {}};
};

// A later start on its own thread, as another process would run it, while
// this thread's event loop serves the running instance.
class LaterStart {
public:
    // `thread_` is the last member, so `result_`, `failure_` and `finished_` are already
    // constructed when the thread starts and writes them.
    LaterStart(const InstancePaths& paths, std::optional<std::filesystem::path> folder,
               ClaimOptions options = {})
        : thread_([this, paths, folder = std::move(folder), options = std::move(options)] {
            try {
                // An empty return means the folder was handed over; then `result_` and `failure_`
                // both stay empty, which is what the tests check for a successful hand-over.
                result_ = claimInstance(paths, folder, options);
            } catch (const InstanceError& error) {
                // Only `InstanceError` is caught and kept as its kind.
                failure_ = error.kind();
            }
            // The flag is stored only after the outcome is written, so a reader that loads true
            // also sees `result_` or `failure_`.
            finished_ = true;
            // Wakes `awaitEndHeldUp`, which blocks on the atomic's wait without running any
            // events.
            finished_.notify_all();
            // Wakes the waiting event loop.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
        }) {}
    // Joining ensures the claim has ended before `result_` and any `PrimaryInstance` it holds are
    // destroyed.
    ~LaterStart() { thread_.join(); }

    // Runs this thread's events until the start has ended; false when it hangs.
    bool finish() {
        // Keeps the Qt loop running so the running instance's server can accept and answer. The
        // empty queued call posted at the thread's end wakes the loop, so the predicate is checked
        // again without waiting for another event.
        return vexel::testing::runEventsUntil([this] { return finished_.load(); }, 20s);
    }
    // Waits until the start has ended, this thread's events held up meanwhile.
    void awaitEndHeldUp() { finished_.wait(false); }
    // Set when the start became the instance itself.
    std::optional<PrimaryInstance>& result() { return result_; }
    // Set only when `claimInstance` threw an `InstanceError`.
    std::optional<InstanceError::Kind> failure() const { return failure_; }

private:
    std::optional<PrimaryInstance> result_;
    std::optional<InstanceError::Kind> failure_;
    // Atomic because the worker thread writes it while the test thread polls or waits on it.
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

// The descriptor of a socket listening at `path`, as an instance that never
// answers has one.
int listenAt(const std::filesystem::path& path) {
    // The socket is bound and listens with a backlog of 4, but this helper never accepts, so a
    // client's connect can succeed and then hear nothing. The caller owns the returned descriptor.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The optional is dereferenced unchecked, so `path` must fit in a Unix socket address.
    const sockaddr_un address = *unixSocketAddress(path);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), addressLength(address)), 0);
    EXPECT_EQ(::listen(fd, 4), 0);
    return fd;
}

// Only one `InstanceLock` can be held at a time, releasing it lets the lock be taken again, and a
// lock path that is a symbolic link is refused with an exception.
TEST(SingleInstanceTest, OneHolderOfTheLockAtATimeAndNeverThroughALink) {
    Folders folders;
    std::optional<InstanceLock> first = InstanceLock::tryTake(folders.paths.lockFile);
    ASSERT_TRUE(first);
    EXPECT_FALSE(InstanceLock::tryTake(folders.paths.lockFile));
    first.reset();
    EXPECT_TRUE(InstanceLock::tryTake(folders.paths.lockFile));

    std::filesystem::create_symlink(folders.root / "elsewhere", folders.root / "link.lock");
    EXPECT_THROW(InstanceLock::tryTake(folders.root / "link.lock"),
                 std::filesystem::filesystem_error);
    // The link's target still does not exist, so taking the lock never opened or created a file
    // through the link.
    EXPECT_FALSE(std::filesystem::exists(folders.root / "elsewhere"));
}

// A socket file left with no listener must not stop a new start from becoming the instance and
// listening at that same path. Later starts then reach it there.
TEST(SingleInstanceTest, LaterStartsHandTheirFoldersToTheRunningInstanceOverItsStaleSocket) {
    Folders folders;
    // What a killed instance left: a socket file that nobody listens on.
    ::close(listenAt(folders.paths.socket));
    ASSERT_TRUE(std::filesystem::is_socket(folders.paths.socket));

    std::optional<PrimaryInstance> running = claimInstance(folders.paths, std::nullopt);
    ASSERT_TRUE(running);
    // The streamed `listenFailure()` explains why no server exists when the check fails.
    ASSERT_NE(running->server(), nullptr) << running->listenFailure();
    std::vector<std::optional<std::filesystem::path>> requests;
    QObject::connect(
        running->server(), &InstanceServer::requested,
        [&](const std::optional<std::filesystem::path>& folder) { requests.push_back(folder); });

    // An unusual path, compared byte for byte when it arrives, so the hand-over must carry the
    // path's raw bytes unchanged.
    const std::filesystem::path folder(std::string("/tmp/caf\xe9\xff/My Film\n.vexel"));
    int awaited = 0;
    ClaimOptions options;
    // Only the first later start gets these options. An `awaited` of 1 at the end means the
    // callback ran exactly once during that single hand-over.
    options.awaitingAnswer = [&awaited] { ++awaited; };
    {
        LaterStart later(folders.paths, folder, options);
        ASSERT_TRUE(later.finish());
        EXPECT_FALSE(later.result()) << "the later start became a second instance";
        EXPECT_FALSE(later.failure());
    }
    {
        LaterStart later(folders.paths, std::nullopt);
        ASSERT_TRUE(later.finish());
        EXPECT_FALSE(later.result());
    }
    // The requests arrive in the order of the starts, and the start with no folder is recorded as
    // `nullopt`.
    EXPECT_EQ(requests, (std::vector<std::optional<std::filesystem::path>>{folder, std::nullopt}));
    EXPECT_EQ(awaited, 1);
}

// A start whose request is read in full but never answered, after which the holder dies, must take
// the lock and become the instance instead of counting the folder as handed over.
TEST(SingleInstanceTest, AStartWhoseInstanceDiesBeforeAnsweringBecomesTheInstance) {
    Folders folders;
    const std::filesystem::path folder("/home/ana/Film");
    std::optional<std::filesystem::path> received;
    // The test holds the lock itself in place of the dying instance; the `dying` thread later
    // releases it through the captured reference.
    std::optional<InstanceLock> lock = InstanceLock::tryTake(folders.paths.lockFile);
    ASSERT_TRUE(lock);
    // The dying instance: it takes the whole request, never answers, and dies
    // (its lock, socket and connection going at once, as the kernel ends them).
    std::thread dying([&, listening = listenAt(folders.paths.socket)] {
        FileDescriptor socket(listening);
        pollfd waiting{socket.get(), POLLIN, 0};
        // Waits up to 20 s for the start to connect. If none comes, the thread returns early and
        // the lock stays held until the test ends.
        if (::poll(&waiting, 1, 20'000) != 1) {
            return;
        }
        FileDescriptor connection(::accept(socket.get(), nullptr, nullptr));
        HandOverReader reader;
        char bytes[256];
        ssize_t count = 0;
        // Reads until the reader's state leaves `incomplete` or `recv` reports end of stream or an
        // error.
        while (reader.state() == HandOverReader::State::incomplete &&
               (count = ::recv(connection.get(), bytes, sizeof bytes, 0)) > 0) {
            reader.add(std::string_view(bytes, std::size_t(count)));
        }
        received = reader.folder();
        // The lock is released first. The connection and listening socket close as the lambda
        // returns, so the start sees its connection end without an answer and then finds the lock
        // free.
        lock.reset();
    });

    // Runs on the test thread, concurrently with `dying`, which it connects to.
    std::optional<PrimaryInstance> taken = claimInstance(folders.paths, folder);
    dying.join();
    EXPECT_EQ(received, folder);
    ASSERT_TRUE(taken) << "the start handed over to a dead instance";
    ASSERT_NE(taken->server(), nullptr) << taken->listenFailure();
    EXPECT_TRUE(taken->server()->isAccepting());
    // The new instance now holds the lock, so a further attempt to take it fails.
    EXPECT_FALSE(InstanceLock::tryTake(folders.paths.lockFile));
}

// Takes the requests `running` hears.
std::vector<std::optional<std::filesystem::path>>& recordRequests(PrimaryInstance& running) {
    auto* requests = new std::vector<std::optional<std::filesystem::path>>();
    QObject::connect(running.server(), &InstanceServer::requested,
                     [requests](const std::optional<std::filesystem::path>& folder) {
                         requests->push_back(folder);
                     });
    QObject::connect(running.server(), &QObject::destroyed, [requests] { delete requests; });
    return *requests;
}

// A start waits past its patience for an instance that has not yet marked itself answering and for
// one that is ending. It gives up with `notAnswering` on an answering instance whose event loop is
// held up.
TEST(SingleInstanceTest, AStartWaitsForAnInstanceThatIsStartingOrEndingButNotForOneThatHangs) {
    enum class Phase { starting, answering, ending };
    const struct {
        const char* what;
        Phase phase;
    } cases[] = {{"starting", Phase::starting},
                 {"answering, held up", Phase::answering},
                 {"ending", Phase::ending}};
    for (const auto& [what, phase] : cases) {
        SCOPED_TRACE(what);
        Folders folders;
        std::optional<PrimaryInstance> running = claimInstance(folders.paths, std::nullopt);
        ASSERT_TRUE(running && running->server());
        auto& requests = recordRequests(*running);
        // `starting` is left unmarked, `answering` is marked, and `ending` is marked and then
        // stops accepting.
        if (phase != Phase::starting) {
            running->markAnswering();
        }
        if (phase == Phase::ending) {
            running->stopAccepting();
        }
        ClaimOptions options;
        options.patience = 300ms;
        const std::filesystem::path folder("/home/ana/Film");
        // A patience of 300 ms. Each phase below holds this thread's events up for longer than
        // that.
        LaterStart later(folders.paths, folder, options);
        // The instance's event loop is held up past the patience: until a
        // start at an instance that answers no more has given up on it.
        if (phase == Phase::answering) {
            // With no events run, the server cannot answer, so this start gives up on its own
            // after the patience.
            later.awaitEndHeldUp();
        } else {
            // A second, silent instance gives a measure. Blocking until a start at it fails with
            // `notAnswering` holds this thread up for at least the patience, while `later` must
            // keep waiting.
            Folders stuck;
            std::optional<PrimaryInstance> silent = claimInstance(stuck.paths, std::nullopt);
            ASSERT_TRUE(silent && silent->server());
            silent->markAnswering();
            LaterStart measure(stuck.paths, folder, options);
            measure.awaitEndHeldUp();
            ASSERT_EQ(measure.failure(), InstanceError::Kind::notAnswering);
        }
        if (phase == Phase::ending) {
            // Dropping the instance releases its lock, which the waiting start then takes.
            running.reset();
        }
        ASSERT_TRUE(later.finish());
        switch (phase) {
        case Phase::starting:
            // The start waited out the instance's starting phase and handed its folder over once
            // events ran.
            EXPECT_FALSE(later.result() || later.failure()) << "not handed over";
            EXPECT_EQ(requests, (std::vector<std::optional<std::filesystem::path>>{folder}));
            break;
        case Phase::answering: {
            EXPECT_EQ(later.failure(), InstanceError::Kind::notAnswering);
            // Told that the folder was not opened, the user does not have it
            // opened later; the next start's is.
            const std::filesystem::path next("/home/ana/Next");
            LaterStart again(folders.paths, next);
            ASSERT_TRUE(again.finish());
            EXPECT_FALSE(again.result() || again.failure());
            // Only `next` is recorded, so the request the earlier start gave up on was never
            // delivered, even after events ran again.
            EXPECT_EQ(requests, (std::vector<std::optional<std::filesystem::path>>{next}));
            break;
        }
        case Phase::ending:
            ASSERT_TRUE(later.result()) << "the start did not wait for the lock";
            EXPECT_NE(later.result()->server(), nullptr);
            EXPECT_FALSE(InstanceLock::tryTake(folders.paths.lockFile));
            break;
        }
    }
}

// A lock holder that does not listen yet, or that listens but never answers, makes a claim throw
// `notAnswering` once the patience has run out.
TEST(SingleInstanceTest, AHolderThatNeverAnswersIsGivenUpOnAfterThePatience) {
    Folders folders;
    std::optional<InstanceLock> lock = InstanceLock::tryTake(folders.paths.lockFile);
    auto sleeper = std::make_shared<vexel::test::RecordingSleeper>();
    ClaimOptions options;
    // With zero patience and a recording sleeper, the claim fails against the silent holder
    // without waiting.
    options.patience = 0ms;
    options.sleeper = sleeper;
    // Holding the lock, not listening yet.
    EXPECT_THROW(
        {
            try {
                claimInstance(folders.paths, std::nullopt, options);
            } catch (const InstanceError& error) {
                EXPECT_EQ(error.kind(), InstanceError::Kind::notAnswering);
                // Rethrown so `EXPECT_THROW` also sees the exception after its kind is checked.
                throw;
            }
        },
        InstanceError);

    // Listening, but never answering: the request waits out the patience.
    const FileDescriptor listening(listenAt(folders.paths.socket));
    options.patience = 300ms;
    int awaited = 0;
    options.awaitingAnswer = [&awaited] { ++awaited; };
    const auto before = std::chrono::steady_clock::now();
    EXPECT_THROW(claimInstance(folders.paths, std::filesystem::path("/a"), options), InstanceError);
    // The claim ended no earlier than the patience, and it reported waiting for an answer at least
    // once.
    EXPECT_GE(std::chrono::steady_clock::now() - before, 300ms);
    EXPECT_GE(awaited, 1);
}

// Removing or replacing the lock file, or its whole folder, under a running instance still leaves
// later starts handing their folders to that instance, as long as it holds a name or retakes its
// lock.
TEST(SingleInstanceTest, NoRemovalOrReplacementOfTheLockFileLetsASecondInstanceStart) {
    const struct {
        const char* what;
        bool named;
        std::function<void(const Folders&)> spoil;
    } cases[] = {
        {"its folder emptied", true,
         [](const Folders& f) {
             std::filesystem::remove(f.paths.lockFile);
             std::filesystem::remove(f.paths.socket);
         }},
        {"its folder removed", true,
         [](const Folders& f) { std::filesystem::remove_all(f.root / "instance"); }},
        {"replaced by a folder", true,
         [](const Folders& f) {
             std::filesystem::remove(f.paths.lockFile);
             std::filesystem::create_directory(f.paths.lockFile);
         }},
        {"replaced by a link", true,
         [](const Folders& f) {
             std::filesystem::remove(f.paths.lockFile);
             std::filesystem::create_symlink(f.root / "elsewhere", f.paths.lockFile);
         }},
        // Without the name, the instance takes its lock again before the
        // next start looks.
        {"removed, no name", false,
         [](const Folders& f) {
             std::filesystem::remove(f.paths.lockFile);
             std::filesystem::remove(f.paths.socket);
         }},
    };
    for (const auto& [what, named, spoil] : cases) {
        Folders folders;
        // The lock and socket go into their own subfolder so that one case can remove the folder
        // whole.
        folders.paths.lockFile = folders.root / "instance" / "editor.lock";
        folders.paths.socket = folders.root / "instance" / "editor.socket";
        std::filesystem::create_directory(folders.root / "instance");
        if (!named) {
            // Without a name, only the lock file keeps other starts out.
            folders.paths.name.clear();
        }
        std::optional<PrimaryInstance> running = claimInstance(folders.paths, std::nullopt);
        ASSERT_TRUE(running && running->server()) << what;
        auto& requests = recordRequests(*running);
        spoil(folders);
        // `confirmAlone` may retake the lock. It is expected to be true when a name guards the
        // instance, or when the lock path is again a regular file after this call.
        const bool alone = running->confirmAlone();
        EXPECT_EQ(alone, named || std::filesystem::is_regular_file(folders.paths.lockFile)) << what;

        const std::filesystem::path folder("/home/ana/Film");
        ClaimOptions patient;
        patient.patience = 2s;
        // A patience of 2 s, so the start does not give up while the instance is checked.
        LaterStart later(folders.paths, folder, patient);
        ASSERT_TRUE(later.finish()) << what;
        EXPECT_FALSE(later.result()) << what << ": a second instance started";
        EXPECT_FALSE(later.failure()) << what;
        EXPECT_EQ(requests, (std::vector<std::optional<std::filesystem::path>>{folder})) << what;
        // The instance still counts itself alone after the hand-over.
        EXPECT_TRUE(running->confirmAlone()) << what;
    }
}

// With the lock path taken by a directory and no name, a claim still yields an instance, but it
// never confirms it is alone and reports why in `guardFailure`.
TEST(SingleInstanceTest, AStartThatCanHoldNeitherTheNameNorTheLockIsNeverAlone) {
    Folders folders;
    folders.paths.name.clear();
    std::filesystem::create_directory(folders.paths.lockFile);
    std::optional<PrimaryInstance> unguarded = claimInstance(folders.paths, std::nullopt);
    ASSERT_TRUE(unguarded);
    EXPECT_FALSE(unguarded->confirmAlone());
    EXPECT_FALSE(unguarded->guardFailure().empty());

    // A folder that cannot be the user's own: the lock is not even opened.
    Folders linked;
    // Marking the lock unusable keeps the lock file from ever being created.
    linked.paths.lockUnusable = "the folder is a link";
    std::optional<PrimaryInstance> named = claimInstance(linked.paths, std::nullopt);
    ASSERT_TRUE(named);
    EXPECT_TRUE(named->confirmAlone()) << "the name alone keeps other starts out";
    EXPECT_FALSE(std::filesystem::exists(linked.paths.lockFile));
    linked.paths.name.clear();
    std::optional<PrimaryInstance> neither = claimInstance(linked.paths, std::nullopt);
    ASSERT_TRUE(neither);
    // Neither the name nor the lock guards this instance.
    EXPECT_FALSE(neither->confirmAlone());
}

// When the running instance cannot listen at its socket path, a later start fails with
// `cannotListen` within a second instead of waiting out a patience. With a name, the start reaches
// the instance through the name.
TEST(SingleInstanceTest, AStartLearnsAtOnceThatTheRunningInstanceCannotTakeItsFolder) {
    // 120 characters are more than a Unix socket address can hold.
    const std::string tooLong(120, 's');
    const struct {
        const char* what;
        bool named;
        std::function<std::filesystem::path(const Folders&)> socket;
    } cases[] = {
        {"a socket path too long", false, [&](const Folders& f) { return f.root / tooLong; }},
        {"a folder at the socket's place", false,
         [](const Folders& f) {
             std::filesystem::create_directory(f.root / "editor.socket");
             return f.root / "editor.socket";
         }},
        // The name is a second place to be reached at.
        {"a folder at the socket's place, named", true,
         [](const Folders& f) {
             std::filesystem::create_directory(f.root / "editor.socket");
             return f.root / "editor.socket";
         }},
    };
    for (const auto& [what, named, socket] : cases) {
        Folders folders;
        folders.paths.socket = socket(folders);
        if (!named) {
            folders.paths.name.clear();
        }
        std::optional<PrimaryInstance> running = claimInstance(folders.paths, std::nullopt);
        ASSERT_TRUE(running) << what;
        // The instance has a server only in the named case.
        EXPECT_EQ(running->server() != nullptr, named) << what << running->listenFailure();
        EXPECT_TRUE(running->confirmAlone()) << what;

        const auto before = std::chrono::steady_clock::now();
        LaterStart later(folders.paths, std::filesystem::path("/home/ana/Film"));
        ASSERT_TRUE(later.finish()) << what;
        EXPECT_FALSE(later.result()) << what;
        // An unnamed instance makes the start fail with `cannotListen`. A named one takes the
        // folder, so the start reports no failure.
        EXPECT_EQ(later.failure(),
                  named ? std::nullopt : std::optional(InstanceError::Kind::cannotListen))
            << what;
        // Under a second, far short of any patience.
        EXPECT_LT(std::chrono::steady_clock::now() - before, 1s) << what;
        if (!named) {
            // Its lock file emptied: said again before a start waits on it.
            std::filesystem::resize_file(folders.paths.lockFile, 0);
            EXPECT_TRUE(running->confirmAlone());
            LaterStart again(folders.paths, std::filesystem::path("/home/ana/Film"));
            ASSERT_TRUE(again.finish()) << what;
            EXPECT_EQ(again.failure(), InstanceError::Kind::cannotListen) << what;
        }
    }
}

// How an earlier instance ended, leaving what it had said in its lock file.
enum class Ended { never, afterAnswering, whileStarting, whileEnding };

// Claims an instance, brings it to the given phase, and drops it when the function returns, so its
// lock file keeps what that phase wrote. It uses `ASSERT`, so callers wrap it in
// `ASSERT_NO_FATAL_FAILURE`.
void endInstance(const InstancePaths& paths, Ended how) {
    if (how == Ended::never) {
        return;
    }
    std::optional<PrimaryInstance> earlier = claimInstance(paths, std::nullopt);
    ASSERT_TRUE(earlier && earlier->server());
    if (how != Ended::whileStarting) {
        earlier->markAnswering();
    }
    if (how == Ended::whileEnding) {
        earlier->stopAccepting();
    }
}

// A name held by another program, whether it is bound only, has a full queue or listens silently,
// and whether it belongs to this user or another, must neither delay a claim nor take a
// handed-over folder. Once it is released, the instance takes the name back.
TEST(SingleInstanceTest, ANameHeldByAnotherProgramKeepsNoStartOutAndIsTakenBackOnceLetGo) {
    using Way = vexel::testing::NameSquatter::Way;
    const struct {
        const char* what;
        Way way;
        bool otherUser;
        Ended earlier;
    } cases[] = {
        {"another user's, bound only", Way::bindOnly, true, Ended::never},
        {"another user's, its queue full", Way::fullQueue, true, Ended::never},
        {"another user's, listening", Way::listenSilently, true, Ended::never},
        {"this user's, bound only", Way::bindOnly, false, Ended::never},
        {"this user's, never answering", Way::listenSilently, false, Ended::never},
        // Whatever the lock file says, nobody holds it.
        {"this user's, never answering, after a quit", Way::listenSilently, false,
         Ended::whileEnding},
        {"this user's, never answering, after a kill while starting", Way::listenSilently, false,
         Ended::whileStarting},
        {"this user's, never answering, after a kill", Way::listenSilently, false,
         Ended::afterAnswering},
        {"another user's, listening, after a quit", Way::listenSilently, true, Ended::whileEnding},
        {"this user's, bound only, after a kill while starting", Way::bindOnly, false,
         Ended::whileStarting},
    };
    for (const auto& [what, way, otherUser, earlier] : cases) {
        SCOPED_TRACE(what);
        Folders folders;
        ASSERT_NO_FATAL_FAILURE(endInstance(folders.paths, earlier));
        vexel::testing::NameSquatter squatter(folders.paths.name, way,
                                              otherUser ? std::optional(vexel::testing::nobodyUser)
                                                        : std::nullopt);
        // Some cases need a process of another user; where that is not allowed, the case is
        // skipped.
        if (squatter.mayNotBeOtherUser()) {
            std::printf("%s: skipped, this process may not start one of another user\n", what);
            continue;
        }
        ASSERT_TRUE(squatter.ready());

        const auto before = std::chrono::steady_clock::now();
        std::optional<PrimaryInstance> running = claimInstance(folders.paths, std::nullopt);
        // Not the 20 s of a start that took whatever held the name for the
        // running instance.
        EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
        ASSERT_TRUE(running && running->server()) << "no instance runs";
        // The squatter holds the name, so only the lock guards the instance.
        EXPECT_FALSE(running->holdsName());
        EXPECT_TRUE(running->confirmAlone());
        running->markAnswering();
        auto& requests = recordRequests(*running);
        const std::filesystem::path folder("/home/ana/Film");
        {
            LaterStart later(folders.paths, folder);
            ASSERT_TRUE(later.finish());
            EXPECT_FALSE(later.result()) << "a second instance started";
            EXPECT_FALSE(later.failure());
        }
        EXPECT_EQ(requests, (std::vector<std::optional<std::filesystem::path>>{folder}));
        // `stop` returns how many folders the squatter was told; another user's process must have
        // been told none.
        const std::size_t told = squatter.stop();
        if (otherUser) {
            EXPECT_EQ(told, 0u) << "another user was told a folder";
        }

        // Let go of, the name guards the instance again: a start finds it
        // there with the socket file gone.
        EXPECT_TRUE(running->confirmAlone());
        EXPECT_TRUE(running->holdsName());
        // With the socket file removed, the next start can reach the instance only through the
        // name it took back.
        std::filesystem::remove(folders.paths.socket);
        LaterStart later(folders.paths, folder);
        ASSERT_TRUE(later.finish());
        EXPECT_FALSE(later.result() || later.failure());
        // The second folder arrived, so there are two requests in all.
        EXPECT_EQ(requests.size(), 2u);
    }
}

// A client connection to `socket` that has sent `bytes`.
FileDescriptor connectAndSend(const std::filesystem::path& socket, const std::string& bytes) {
    // Expectations check the connect and the full send. `MSG_NOSIGNAL` keeps a send to a closed
    // peer from raising `SIGPIPE`. The caller owns the connection.
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_un address = *unixSocketAddress(socket);
    EXPECT_EQ(
        ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), addressLength(address)),
        0);
    EXPECT_EQ(::send(fd.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    return fd;
}

// Whether the server closed `fd` (no answer came first).
bool closedUnanswered(const FileDescriptor& fd) {
    // A zero timeout makes the check non-blocking; a connection with nothing readable yet counts
    // as still open.
    pollfd entry{fd.get(), POLLIN, 0};
    if (::poll(&entry, 1, 0) != 1) {
        return false;
    }
    char byte = 0;
    const ssize_t count = ::recv(fd.get(), &byte, 1, MSG_DONTWAIT);
    // End of stream or a reset means closed. A received byte means an answer came, so the result
    // is false.
    return count == 0 || (count < 0 && errno == ECONNRESET);
}

// Connections that announce an oversized path, or that send all but the last byte of a valid one
// and stop, are dropped. At most `maxPending` stay open until `requestTime` runs out, and a
// well-formed start still hands its folder over meanwhile.
TEST(SingleInstanceTest, HeldAndOversizedRequestsAreDroppedAndAnHonestStartStillGetsThrough) {
    Folders folders;
    folders.paths.name.clear();
    ClaimOptions options;
    options.limits.requestTime = 300ms;
    options.limits.maxPending = 8;
    std::optional<PrimaryInstance> running = claimInstance(folders.paths, std::nullopt, options);
    ASSERT_TRUE(running && running->server());
    InstanceServer& server = *running->server();
    auto& requests = recordRequests(*running);

    // Builds the four magic bytes followed by a 32-bit length, most significant byte first; for
    // example, `header(1u << 20)` appends 0x00, 0x10, 0x00, 0x00.
    const auto header = [](std::uint32_t length) {
        std::string bytes = "VXL1";
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.push_back(char((length >> shift) & 0xFF));
        }
        return bytes;
    };
    // The header of a path of 1 MiB, then all of it but one byte: refused
    // for its announced size before a byte of it is kept.
    std::vector<FileDescriptor> oversized;
    // Twenty connections announce 1,048,576 bytes and send 65,536 of them (one slash plus 65,535
    // letters).
    for (int n = 0; n < 20; ++n) {
        oversized.push_back(connectAndSend(folders.paths.socket,
                                           header(1u << 20) + "/" + std::string(65'535, 'x')));
    }
    // Requests of the longest path, all of it but one byte, and held.
    std::vector<FileDescriptor> held;
    // Each of the 300 sends one slash plus `maxHandOverPathBytes - 2` letters, one byte short of
    // its announced length, so none ever completes.
    for (int n = 0; n < 300; ++n) {
        held.push_back(
            connectAndSend(folders.paths.socket, header(std::uint32_t(maxHandOverPathBytes)) + "/" +
                                                     std::string(maxHandOverPathBytes - 2, 'x')));
    }
    // Every oversized connection is closed, and at least 292 of the 300 held ones are closed,
    // which leaves no more than 8 pending.
    ASSERT_TRUE(vexel::testing::runEventsUntil([&] {
        return std::all_of(oversized.begin(), oversized.end(), closedUnanswered) &&
               std::count_if(held.begin(), held.end(), closedUnanswered) >= 300 - 8;
    }));
    EXPECT_LE(server.pendingCount(), 8u);

    const std::filesystem::path folder("/home/ana/Film");
    {
        // The honest start gets through even while up to 8 held requests are still pending.
        LaterStart honest(folders.paths, folder);
        ASSERT_TRUE(honest.finish());
        EXPECT_FALSE(honest.result());
        EXPECT_FALSE(honest.failure());
    }
    EXPECT_EQ(requests, (std::vector<std::optional<std::filesystem::path>>{folder}));
    // The rest are dropped once their time is up.
    EXPECT_TRUE(vexel::testing::runEventsUntil(
        [&] { return std::all_of(held.begin(), held.end(), closedUnanswered); }, 5s));
    EXPECT_EQ(server.pendingCount(), 0u);
}

} // namespace
} // namespace vexel::instance
