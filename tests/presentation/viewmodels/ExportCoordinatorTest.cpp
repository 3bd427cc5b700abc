#include "presentation/viewmodels/ExportCoordinator.h"

#include "presentation/support/EventLoop.h"
#include "support/FileContents.h"
#include "support/MemoryFolder.h"
#include "support/RecordingLogger.h"
#include "support/media/TemporaryFolder.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <sys/stat.h>
#include <thread>

using namespace vexel;
using vexel::testing::TemporaryFolder;

namespace fs = std::filesystem;
using vexel::test::MemoryFolder;
using vexel::test::namesIn;
using vexel::test::readFile;
using vexel::test::writeFile;

namespace {

dev_t deviceOf(const fs::path& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_dev;
}

struct ExportCoordinatorTest : ::testing::Test {
    TemporaryFolder disk;
    std::shared_ptr<test::RecordingLogger> logger = std::make_shared<test::RecordingLogger>();
    const ExportCoordinator::Keeping keeping{disk / "cache" / "Unsaved exports",
                                             disk / "cache" / "moves"};
    ExportCoordinator coordinator{[this] { return disk.path() / "Movies"; }, logger, nullptr,
                                  keeping};

    std::optional<std::string> complete(const fs::path& destination) {
        return test::awaitTask(coordinator.completeExportSave(destination));
    }
};

} // namespace

TEST_F(ExportCoordinatorTest, MovesTheExportAcrossFileSystemsOverAnExistingFile) {
    MemoryFolder memory;
    if (memory.path.empty()) {
        GTEST_SKIP() << "no memory file system on this machine";
    }
    ASSERT_NE(deviceOf(memory.path), deviceOf(disk.path()));
    const fs::path rendered = memory.path / "VexelExport_2025-01-02T03-04-05Z.mov";
    const std::string movie(3 << 20, 'm');
    writeFile(rendered, movie);
    fs::permissions(rendered, fs::perms(0644));
    const fs::path destination = disk / "Holiday.mov";
    writeFile(destination, "an older export");

    QSignalSpy requests(&coordinator, &ExportCoordinator::exportSaveRequestChanged);
    coordinator.requestSave(rendered);
    ASSERT_TRUE(coordinator.exportSaveRequest());
    EXPECT_EQ(*coordinator.exportSaveRequest(),
              (ExportSaveRequest{rendered, "VexelExport_2025-01-02T03-04-05Z.mov",
                                 disk.path() / "Movies"}));

    auto completing = coordinator.completeExportSave(destination);
    EXPECT_FALSE(coordinator.exportSaveRequest()); // the dialog closes at once
    EXPECT_EQ(test::awaitTask(std::move(completing)), "Exported video to Holiday.mov");
    EXPECT_EQ(requests.count(), 2);
    EXPECT_EQ(readFile(destination), movie);
    EXPECT_EQ(fs::status(destination).permissions(), fs::perms(0644));
    EXPECT_FALSE(fs::exists(rendered));
    // Nothing but the moved file is left beside it, nor kept, nor recorded.
    EXPECT_EQ(namesIn(disk.path()), (std::vector<std::string>{"Holiday.mov", "cache"}));
    EXPECT_TRUE(namesIn(keeping.unsavedExports).empty());
    EXPECT_TRUE(namesIn(keeping.moveRecords).empty());
    EXPECT_TRUE(logger->messages().empty());
    // A movie put where the user asked is never told of again.
    EXPECT_EQ(coordinator.keptExportsNotice(), std::nullopt);

    // With nothing pending, nothing is moved or said.
    writeFile(rendered, "another");
    EXPECT_EQ(complete(destination), std::nullopt);
    EXPECT_EQ(readFile(destination), movie);
}

// A finished movie that cannot go where the user said is no success: it is
// kept out of the export folder (which the next start empties), the chat
// says why and where, and the save is asked for again until it is saved or
// the user lets it be.
TEST_F(ExportCoordinatorTest, AMovieThatCannotBePlacedIsKeptAndAskedForAgain) {
    const fs::path exports = disk / "exports";
    fs::create_directories(exports);
    fs::create_directories(keeping.unsavedExports);
    writeFile(keeping.unsavedExports / "VexelExport.mp4", "an earlier movie kept");
    const fs::path rendered = exports / "VexelExport.mp4";
    writeFile(rendered, "movie");
    writeFile(disk / "not-a-folder", "");
    fs::create_directories(disk / "Stick");
    const fs::path kept = keeping.unsavedExports / "VexelExport-1.mp4";
    const std::string keptAt = "It is kept at " + kept.string() + "; choose another place for it.";

    coordinator.requestSave(rendered);
    EXPECT_EQ(complete(disk / "not-a-folder" / "Holiday.mp4"),
              "The video was not saved to \u201cHoliday.mp4\u201d: a file stands where a folder "
              "is needed. " +
                  keptAt);
    EXPECT_EQ(readFile(kept), "movie");
    EXPECT_FALSE(fs::exists(rendered));
    EXPECT_EQ(readFile(keeping.unsavedExports / "VexelExport.mp4"), "an earlier movie kept");
    EXPECT_EQ(logger->messages(),
              std::vector<std::string>{"[Export] Failed to move file to chosen destination"});
    ASSERT_TRUE(coordinator.exportSaveRequest());
    EXPECT_EQ(*coordinator.exportSaveRequest(),
              (ExportSaveRequest{kept, "VexelExport-1.mp4", disk.path() / "Movies"}));

    // The place gone meanwhile (a stick pulled out), then a dismissal: the
    // movie stays kept, under the one name.
    fs::remove(disk / "Stick");
    EXPECT_EQ(complete(disk / "Stick" / "Holiday.mp4"),
              "The video was not saved to \u201cHoliday.mp4\u201d: its folder no longer exists. " +
                  keptAt);
    EXPECT_EQ(coordinator.dismissExportSave(), "The video is kept at " + kept.string() + ".");
    EXPECT_FALSE(coordinator.exportSaveRequest());
    EXPECT_EQ(coordinator.dismissExportSave(), std::nullopt);
    EXPECT_EQ(readFile(kept), "movie");

    // Asked for again, it goes where the user says, and is kept no more.
    coordinator.requestSave(kept);
    EXPECT_EQ(complete(disk / "Holiday.mp4"), "Exported video to Holiday.mp4");
    EXPECT_EQ(readFile(disk / "Holiday.mp4"), "movie");
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_FALSE(coordinator.exportSaveRequest());

    // A finished movie is kept aside as soon as it is offered, so that a
    // start while its panel is open (the editor killed) leaves it; dismissed,
    // it stays kept, and the chat says where.
    writeFile(rendered, "another movie");
    coordinator.requestSave(rendered);
    EXPECT_FALSE(fs::exists(rendered));
    ASSERT_TRUE(coordinator.exportSaveRequest());
    EXPECT_EQ(coordinator.exportSaveRequest()->sourceURL, kept);
    EXPECT_EQ(coordinator.dismissExportSave(), "The video is kept at " + kept.string() + ".");
    EXPECT_EQ(readFile(kept), "another movie");

    // A start counts the movies kept and names their folder; the hidden copy
    // a killed move left, a folder and a file of another kind are no movies.
    const std::string folder = keeping.unsavedExports.string();
    writeFile(keeping.unsavedExports / ".VexelExport-2.mp4.Q1w2E3", "part of a movie");
    writeFile(keeping.unsavedExports / "notes.txt", "");
    fs::create_directories(keeping.unsavedExports / "Old.mov");
    EXPECT_EQ(coordinator.keptExportsNotice(),
              "2 exported videos that were not saved are kept in " + folder +
                  ". Move them where you want them, or remove them.");
    fs::rename(keeping.unsavedExports / "VexelExport.mp4", keeping.unsavedExports / "Film.MOV");
    fs::remove(kept);
    EXPECT_EQ(coordinator.keptExportsNotice(), "An exported video that was not saved is kept in " +
                                                   folder +
                                                   ". Move it where you want it, or remove it.");

    // A request that a new project dropped while its panel was open is still
    // answered for its own movie, and leaves the one pending by then alone.
    writeFile(rendered, "dropped movie");
    coordinator.requestSave(rendered);
    const ExportSaveRequest dropped = *coordinator.exportSaveRequest();
    coordinator.setExportSaveRequest(std::nullopt);
    writeFile(rendered, "newer movie");
    coordinator.requestSave(rendered);
    const std::optional<ExportSaveRequest> newer = coordinator.exportSaveRequest();
    ASSERT_TRUE(newer);
    EXPECT_EQ(coordinator.dismissExportSave(dropped),
              "The video is kept at " + dropped.sourceURL.string() + ".");
    EXPECT_EQ(coordinator.exportSaveRequest(), newer);
    EXPECT_EQ(test::awaitTask(coordinator.completeExportSave(dropped, disk / "Dropped.mp4")),
              "Exported video to Dropped.mp4");
    EXPECT_EQ(readFile(disk / "Dropped.mp4"), "dropped movie");
    EXPECT_FALSE(fs::exists(dropped.sourceURL));
    EXPECT_EQ(coordinator.exportSaveRequest(), newer);
    EXPECT_EQ(readFile(newer->sourceURL), "newer movie");
}

TEST_F(ExportCoordinatorTest, ProgressFromAnyThreadShowsOnlyWhileItsExportRuns) {
    QSignalSpy progress(&coordinator, &ExportCoordinator::exportProgressChanged);
    ExportProgressHandler report = coordinator.beginExport();
    EXPECT_EQ(coordinator.exportProgress(), (ExportProgress{ExportProgress::Phase::preparing, 0}));
    coordinator.setExportProgress(ExportProgress{ExportProgress::Phase::preparing, 0});
    EXPECT_EQ(progress.count(), 1); // the same value again tells no one

    std::thread([&] { report({ExportProgress::Phase::transferring, 0.25}); }).join();
    test::settle();
    EXPECT_EQ(coordinator.exportProgress(),
              (ExportProgress{ExportProgress::Phase::transferring, 0.25}));

    // A report still queued when the export ends does not bring its progress back.
    report({ExportProgress::Phase::finalizing, 1});
    coordinator.endExport();
    test::settle();
    EXPECT_EQ(coordinator.exportProgress(), std::nullopt);
    EXPECT_EQ(progress.count(), 3);
}
